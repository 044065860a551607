#pragma once
// The orbit camera: circles the truck or the crane, turned by dragging the view (the right
// button, or a drag on the 3D view), zoomed by the wheel. It leaves the pointer free.

#include "platform/core/Registry.h"

class KeyController;

class CameraOrbitCar : public hy::Behaviour {
    HY_TYPE(CameraOrbitCar)
  public:
    KeyController* keyControllerScript = nullptr;
    hy::Transform* truckCam = nullptr;
    hy::Transform* craneCam = nullptr;
    float distance = 6;

  private:
    float x = 0;
    float y = 0;
    float xSpeed = 250;
    float ySpeed = 120;
    float yMinLi = -30;
    float yMaxLi = 85;

  public:
    // True: circle `truckCam`; false: circle `craneCam`.
    bool cameraCraneTruck = false;

    void onLateFrame() override;
    static float ClampAngle(float angle, float min, float max);

    float yaw() const { return x; }
    float pitch() const { return y; }
    // Starts the orbit from another side (degrees), as a level's opening view.
    void setView(float yawDeg, float pitchDeg) {
        x = yawDeg;
        y = ClampAngle(pitchDeg, yMinLi, yMaxLi);
    }
    float yawGain() const { return xSpeed; }
    float pitchGain() const { return ySpeed; }
};
