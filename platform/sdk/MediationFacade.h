#pragma once
// The mediated-advertising facade: one interface in front of several ad networks, with
// its own consent record, a banner, a rewarded video and an interstitial. Callbacks
// arrive on the main thread.

#include <functional>
#include <optional>
#include <string>

namespace hy {

enum class FacadeBannerPosition { Top, Bottom };
enum class FacadeBannerType { Banner, SmartBanner, Adaptive };

class MediationFacade {
  public:
    virtual ~MediationFacade() = default;
    virtual void initialize() = 0;
    // Whether a consent value has been recorded, and recording one (given or not).
    virtual bool consentWasSet() const = 0;
    virtual void setConsent(bool given) = 0;
    // `shown` (may be empty) receives whether a banner could be shown.
    virtual void showBanner(FacadeBannerPosition position, FacadeBannerType type,
                            std::function<void(bool)> shown) = 0;
    virtual void hideBanner() = 0;
    virtual bool isRewardedVideoAvailable() const = 0;
    // `done` receives whether the video was watched to the end, and the advertiser's name.
    virtual void showRewardedVideo(std::function<void(bool, std::string)> done) = 0;
    virtual bool isInterstitialAvailable() const = 0;
    // `closed` receives the advertiser's name.
    virtual void showInterstitial(std::function<void(std::string)> closed) = 0;
    // The facade's debug switch.
    virtual bool debug() const = 0;
    // Writes a line of text over the game view.
    virtual void screenWrite(const std::string& text) = 0;
};

MediationFacade& mediationFacade();
void setMediationFacade(MediationFacade* f);

} // namespace hy
