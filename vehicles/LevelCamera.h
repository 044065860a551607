#pragma once
// Which machine the orbit camera circles when a level opens: a driving level opens on the
// truck, a lifting level on the crane. Placed on a level's root object, so it acts when the
// level loader activates that level; the power script takes over at the first engine start.

#include "platform/core/Registry.h"

class CameraOrbitCar;

class LevelCamera : public hy::Behaviour {
    HY_TYPE(LevelCamera)
  public:
    CameraOrbitCar* orbit = nullptr;
    bool truck = true; // true: the truck; false: the crane

    void onCreate() override;
};
