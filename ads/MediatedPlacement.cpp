/*
 * Drives the mediation facade for the derived placements. Shows start only when the facade has an
 * ad ready, and their results come back through callbacks that check life_ first, because the
 * placement may be gone by then.
 */
#include "ads/MediatedPlacement.h"

#include "platform/core/Log.h"
#include "platform/sdk/MediationFacade.h"

void MediatedPlacement::onStart() {
    hy::MediationFacade& f = hy::mediationFacade();
    f.initialize();
    afterInitialize();
    // A consent value that was already set is overwritten with false, and the facade is
    // initialised again after the change. If none was set, the first initialisation stands.
    if (f.consentWasSet()) {
        f.setConsent(false);
        f.initialize();
    }
}

void MediatedPlacement::gecisacImpl() {
    hy::MediationFacade& f = hy::mediationFacade();
    if (!f.isInterstitialAvailable()) return;
    std::weak_ptr<int> life = life_;
    f.showInterstitial([this, life](std::string advertiser) {
        if (!life.expired()) InterstitialClosed(advertiser);
    });
}

void MediatedPlacement::rewardads_showImpl() {
    hy::MediationFacade& f = hy::mediationFacade();
    if (!f.isRewardedVideoAvailable()) return;
    std::weak_ptr<int> life = life_;
    f.showRewardedVideo([this, life](bool completed, std::string advertiser) {
        if (!life.expired()) CompleteMethod(completed, advertiser);
    });
}

void MediatedPlacement::bannergizleImpl() {
    hy::mediationFacade().hideBanner();
}

void MediatedPlacement::InterstitialClosed(const std::string& advertiser) {
    hy::MediationFacade& f = hy::mediationFacade();
    // Closing an interstitial has no effect on the game here; the method only produces debug
    // output.
    if (!f.debug()) return;
    std::string text = "Interstitial closed from: " + advertiser + " -> Resume Game ";
    hy::log::debug(text);
    f.screenWrite(text);
}

void MediatedPlacement::CompleteMethod(bool completed, const std::string& advertiser) {
    // A skipped video earns nothing: grant only what the facade reports as watched.
    hy::log::debug("Closed rewarded from: " + advertiser + " -> Completed " + hy::toText(completed));
    if (completed) grant();
    hy::log::debug("on ");
}
