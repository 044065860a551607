#pragma once
// The advertising service: a banner, interstitial, app-open and rewarded formats, two
// options, an application-state event and an ad inspector. Every callback and event is
// delivered on the main thread, at a frame stage, never inside the call that caused it.

#include "platform/sdk/ServiceQueue.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hy {

// A plain request: no keywords, extras or targeting.
struct AdRequest {};

struct AdError {
    int code = 0;
    std::string message;
    std::string text() const;
};

// The amount of a paid impression in micros (millionths of the currency unit).
struct AdValue {
    long long valueMicros = 0;
    std::string currencyCode;
};

struct Reward {
    double amount = 0;
    std::string type;
};

struct AdapterResponseInfo {
    std::string adapterName;  // the adapter that served the ad
    std::string adSourceName; // the ad network behind it
    std::string text() const;
};

struct ResponseInfo {
    std::string responseId;
    std::optional<AdapterResponseInfo> loadedAdapter;
    std::string text() const;
};

enum class AdapterState { NotReady, Ready };
const char* adapterStateName(AdapterState s);
struct AdapterStatus {
    AdapterState state = AdapterState::NotReady;
    std::string description;
};
// Adapter name to status, in the service's order.
struct InitStatus {
    std::vector<std::pair<std::string, AdapterStatus>> adapters;
};

enum class ApplicationState { Foreground, Background };
const char* applicationStateName(ApplicationState s);

enum class AdPosition { Top, Bottom };
struct AdSize {
    int width = 320, height = 50; // density-independent pixels
    static AdSize banner() { return {320, 50}; }
};
enum class ScreenOrientation { Portrait, LandscapeLeft, LandscapeRight };

// Events every ad reports.
struct AdEvents {
    Event<const AdValue&> paid;
    Event<> impressionRecorded;
    Event<> clicked;
    Event<> fullScreenContentOpened;
    Event<> fullScreenContentClosed;
};

class FullScreenAd : public AdEvents {
  public:
    virtual ~FullScreenAd() = default;
    Event<const AdError&> fullScreenContentFailed;
    virtual bool canShow() const = 0;
    // The ad stops reporting events and cannot be shown.
    virtual void destroy() = 0;
    virtual std::optional<ResponseInfo> responseInfo() const = 0;
};

class InterstitialAd : public FullScreenAd {
  public:
    using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
    static void load(const std::string& unitId, const AdRequest& request, LoadCallback done);
    virtual void show() = 0;
};

class AppOpenAd : public FullScreenAd {
  public:
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;
    static void load(const std::string& unitId, ScreenOrientation orientation, const AdRequest& request,
                     LoadCallback done);
    virtual void show() = 0;
};

class RewardedAd : public FullScreenAd {
  public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;
    static void load(const std::string& unitId, const AdRequest& request, LoadCallback done);
    // `earned` is called when the viewer has earned the reward.
    virtual void show(std::function<void(const Reward&)> earned) = 0;
};

class BannerView : public AdEvents {
  public:
    virtual ~BannerView() = default;
    static std::shared_ptr<BannerView> create(const std::string& unitId, AdSize size, AdPosition position);
    Event<> loaded;
    Event<const AdError&> loadFailed;
    // A view that has loaded is displayed unless it was hidden.
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
    virtual std::optional<ResponseInfo> responseInfo() const = 0;
};

class AdService {
  public:
    virtual ~AdService() = default;
    // `done` receives the status, or none when initialisation failed.
    virtual void initialize(std::function<void(std::optional<InitStatus>)> done) = 0;
    // Deliver ad events on the game's main thread.
    virtual void setEventsOnMainThread(bool on) = 0;
    // Pause the game while a full-screen ad is displayed (a hint some platforms ignore).
    virtual void setPauseWhileFullScreen(bool on) = 0;
    virtual void openInspector(std::function<void(std::optional<AdError>)> done) = 0;

    virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual void loadInterstitial(const std::string& unitId, InterstitialAd::LoadCallback done) = 0;
    virtual void loadAppOpen(const std::string& unitId, ScreenOrientation orientation,
                             AppOpenAd::LoadCallback done) = 0;
    virtual void loadRewarded(const std::string& unitId, RewardedAd::LoadCallback done) = 0;

    // The application goes to the background or comes back to the foreground.
    Event<ApplicationState> appStateChanged;
};

// The service the game uses (the local one unless another is set; null restores it).
AdService& adService();
void setAdService(AdService* service);

// The window (focus) and the replay runner report the application's state here; the
// service delivers it to its subscribers at the next frame.
void reportAppState(ApplicationState state);

} // namespace hy
