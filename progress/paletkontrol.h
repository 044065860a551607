#pragma once
// The forklift's pick-up zone: once the pallet is on the blades, point at the next target.

#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"

class paletkontrol : public hy::Behaviour {
    HY_TYPE(paletkontrol)
  public:
    hy::SceneObject* ilkhedef = nullptr;
    hy::SceneObject* sonrakihedef = nullptr;
    hy::SceneObject* okisaret = nullptr;
    hy::SceneObject* bicakpalet = nullptr;
    hy::SceneObject* tasinanpalet = nullptr;
    hy::AudioSource* ses = nullptr;
    hy::SceneObject* kamera = nullptr;

    void onVolumeStay(hy::Collider& other) override;
};
