#pragma once
// Sets the follow distance of two follow cameras from a slider.

#include "platform/kits/VehicleKit.h"

class kameraacisi : public hy::Behaviour {
    HY_TYPE(kameraacisi)
  public:
    hy::FollowCamera* kamera = nullptr;
    hy::FollowCamera* kamera1 = nullptr;

  private:
    float deger = 12;
    float degers = 3.2f;

  public:
    void setvolume(float vol) { deger = vol; }
    void setyuksek(float degerler) { degers = degerler; }

    void onFrame() override;
};
