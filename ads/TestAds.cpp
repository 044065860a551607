/*
 * Adds an optional start-up banner and a coin grant to the shared mediated placement.
 */
#include "ads/TestAds.h"

#include "platform/sdk/MediationFacade.h"
#include "progress/Keys.h"

HY_REGISTER(TestAds) {
    t.field("bannerdurum", &TestAds::bannerdurum)
        .field("reward", &TestAds::reward)
        .field("para", &TestAds::para);
    t.handler("gecisac", &TestAds::gecisac)
        .handler("rewardads_show", &TestAds::rewardads_show)
        .handler("bannergizle", &TestAds::bannergizle);
}

void TestAds::afterInitialize() {
    // Runs before the base class's consent step, so the banner is requested ahead of any second
    // initialisation.
    if (bannerdurum)
        hy::mediationFacade().showBanner(hy::FacadeBannerPosition::Top, hy::FacadeBannerType::Banner,
                                         nullptr);
}

void TestAds::grant() {
    // The button is optional; disabling it keeps the offer from being pressed again.
    if (reward) reward->interactable = false;
    keys::Coins.add(1000);
}
