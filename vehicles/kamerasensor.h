#pragma once
// Shows a camera object while the player's vehicle stays inside this trigger volume.

#include "platform/physics/Physics.h"

class kamerasensor : public hy::Behaviour {
    HY_TYPE(kamerasensor)
  public:
    hy::SceneObject* kamera = nullptr;

    void onVolumeStay(hy::Collider& other) override;
    void onVolumeLeave(hy::Collider& other) override;
};
