#pragma once
// The ad manager: owns the banner, interstitial, app-open and rewarded ads, starts the
// advertising service, reloads each full-screen ad after it has been shown, shows the
// app-open ad on return to the foreground, reports paid impressions to attribution and
// runs the rewarded path. One instance lives for the whole run.

#include "platform/core/Registry.h"
#include "platform/sdk/AdService.h"

#include <functional>
#include <memory>
#include <string>

class Admobads : public hy::Behaviour {
    HY_TYPE(Admobads)
  public:
    ~Admobads() override;

    static Admobads* Instance() { return _instance; }

    // Ad unit identifiers; "setting:KEY" names a setting of the build.
    std::string BannerAdmob = "setting:ads.bannerUnitId";
    std::string InterAdmob = "setting:ads.interstitialUnitId";
    std::string RewardAdmob = "setting:ads.rewardedUnitId";
    std::string OpenAdmob = "setting:ads.appOpenUnitId";

    std::function<void(bool)> OnCompleteMethod;
    bool watched = false;
    bool debug = false;

    void onCreate() override;
    void onStart() override;

    // Banner.
    void CreateBannerView();
    void LoadAdBanner();
    void ShowAd();
    void HideAd();
    void DestroyAd();
    void LogResponseInfobanner();
    // Interstitial.
    void LoadAdInter();
    void ShowAdInter();
    void DestroyAdInter();
    void LogResponseInfoInter();
    // App open.
    void LoadAdOpen();
    void ShowAdopen();
    void DestroyAdopen();
    void LogResponseInfo();
    // Rewarded.
    void LoadAdReward();
    void DestroyAdReward();
    void LogResponseInfoReward();
    void OpenAdInspector();

    bool IsRewardVideoAvailable();
    void ShowRewardVideo(std::function<void(bool)> onComplete);
    void ShowAdReward();
    void ShowAdRewardCoin();
    void ShowAdRewardCoin2();
    void ShowAdRewardSkipLevel();
    void ShowAdRewardContinueReward();

    // Read-only views for tests.
    bool holdsBanner() const { return bool(_bannerView); }
    bool holdsInterstitial() const { return bool(_interstitialAd); }
    bool holdsAppOpen() const { return bool(_appOpenAd); }
    bool holdsRewarded() const { return bool(_rewardedAd); }
    double expireTime() const { return _expireTime; }
    static bool isInitialized() { return _isInitialized; }
    // A new run starts with the service uninitialised (tests).
    static void resetInitialized() { _isInitialized = false; }

    static constexpr double TIMEOUT = 4 * 3600.0; // seconds an app-open ad may be shown after it loaded

  private:
    void OnAppStateChanged(hy::ApplicationState state);
    void ListenToAdEvents();
    void RegisterEventHandlers(const std::shared_ptr<hy::AppOpenAd>& ad);
    void RegisterEventHandlers(const std::shared_ptr<hy::InterstitialAd>& ad);
    void RegisterEventHandlers(const std::shared_ptr<hy::RewardedAd>& ad);
    void RewardedVideoWatched(const hy::Reward& reward);
    hy::Routine CompleteMethodRewardedVideo(bool val);
    void reportRevenue(const std::optional<hy::ResponseInfo>& info, const hy::AdValue& value);
    void showDirect(bool logNotReady, std::function<void(const hy::Reward&)> granted);
    std::string describe() const;
    // Wraps a callback so that it does nothing once this script is gone.
    template <class F> auto guard(F f) {
        std::weak_ptr<int> life = life_;
        return [life, f](auto&&... args) {
            if (!life.expired()) f(std::forward<decltype(args)>(args)...);
        };
    }

    std::shared_ptr<hy::BannerView> _bannerView;
    std::shared_ptr<hy::InterstitialAd> _interstitialAd;
    std::shared_ptr<hy::RewardedAd> _rewardedAd;
    double _expireTime = 0; // local wall clock, seconds since the epoch; 0 while unset
    std::shared_ptr<hy::AppOpenAd> _appOpenAd;
    static inline bool _isInitialized = false;
    static inline Admobads* _instance = nullptr;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
