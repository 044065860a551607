/*
 * Turns three covers toward target rotations that a key press moves by a set angle, one way and
 * then back. onStart takes the covers' poses as the first targets, and onFrame changes the targets
 * on a press, then eases each cover toward its own. The flag `a` picks the direction of the next
 * turn.
 */
#include "vehicles/Trailer2.h"

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "vehicles/KeyController.h"

namespace {
hy::Quat poseOf(const hy::Transform* t) {
    return t ? t->localRotation() : hy::Quat::identity();
}
void approach(hy::Transform* t, hy::Quat target, float f) {
    if (t) t->setLocalRotation(hy::nlerp(t->localRotation(), target, f));
}
} // namespace

void Trailer2::onStart() {
    // Without this capture the easing in onFrame would pull the covers away from their placed
    // pose.
    tRotation_coverLeft = poseOf(cover0);
    tRotation_coverRight = poseOf(cover1);
    tRotation_coverBack = poseOf(cover2);
}

void Trailer2::onFrame() {
    const KeyController* k = keyControllerScript;
    if (k && hy::input().pressed(k->openTrailer)) {
        // Turns accumulate on the targets, so every press reverses the last one.
        float sign = a ? 1.0f : -1.0f;
        // With an angle of 90 the first press turns this target by -90 degrees and the second by
        // +90, back to the start.
        tRotation_coverLeft = tRotation_coverLeft * hy::Quat::axisAngle({0, 0, 1}, -sign * angelFB_coverLeft);
        tRotation_coverRight =
            tRotation_coverRight * hy::Quat::axisAngle({0, 0, 1}, sign * angelFB_coverRight);
        tRotation_coverBack =
            tRotation_coverBack * hy::Quat::axisAngle({-1, 0, 0}, -sign * angelFB_coverBack);
        a = !a;
    }
    // At smooth 0.3 and a 0.02 s frame, f is 0.06, so a cover closes 6% of its remaining gap.
    float f = smooth * 10 * hy::time().delta();
    approach(cover0, tRotation_coverLeft, f);
    approach(cover1, tRotation_coverRight, f);
    approach(cover2, tRotation_coverBack, f);
}

HY_REGISTER(Trailer2) {
    using C = Trailer2;
    t.field("keyControllerScript", &C::keyControllerScript)
        .field("cover0", &C::cover0)
        .field("cover1", &C::cover1)
        .field("cover2", &C::cover2)
        .field("angelFB_coverLeft", &C::angelFB_coverLeft)
        .field("angelFB_coverRight", &C::angelFB_coverRight)
        .field("angelFB_coverBack", &C::angelFB_coverBack)
        .field("smooth", &C::smooth)
        .field("tRotation_coverLeft", &C::tRotation_coverLeft)
        .field("tRotation_coverRight", &C::tRotation_coverRight)
        .field("tRotation_coverBack", &C::tRotation_coverBack)
        .field("a", &C::a);
}
