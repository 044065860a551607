#include "progress/sensor.h"

#include "progress/Keys.h"

void sensor::onVolumeEnter(hy::Collider& other) {
    if (!other.object().compareTag(tags::Cargo)) return;
    if (ses) ses->play();
    // Every entry starts its own wait; none is cancelled when the load leaves again.
    startRoutine("gecikme", gecikme());
}

hy::Routine sensor::gecikme() {
    co_await hy::wait(3);
    if (finish) finish->setActive(true);
}

HY_REGISTER(sensor) {
    t.field("finish", &sensor::finish).field("ses", &sensor::ses);
}
