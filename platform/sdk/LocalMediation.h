#pragma once
// The mediation facade this build ships: availability and the debug switch are settings
// (or set by a test); the rewarded video and the interstitial are marked test screens.

#include "platform/sdk/MediationFacade.h"

#include <optional>
#include <string>
#include <vector>

namespace hy {

class LocalMediationFacade : public MediationFacade {
  public:
    enum class OnScreen { None, Rewarded, Interstitial };
    static constexpr const char* kAdvertiser = "local";

    // Built-in defaults, then the settings file's "localServices.facade".
    void reset();

    // Control.
    void setRewardedAvailable(bool on) { rewardedAvailable_ = on; }
    void setInterstitialAvailable(bool on) { interstitialAvailable_ = on; }
    void setDebug(bool on) { debug_ = on; }
    void setRecordedConsent(std::optional<bool> given) { consent_ = given; }
    // The rewarded video on screen ends; false when none is shown.
    bool complete(bool completed, const std::string& advertiser);
    // The interstitial on screen closes; false when none is shown.
    bool closeInterstitial(const std::string& advertiser);

    // Reads.
    int initializations() const { return inits_; }
    std::optional<bool> recordedConsent() const { return consent_; }
    bool bannerShown() const { return bannerShown_; }
    OnScreen onScreen() const { return onScreen_; }
    int rewardedShown() const { return rewardedShown_; }
    int interstitialsShown() const { return interstitialsShown_; }
    const std::vector<std::string>& screenLines() const { return screenLines_; }
    // Unscaled seconds left before the rewarded video on screen can be closed.
    double rewardedCountdown() const { return countdown_; }
    void setRewardedCountdown(double seconds) { rewardedCountdown_ = seconds; }
    // Runs the countdown (the frame's input stage calls it).
    void tick(double unscaledDt);

    // MediationFacade
    void initialize() override { ++inits_; }
    bool consentWasSet() const override { return consent_.has_value(); }
    void setConsent(bool given) override { consent_ = given; }
    void showBanner(FacadeBannerPosition position, FacadeBannerType type,
                    std::function<void(bool)> shown) override;
    void hideBanner() override;
    bool isRewardedVideoAvailable() const override {
        return rewardedAvailable_ && onScreen_ == OnScreen::None;
    }
    void showRewardedVideo(std::function<void(bool, std::string)> done) override;
    bool isInterstitialAvailable() const override {
        return interstitialAvailable_ && onScreen_ == OnScreen::None;
    }
    void showInterstitial(std::function<void(std::string)> closed) override;
    bool debug() const override { return debug_; }
    void screenWrite(const std::string& text) override;

  private:
    void pauseGame();
    void resumeGame();
    std::optional<std::pair<float, float>> paused_; // time scale and listener volume before the ad
    int inits_ = 0, rewardedShown_ = 0, interstitialsShown_ = 0;
    std::optional<bool> consent_;
    bool bannerShown_ = false, rewardedAvailable_ = true, interstitialAvailable_ = true, debug_ = false;
    OnScreen onScreen_ = OnScreen::None;
    std::function<void(bool, std::string)> rewardedDone_;
    std::function<void(std::string)> interstitialClosed_;
    std::vector<std::string> screenLines_;
    double rewardedCountdown_ = 10, countdown_ = 0;
    void showCountdown();
};

LocalMediationFacade& localFacade();

} // namespace hy
