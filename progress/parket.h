#pragma once
// A zone that shows the finish panel the moment the load touches it.

#include "platform/physics/Physics.h"

class parket : public hy::Behaviour {
    HY_TYPE(parket)
  public:
    hy::SceneObject* finsih = nullptr; // the finish panel (the scenes spell it so)
    hy::SceneObject* kontrol = nullptr;
    hy::SceneObject* vnckontrol = nullptr;

    void onVolumeEnter(hy::Collider& other) override;
};
