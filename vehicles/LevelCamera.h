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
    // With aim set, the camera also starts from this side of the machine (the orbit's yaw x
    // and pitch y, degrees), so that the level's load and target are in view beside the
    // on-screen controls rather than under them.
    bool aim = false;
    float x = 0;
    float y = 22;

    void onCreate() override;
};
