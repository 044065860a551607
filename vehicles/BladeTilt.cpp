/*
 * Held keys and button flags step an angle kept within maxAngle either way, which is written every
 * frame as the target's z rotation over the pitch and yaw read at start.
 */
#include "vehicles/BladeTilt.h"

#include "platform/core/Scene.h"

#include <algorithm>

using namespace hy;

void BladeTilt::onStart() {
    if (target) base_ = target->localEuler();
}

void BladeTilt::step(float dir) {
    angle = std::clamp(angle + dir * speed * time().delta(), -maxAngle, maxAngle);
}

// Holding both sides cancels out except at +maxAngle, where the first step is clamped: 8 stays 8,
// then drops to 7.9 at 60 frames per second.
void BladeTilt::onFrame() {
    if (left_ || input().held(leftKey)) step(1);
    if (right_ || input().held(rightKey)) step(-1);
    if (target) target->setLocalEuler({base_.x, base_.y, angle});
}

HY_REGISTER(BladeTilt) {
    t.field("target", &BladeTilt::target)
        .field("speed", &BladeTilt::speed)
        .field("maxAngle", &BladeTilt::maxAngle)
        .field("leftKey", &BladeTilt::leftKey)
        .field("rightKey", &BladeTilt::rightKey)
        .field("angle", &BladeTilt::angle)
        .handler("leftbuton", &BladeTilt::leftbuton)
        .handler("leftbutondur", &BladeTilt::leftbutondur)
        .handler("rightbuton", &BladeTilt::rightbuton)
        .handler("rightbutondur", &BladeTilt::rightbutondur);
}
