/*
 * Adds a blinking light routine and a sound to the base obstacle's hit.
 * CollisionItem::onContactStart calls the hook only for counted hits, after raising the count.
 */
#include "progress/CollisionItemCar.h"

#include "platform/audio/Audio.h"
#include "progress/ParkingManager.h"

void CollisionItemCar::onCountedHit() {
    startRoutine("CarAlarm", CarAlarm());
    if (auto* s = object().get<hy::AudioSource>()) s->play();
}

hy::Routine CollisionItemCar::CarAlarm() {
    for (;;) {
        // Each light is toggled from its own state, so lights that start out different blink
        // alternately.
        for (hy::Light* l : AlarmLights)
            if (l) l->setEnabled(!l->enabled());
        // The wait hands control back on every pass; without it the loop would never return.
        co_await hy::wait(AlarmDelay);
    }
}

HY_REGISTER(CollisionItemCar) {
    t.base<CollisionItem>()
        .field<ParkingManager*>("triggerManager", &CollisionItemCar::triggerManager)
        .field<bool>("CanCollid", &CollisionItemCar::CanCollid)
        .field("AlarmLights", &CollisionItemCar::AlarmLights)
        .field("AlarmDelay", &CollisionItemCar::AlarmDelay);
}
