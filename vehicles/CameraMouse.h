#pragma once
// The orbit cameras' mouse key: pressed, the mouse is freed for the on-screen controls and
// the camera stops turning; released, the camera follows the mouse again.

#include "platform/input/Input.h"
#include "vehicles/KeyController.h"

namespace cameramouse {

inline constexpr float kYawGain = 250, kPitchGain = 120;

inline void mouseKey(const KeyController* k, float& xSpeed, float& ySpeed) {
    if (!k) return;
    hy::Input& in = hy::input();
    if (in.pressed(k->cameraOnMouse)) {
        xSpeed = ySpeed = 0;
        in.setCursorLocked(false);
        in.setCursorVisible(true);
    } else if (in.released(k->cameraOnMouse)) {
        xSpeed = kYawGain;
        ySpeed = kPitchGain;
        in.setCursorLocked(true);
        in.setCursorVisible(false);
    }
}

} // namespace cameramouse
