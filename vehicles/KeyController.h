#pragma once
// The one table of keyboard bindings of the vehicle scene. Data only: every script that
// reacts to the keyboard holds a reference to it and re-reads its binding at each test, so a
// binding changed while the scene runs takes effect at the next reading. Every binding starts
// as no key, which never reads as held, pressed or released.

#include "platform/core/Registry.h"
#include "platform/input/Input.h"

class KeyController : public hy::Behaviour {
    HY_TYPE(KeyController)
  public:
    hy::Key cameraOnMouse = hy::Key::None;
    hy::Key cameraCraneA_B = hy::Key::None;
    hy::Key beepSound = hy::Key::None;
    hy::Key handBrake = hy::Key::None;
    hy::Key headlinghts = hy::Key::None;
    hy::Key turning = hy::Key::None;
    hy::Key uPTruckLift = hy::Key::None;
    hy::Key downTruckLift = hy::Key::None;
    hy::Key rotationCraneLeft = hy::Key::None;
    hy::Key rotationCraneRight = hy::Key::None;
    hy::Key arrowUp = hy::Key::None;
    hy::Key arrowDown = hy::Key::None;
    hy::Key arrowForward_A = hy::Key::None;
    hy::Key arrowBack_B = hy::Key::None;
    hy::Key arrow_AB = hy::Key::None;
    hy::Key hookUp_A = hy::Key::None;
    hy::Key hookDown_B = hy::Key::None;
    hy::Key hook_AB = hy::Key::None;
    hy::Key onOffHook = hy::Key::None;
    hy::Key cargoCapture = hy::Key::None;
    hy::Key rotationHookLeft = hy::Key::None;
    hy::Key rotationHookRight = hy::Key::None;
    hy::Key onOffCrane = hy::Key::None;
    hy::Key supportsFL_A = hy::Key::None;
    hy::Key supportsFL_B = hy::Key::None;
    hy::Key supportsFL_AB = hy::Key::None;
    hy::Key supportsFR_A = hy::Key::None;
    hy::Key supportsFR_B = hy::Key::None;
    hy::Key supportsFR_AB = hy::Key::None;
    hy::Key supportsBL_A = hy::Key::None;
    hy::Key supportsBL_B = hy::Key::None;
    hy::Key supportsBL_AB = hy::Key::None;
    hy::Key supportsBR_A = hy::Key::None;
    hy::Key supportsBR_B = hy::Key::None;
    hy::Key supportsBR_AB = hy::Key::None;
    hy::Key supportsLiftFL_A = hy::Key::None;
    hy::Key supportsLiftFL_B = hy::Key::None;
    hy::Key supportsLiftFL_AB = hy::Key::None;
    hy::Key supportsLiftFR_A = hy::Key::None;
    hy::Key supportsLiftFR_B = hy::Key::None;
    hy::Key supportsLiftFR_AB = hy::Key::None;
    hy::Key supportsLiftBL_A = hy::Key::None;
    hy::Key supportsLiftBL_B = hy::Key::None;
    hy::Key supportsLiftBL_AB = hy::Key::None;
    hy::Key supportsLiftBR_A = hy::Key::None;
    hy::Key supportsLiftBR_B = hy::Key::None;
    hy::Key supportsLiftBR_AB = hy::Key::None;
    hy::Key joinTrailer = hy::Key::None;
    hy::Key openTrailer = hy::Key::None;
};
