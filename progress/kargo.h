#pragma once
// The forklift's delivery zone: the carried pallets become placed ones, then the finish
// panel 3 seconds later.

#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"

#include <vector>

class kargo : public hy::Behaviour {
    HY_TYPE(kargo)
  public:
    hy::SceneObject* finish = nullptr;
    hy::SceneObject* forklift_paletler = nullptr;
    hy::SceneObject* sensor_paletler = nullptr;
    hy::SceneObject* bicakpalet = nullptr;
    hy::AudioSource* ses = nullptr;
    bool yuklendi = false;
    std::vector<hy::SceneObject*> box;

    void onVolumeEnter(hy::Collider& other) override;

  private:
    hy::Routine gecikme();
};
