#pragma once
// The advertising service this build ships: no network. Each format loads after a short
// game-time delay, or fails with an error text, as its settings (or a test) say; a shown
// full-screen ad is a marked test screen that holds the game paused, counts down and then
// offers its close control (a rewarded one earns its reward at the end of its countdown and
// can be skipped before, forfeiting it); the banner is a strip at the top that the
// on-screen layer keeps clear. No request goes out while consent is still to be asked. Every ad names the
// adapter "local" as its source.

#include "platform/sdk/AdService.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hy {

enum class AdFormat { Banner, Interstitial, AppOpen, Rewarded };
const char* adFormatName(AdFormat f); // "banner", "interstitial", "appopen", "rewarded"
std::optional<AdFormat> adFormatFromName(std::string_view name);

class LocalAdService : public AdService {
  public:
    struct Fill {
        bool ok = true;
        std::string error; // the failure's text
    };
    struct Config {
        bool initOk = true;
        double loadDelay = 0;          // game seconds before a load answers (0: the next frame)
        double rewardedCountdown = 10; // unscaled seconds a rewarded ad runs before it earns its reward
        double closeAfter = 5;         // unscaled seconds before an interstitial or app-open ad can be closed
        std::array<Fill, 4> fill;
    };

    // Built-in defaults, then the settings file's "localServices.ads"; forgets every ad.
    void reset();
    Config& config() { return config_; }

    // Control (tests and replays).
    void failNextOpen(AdFormat f, std::string error);
    // The rewarded ad shown last reports its reward now, unless it already has.
    void reward(double amount, const std::string& type);
    // The full-screen ad on screen closes now.
    void close();
    // The held ad of the format (the banner view for the banner) reports a paid impression;
    // false when none is held.
    bool paid(AdFormat f, long long micros, const std::string& currency);

    // Reads.
    int shown(AdFormat f) const { return shown_[size_t(f)]; }
    int loads(AdFormat f) const { return loads_[size_t(f)]; }
    std::optional<AdFormat> onScreen() const;
    bool bannerDisplayed() const;
    int initializations() const { return inits_; }
    // Requests sent, personalised (true) or not; requests held back until consent is asked
    // are counted when they go.
    int requests(bool personalised) const { return requests_[personalised ? 1 : 0]; }
    int waiting() const { return int(waiting_.size()); }
    bool eventsOnMainThread() const { return mainThread_; }
    bool pauseWhileFullScreen() const { return pauseFullScreen_; }
    // Whether a full-screen ad holds the game paused now.
    bool holdsGamePaused() const { return paused_.has_value(); }

    // AdService
    void initialize(std::function<void(std::optional<InitStatus>)> done) override;
    void setEventsOnMainThread(bool on) override { mainThread_ = on; }
    void setPauseWhileFullScreen(bool on) override { pauseFullScreen_ = on; }
    void openInspector(std::function<void(std::optional<AdError>)> done) override;
    std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                             AdPosition position) override;
    void loadInterstitial(const std::string& unitId, InterstitialAd::LoadCallback done) override;
    void loadAppOpen(const std::string& unitId, ScreenOrientation orientation,
                     AppOpenAd::LoadCallback done) override;
    void loadRewarded(const std::string& unitId, RewardedAd::LoadCallback done) override;

    // Internal: the ads report here.
    struct Slot;
    void adShown(const std::shared_ptr<Slot>& s);
    void bannerLoad(const std::shared_ptr<Slot>& s);
    void bannerChanged();
    void tick(double unscaledDt);

  private:
    template <class Ad>
    void loadFullScreen(AdFormat f, const std::string& unitId,
                        std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)> done);
    struct PausedState {
        float timeScale = 1, listenerVolume = 1;
    };
    void request(AdFormat f, std::function<void()> answer);
    void showCountdown();
    void offerClose(const std::string& detail);
    void pauseGame();
    void resumeGame();
    Config config_;
    std::optional<PausedState> paused_; // what the game had before the ad paused it
    std::array<int, 4> shown_{}, loads_{};
    std::array<int, 2> requests_{};
    struct Waiting {
        AdFormat format;
        std::function<void()> answer;
    };
    std::vector<Waiting> waiting_;
    std::array<std::optional<std::string>, 4> failOpen_;
    std::array<std::weak_ptr<Slot>, 4> held_; // the newest loaded ad of each format
    std::shared_ptr<Slot> onScreen_, lastRewarded_;
    double countdown_ = 0;
    int inits_ = 0;
    int nextResponse_ = 1;
    bool mainThread_ = false, pauseFullScreen_ = false;
};

LocalAdService& localAds();

} // namespace hy
