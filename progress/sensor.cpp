#include "progress/sensor.h"

#include "progress/Keys.h"
#include "progress/LevelOutcome.h"

void sensor::onVolumeEnter(hy::Collider& other) {
    // A lost level's zone takes no more deliveries.
    if (!other.object().compareTag(tags::Cargo) || outcome::lost()) return;
    if (ses) ses->play();
    // Every entry starts its own wait; none is cancelled when the load leaves again.
    startRoutine("gecikme", gecikme());
}

hy::Routine sensor::gecikme() {
    co_await hy::wait(3);
    // Lost while the load was being set down: too late.
    if (finish && outcome::markWon()) finish->setActive(true);
}

HY_REGISTER(sensor) {
    t.field("finish", &sensor::finish).field("ses", &sensor::ses);
}
