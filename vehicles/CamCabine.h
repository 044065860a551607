#pragma once
// The cabin camera: circles the cab point, turned by dragging the view.

#include "vehicles/OrbitView.h"

class CameraOrbitCar;

class CamCabine : public OrbitView {
    HY_TYPE(CamCabine)
  public:
    CameraOrbitCar* cameraOrbitCarScript = nullptr;
    hy::Transform* cabina = nullptr;

    void onLateFrame() override;
};
