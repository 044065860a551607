#include "platform/sdk/LocalMediation.h"

#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/sdk/LocalScreens.h"
#include "platform/sdk/ServiceQueue.h"
#include "platform/sdk/Settings.h"

#include <cmath>

namespace hy {

namespace {
MediationFacade* g_facade = nullptr;
// Shared by the rewarded video and the interstitial, which works because onScreen_ lets only one
// of them be up at a time.
constexpr const char* kVideoPanel = "FacadeAd";
constexpr const char* kBannerPanel = "FacadeBanner";
constexpr const char* kDebugPanel = "FacadeDebug";

const bool installed = [] {
    registerServiceReset([] { localFacade().reset(); });
    // The hook passes unscaled time, so the countdown does not depend on the game's time scale.
    registerRuntimeInstaller(kRankMediation, [](Runtime& rt) {
        Runtime* r = &rt;
        rt.addStageHook(Stage::Input, [r] { localFacade().tick(r->time().unscaledDelta()); });
    });
    return true;
}();
} // namespace

MediationFacade& mediationFacade() {
    return g_facade ? *g_facade : localFacade();
}
void setMediationFacade(MediationFacade* f) {
    g_facade = f;
}

LocalMediationFacade& localFacade() {
    static LocalMediationFacade f;
    return f;
}

void LocalMediationFacade::reset() {
    const Settings& st = settings();
    inits_ = rewardedShown_ = interstitialsShown_ = 0;
    consent_.reset();
    bannerShown_ = false;
    rewardedAvailable_ = st.flag("localServices.facade.rewardedAvailable", true);
    interstitialAvailable_ = st.flag("localServices.facade.interstitialAvailable", true);
    debug_ = st.flag("localServices.facade.debug", false);
    rewardedCountdown_ = st.number("localServices.facade.rewardedCountdownSeconds", 10);
    countdown_ = 0;
    onScreen_ = OnScreen::None;
    rewardedDone_ = nullptr;
    interstitialClosed_ = nullptr;
    paused_.reset();
    screenLines_.clear();
}

// Position and type are ignored: the banner is a top strip in each case, and the answer is true.
void LocalMediationFacade::showBanner(FacadeBannerPosition, FacadeBannerType,
                                      std::function<void(bool)> shown) {
    bannerShown_ = true;
    localscreen::show(kBannerPanel, localscreen::Area::TopStrip, "TEST BANNER (local mediation)");
    localscreen::markTestAd(kBannerPanel);
    if (shown) serviceQueue().post([shown] { shown(true); });
}

void LocalMediationFacade::hideBanner() {
    bannerShown_ = false;
    localscreen::hide(kBannerPanel);
}

void LocalMediationFacade::showRewardedVideo(std::function<void(bool, std::string)> done) {
    if (!isRewardedVideoAvailable()) return;
    ++rewardedShown_;
    onScreen_ = OnScreen::Rewarded;
    rewardedDone_ = std::move(done);
    // No close control until the video has run: the countdown comes first.
    countdown_ = rewardedCountdown_;
    localscreen::show(kVideoPanel, localscreen::Area::FullScreen, "TEST VIDEO - rewarded (local mediation)");
    localscreen::markTestAd(kVideoPanel);
    pauseGame();
    showCountdown();
}

// The game stands still under a full-screen ad and gets back the time scale and volume it
// had when it closes.
void LocalMediationFacade::pauseGame() {
    if (paused_ || !Runtime::exists()) return;
    paused_ = std::pair{time().scale(), listenerVolume()};
    time().setScale(0);
    setListenerVolume(0);
}

void LocalMediationFacade::resumeGame() {
    if (!paused_) return;
    auto [scale, volume] = *paused_;
    paused_.reset();
    if (!Runtime::exists()) return;
    time().setScale(scale);
    setListenerVolume(volume);
}

void LocalMediationFacade::showCountdown() {
    // The tiny margin absorbs rounding left by repeated subtraction. With 2.3 s left the text says
    // 3; with 2.0000000005 it says 2, where a plain ceil would give 3.
    if (countdown_ > 1e-9) {
        localscreen::setDetail(kVideoPanel,
                               "Video ends in " + std::to_string(int(std::ceil(countdown_ - 1e-9))) + " s");
        return;
    }
    localscreen::setDetail(kVideoPanel, "Video watched - press Close");
    localscreen::setChoices(kVideoPanel, {{"Close", [this] { complete(true, kAdvertiser); }}});
}

void LocalMediationFacade::tick(double unscaledDt) {
    // Stops once the countdown has run out, so the Close choice is set once per video and not on
    // every frame.
    if (onScreen_ != OnScreen::Rewarded || countdown_ <= 1e-9) return;
    countdown_ -= unscaledDt;
    showCountdown();
}

void LocalMediationFacade::showInterstitial(std::function<void(std::string)> closed) {
    if (!isInterstitialAvailable()) return;
    ++interstitialsShown_;
    onScreen_ = OnScreen::Interstitial;
    interstitialClosed_ = std::move(closed);
    localscreen::show(kVideoPanel, localscreen::Area::FullScreen, "TEST AD - interstitial (local mediation)",
                      {{"Close", [this] { closeInterstitial(kAdvertiser); }}});
    localscreen::markTestAd(kVideoPanel);
    pauseGame();
}

bool LocalMediationFacade::complete(bool completed, const std::string& advertiser) {
    if (onScreen_ != OnScreen::Rewarded) return false;
    onScreen_ = OnScreen::None;
    localscreen::hide(kVideoPanel);
    resumeGame();
    auto done = std::move(rewardedDone_);
    rewardedDone_ = nullptr;
    if (done) serviceQueue().post([done, completed, advertiser] { done(completed, advertiser); });
    return true;
}

bool LocalMediationFacade::closeInterstitial(const std::string& advertiser) {
    if (onScreen_ != OnScreen::Interstitial) return false;
    onScreen_ = OnScreen::None;
    localscreen::hide(kVideoPanel);
    resumeGame();
    auto closed = std::move(interstitialClosed_);
    interstitialClosed_ = nullptr;
    if (closed) serviceQueue().post([closed, advertiser] { closed(advertiser); });
    return true;
}

// Every line is kept until the next reset, while the panel gets just the newest text. The debug
// switch is not consulted here.
void LocalMediationFacade::screenWrite(const std::string& text) {
    screenLines_.push_back(text);
    localscreen::show(kDebugPanel, localscreen::Area::DebugLine, text);
}

} // namespace hy
