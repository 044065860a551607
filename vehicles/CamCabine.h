/*
 * Yaw, pitch and their mouse gains persist here between frames, and onLateFrame updates them and
 * places the camera.
 */
#pragma once
// The cabin camera: circles the cab point, turned by the mouse.

#include "platform/core/Registry.h"

class KeyController;
class CameraOrbitCar;

class CamCabine : public hy::Behaviour {
    HY_TYPE(CamCabine)
  public:
    KeyController* keyControllerScript = nullptr;
    CameraOrbitCar* cameraOrbitCarScript = nullptr;
    hy::Transform* cabina = nullptr;

  private:
    float x = 0;
    float y = 0;
    // Same values as kYawGain and kPitchGain, which overwrite these on key release; differing ones
    // would last only until then.
    float xSpeed = 250;
    float ySpeed = 120;
    float yMinLi = -30;
    float yMaxLi = 85;

  public:
    float distance = 6;

    void onLateFrame() override;
    static float ClampAngle(float angle, float min, float max);

    float yaw() const { return x; }
    float pitch() const { return y; }
    float yawGain() const { return xSpeed; }
};
