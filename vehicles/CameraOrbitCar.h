#pragma once
// The orbit camera: circles the truck or the crane, turned by dragging the view (the right
// button, or a drag on the 3D view), zoomed by the wheel. It leaves the pointer free.

#include "vehicles/OrbitView.h"

class CameraOrbitCar : public OrbitView {
    HY_TYPE(CameraOrbitCar)
  public:
    hy::Transform* truckCam = nullptr;
    hy::Transform* craneCam = nullptr;
    // True: circle `truckCam`; false: circle `craneCam`.
    bool cameraCraneTruck = false;

    void onLateFrame() override;

    // Starts the orbit from another side (degrees), as a level's opening view.
    void setView(float yawDeg, float pitchDeg) {
        x = yawDeg;
        y = ClampAngle(pitchDeg, yMinLi, yMaxLi);
    }
};
