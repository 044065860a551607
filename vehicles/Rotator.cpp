/*
 * Turns the object by dir times speed degrees per second, scaled by frame time; onStart sets the
 * target.
 */
#include "vehicles/Rotator.h"

#include "platform/core/Scene.h"

using namespace hy;

void Rotator::onStart() {
    target = &transform();
}

void Rotator::onFrame() {
    if (target) target->turnEuler(dir * speed * time().delta(), Space::Local);
}

HY_REGISTER(Rotator) {
    t.field("target", &Rotator::target).field("dir", &Rotator::dir).field("speed", &Rotator::speed);
}
