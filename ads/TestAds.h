#pragma once
// Mediated placement whose rewarded video pays 1000 coins; it can show the facade's
// banner when it starts.

#include "ads/MediatedPlacement.h"
#include "platform/ui/Ui.h"

class TestAds : public MediatedPlacement {
    HY_TYPE(TestAds)
  public:
    bool bannerdurum = false;
    hy::Button* reward = nullptr;
    hy::Text* para = nullptr;

    void gecisac() { gecisacImpl(); }
    void rewardads_show() { rewardads_showImpl(); }
    void bannergizle() { bannergizleImpl(); }

  protected:
    void afterInitialize() override;
    void grant() override;
};
