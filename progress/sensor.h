#pragma once
// The crane's delivery zone: a sound at once, the finish panel 3 seconds later.

#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"

class sensor : public hy::Behaviour {
    HY_TYPE(sensor)
  public:
    hy::SceneObject* finish = nullptr;
    hy::AudioSource* ses = nullptr;

    void onVolumeEnter(hy::Collider& other) override;

  private:
    hy::Routine gecikme();
};
