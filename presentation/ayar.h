#pragma once
// Settings panel: music volume, graphics quality, and erasing all progress.

#include "platform/audio/Audio.h"
#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

class ayar : public hy::Behaviour {
    HY_TYPE(ayar)
  public:
    hy::Slider* sesdeger = nullptr; // reports through setvolume
    hy::AudioSource* muzik = nullptr;
    hy::AudioSource* muzik2 = nullptr;
    float musicvolume = 1; // applied to both music sources every frame

    void onFrame() override;
    void setvolume(float vol);
    void yuksek();
    void med();
    void low();
    void delete_();
};
