/*
 * Turns a part by its input each frame, adding to one running angle and rebuilding the local
 * rotation from the pose saved at start, so rounding errors do not pile up in the transform.
 */
#include "platform/kits/MachineryKit.h"

#include "platform/core/Scene.h"

#include <algorithm>

namespace hy {

void RotatingPart::setInput(float value) {
    input = clamp(value, -1.0f, 1.0f);
}

void RotatingPart::onStart() {
    rest_ = transform().localRotation();
}

void RotatingPart::onFrame() {
    if (input == 0 || axis.lengthSquared() < 1e-12f) return;
    // The input is clamped again because it is also a registered field, which can be set without
    // going through setInput.
    float a = angle_ + clamp(input, -1.0f, 1.0f) * speed * time().delta();
    if (limited) a = clamp(a, std::min(minAngle, maxAngle), std::max(minAngle, maxAngle));
    angle_ = a;
    transform().setLocalRotation(rest_ * Quat::axisAngle(axis, angle_));
}

HY_REGISTER(RotatingPart) {
    t.field("axis", &RotatingPart::axis)
        .field("speed", &RotatingPart::speed)
        .field("limited", &RotatingPart::limited)
        .field("minAngle", &RotatingPart::minAngle)
        .field("maxAngle", &RotatingPart::maxAngle)
        .field("input", &RotatingPart::input)
        .property<float>("angle", [](const RotatingPart& p) { return p.angle(); })
        .handler("setInput", &RotatingPart::setInput)
        .handler("stop", &RotatingPart::stop);
}

} // namespace hy
