#pragma once
// What the four mediated placements share: the start-up with its consent reset, the
// interstitial and the rewarded video through the mediation facade, and the banner hide.
// Each placement says what its rewarded video grants.

#include "platform/core/Registry.h"

#include <memory>
#include <string>

class MediatedPlacement : public hy::Behaviour {
  public:
    void onStart() override;

  protected:
    // Between the facade's first initialisation and the consent step (the banner of TestAds).
    virtual void afterInitialize() {}
    virtual void grant() = 0;
    void gecisacImpl();
    void rewardads_showImpl();
    void bannergizleImpl();

  private:
    void InterstitialClosed(const std::string& advertiser);
    void CompleteMethod(bool completed, const std::string& advertiser);
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
