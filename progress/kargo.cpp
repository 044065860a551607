#include "progress/kargo.h"

#include "progress/Keys.h"
#include "progress/LevelOutcome.h"

#include <algorithm>

namespace {
void show(hy::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}
} // namespace

void kargo::onVolumeEnter(hy::Collider& other) {
    // A lost level's zone takes no more deliveries.
    if (!other.object().compareTag(tags::Cargo) || outcome::lost()) return;
    show(forklift_paletler, false);
    show(bicakpalet, false);
    show(sensor_paletler, true);
    startRoutine("gecikme", gecikme());
    if (ses) ses->play();
    // Only the first six boxes belong to the delivery; a shorter list hides what it has.
    size_t n = std::min<size_t>(6, box.size());
    for (size_t i = 0; i < n; ++i)
        show(box[i], false);
}

hy::Routine kargo::gecikme() {
    co_await hy::wait(3);
    // Lost while the pallets were being set down: too late.
    if (outcome::markWon()) show(finish, true);
}

HY_REGISTER(kargo) {
    t.field("finish", &kargo::finish)
        .field("forklift_paletler", &kargo::forklift_paletler)
        .field("sensor_paletler", &kargo::sensor_paletler)
        .field("bicakpalet", &kargo::bicakpalet)
        .field("ses", &kargo::ses)
        .field("yuklendi", &kargo::yuklendi)
        .field("box", &kargo::box);
}
