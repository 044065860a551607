#pragma once
// The orbit cameras' mouse key: held, the camera stops turning while the pointer drags;
// released, it turns again. The pointer itself is never locked (it stays free for the
// on-screen controls), so the key changes only the gains.

#include "platform/input/Input.h"
#include "vehicles/KeyController.h"

namespace cameramouse {

inline constexpr float kYawGain = 250, kPitchGain = 120;

inline void mouseKey(const KeyController* k, float& xSpeed, float& ySpeed) {
    if (!k) return;
    hy::Input& in = hy::input();
    if (in.pressed(k->cameraOnMouse)) {
        xSpeed = ySpeed = 0;
    } else if (in.released(k->cameraOnMouse)) {
        xSpeed = kYawGain;
        ySpeed = kPitchGain;
    }
}

} // namespace cameramouse
