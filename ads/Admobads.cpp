#include "ads/Admobads.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/Settings.h"
#include "progress/AdHooks.h"
#include "progress/Keys.h"
#include "progress/SelectScreens.h"

#include <nlohmann/json.hpp>

namespace {
void dlog(const std::string& s) {
    hy::log::debug(s);
}
void elog(const std::string& s) {
    hy::log::error(s);
}

// Lets the registered properties tell whether a slot is filled without exposing the ad object
// itself: "held" for a filled slot, JSON null for an empty one.
hy::Json handleState(bool held) {
    return held ? hy::Json("held") : hy::Json(nullptr);
}

// The text after a log prefix: the response information, or nothing without one.
std::string responseText(const std::optional<hy::ResponseInfo>& info) {
    return info ? info->text() : "";
}

// Each run starts with the service uninitialised.
const bool resetsWithRun = [] {
    // The initialised flag is static and would otherwise carry over from one run to the next in
    // the same process. The reset is registered while the program's static objects are set up,
    // before an Admobads has to exist.
    hy::registerServiceReset([] { Admobads::resetInitialized(); });
    return true;
}();
} // namespace

HY_REGISTER(Admobads) {
    t.property<hy::Json>("_bannerView", [](const Admobads& a) { return handleState(a.holdsBanner()); });
    t.property<hy::Json>("_interstitialAd",
                         [](const Admobads& a) { return handleState(a.holdsInterstitial()); });
    t.property<hy::Json>("_rewardedAd", [](const Admobads& a) { return handleState(a.holdsRewarded()); });
    t.property<double>("TIMEOUT", [](const Admobads&) { return Admobads::TIMEOUT; });
    t.property<double>("_expireTime", [](const Admobads& a) { return a.expireTime(); });
    t.property<hy::Json>("_appOpenAd", [](const Admobads& a) { return handleState(a.holdsAppOpen()); });
    t.field("BannerAdmob", &Admobads::BannerAdmob)
        .field("InterAdmob", &Admobads::InterAdmob)
        .field("RewardAdmob", &Admobads::RewardAdmob)
        .field("OpenAdmob", &Admobads::OpenAdmob);
    t.property<bool>("_isInitialized", [](const Admobads&) { return Admobads::isInitialized(); });
    // The instance is reported by its scene path, or as null while there is none.
    t.property<hy::Json>("_instance", [](const Admobads&) {
        return Admobads::Instance() ? hy::Json(Admobads::Instance()->object().path()) : hy::Json(nullptr);
    });
    t.property<bool>("OnCompleteMethod", [](const Admobads& a) { return bool(a.OnCompleteMethod); });
    t.field("watched", &Admobads::watched).field("debug", &Admobads::debug);

    t.handler("CreateBannerView", &Admobads::CreateBannerView)
        .handler("LoadAdBanner", &Admobads::LoadAdBanner)
        .handler("ShowAd", &Admobads::ShowAd)
        .handler("HideAd", &Admobads::HideAd)
        .handler("DestroyAd", &Admobads::DestroyAd)
        .handler("LogResponseInfobanner", &Admobads::LogResponseInfobanner)
        .handler("LoadAdInter", &Admobads::LoadAdInter)
        .handler("ShowAdInter", &Admobads::ShowAdInter)
        .handler("DestroyAdInter", &Admobads::DestroyAdInter)
        .handler("LogResponseInfoInter", &Admobads::LogResponseInfoInter)
        .handler("LoadAdOpen", &Admobads::LoadAdOpen)
        .handler("ShowAdopen", &Admobads::ShowAdopen)
        .handler("DestroyAdopen", &Admobads::DestroyAdopen)
        .handler("LogResponseInfo", &Admobads::LogResponseInfo)
        .handler("LoadAdReward", &Admobads::LoadAdReward)
        .handler("DestroyAdReward", &Admobads::DestroyAdReward)
        .handler("LogResponseInfoReward", &Admobads::LogResponseInfoReward)
        .handler("OpenAdInspector", &Admobads::OpenAdInspector)
        .handler("IsRewardVideoAvailable", &Admobads::IsRewardVideoAvailable)
        .handler("ShowAdReward", &Admobads::ShowAdReward)
        .handler("ShowAdRewardCoin", &Admobads::ShowAdRewardCoin)
        .handler("ShowAdRewardCoin2", &Admobads::ShowAdRewardCoin2)
        .handler("ShowAdRewardSkipLevel", &Admobads::ShowAdRewardSkipLevel)
        .handler("ShowAdRewardContinueReward", &Admobads::ShowAdRewardContinueReward);
}

// A duplicate destroyed by onCreate also comes through here. The comparison keeps it from clearing
// the pointer to the instance that stays.
Admobads::~Admobads() {
    if (_instance == this) _instance = nullptr;
}

std::string Admobads::describe() const {
    return object().name() + " (Admobads)";
}

// ---- the single instance and start-up ----

void Admobads::onCreate() {
    // This script is not live yet while it is being created: count the others.
    int others = hy::runtime().countLive<Admobads>() - (live() ? 1 : 0);
    // With one manager alive, a second one counts 1 - 0 = 1 while not yet live, or 2 - 1 = 1 if
    // already live, and is destroyed either way. Returning here also keeps it from replacing
    // _instance, the hook and the state subscription.
    if (others >= 1) {
        hy::destroy(object());
        return;
    }
    object().keepAcrossLoads();
    _instance = this;
    // The completion screens ask for their interstitial through this seam.
    AdHooks::showInterstitial = [] {
        // The instance is looked up at each call rather than captured, so the hook does nothing
        // once the manager has been destroyed.
        if (Admobads* a = Admobads::Instance()) a->ShowAdInter();
    };
    // The ad service is not owned by this script, so the subscription needs guard to keep it from
    // reaching a destroyed object.
    hy::adService().appStateChanged.subscribe(
        guard([this](hy::ApplicationState s) { OnAppStateChanged(s); }));
}

void Admobads::onStart() {
    // Does nothing unless a banner view already exists; the first one is normally created by
    // LoadAdBanner further down.
    ShowAd();
    // The flag is shared by all instances and set only by a successful initialisation. Once it is
    // set, a later start skips both the service set-up and the four load requests.
    if (_isInitialized) return;
    hy::AdService& svc = hy::adService();
    // Both options are set before initialize, so they already hold when its callback and the first
    // ad events arrive.
    svc.setPauseWhileFullScreen(true);
    svc.setEventsOnMainThread(true);
    dlog("Google Mobile Ads Initializing.");
    svc.initialize(guard([](std::optional<hy::InitStatus> status) {
        // An absent status means failure. The flag then stays false, and a later onStart would try
        // the initialisation again.
        if (!status) {
            elog("Google Mobile Ads initialization failed.");
            return;
        }
        for (auto& [name, st] : status->adapters)
            dlog(hy::format("Adapter {0} is {1}", name, hy::adapterStateName(st.state)));
        dlog("Google Mobile Ads initialization complete.");
        _isInitialized = true;
    }));
    // The requests are issued right after initialize returns and do not depend on what its
    // callback reports.
    LoadAdBanner();
    LoadAdInter();
    LoadAdOpen();
    LoadAdReward();
}

// ---- banner ----

void Admobads::CreateBannerView() {
    dlog("Creating banner view.");
    // DestroyAd releases the old view and empties the slot, so there are never two views held for
    // the same position.
    if (_bannerView) DestroyAd();
    _bannerView = hy::BannerView::create(hy::settings().resolve(BannerAdmob), hy::AdSize::banner(),
                                         hy::AdPosition::Top);
    // The handlers are attached before the view is given a request, because LoadAdBanner calls
    // load only after this method returns. The outcome of the first load is therefore not missed.
    ListenToAdEvents();
    dlog("Banner view created.");
}

// An existing view is reused for a new request and keeps its handlers. ListenToAdEvents runs only
// for a newly created view, so repeated loads do not subscribe twice.
void Admobads::LoadAdBanner() {
    if (!_bannerView) CreateBannerView();
    hy::AdRequest request;
    dlog("Loading banner ad.");
    _bannerView->load(request);
}

void Admobads::ShowAd() {
    if (!_bannerView) return;
    dlog("Showing banner view.");
    _bannerView->show();
}

void Admobads::HideAd() {
    if (!_bannerView) return;
    dlog("Hiding banner view.");
    _bannerView->hide();
}

// The view is told to destroy itself before the pointer is dropped. Afterwards ShowAd and HideAd
// return at once until LoadAdBanner or CreateBannerView makes a new view.
void Admobads::DestroyAd() {
    if (!_bannerView) return;
    dlog("Destroying banner view.");
    _bannerView->destroy();
    _bannerView.reset();
}

void Admobads::LogResponseInfobanner() {
    if (!_bannerView) return;
    if (auto info = _bannerView->responseInfo()) dlog(info->text());
}

void Admobads::ListenToAdEvents() {
    hy::BannerView& v = *_bannerView;
    // The handler is stored in the view's own event. A shared pointer captured there would make
    // the view keep itself alive, so only a weak one is taken.
    std::weak_ptr<hy::BannerView> view = _bannerView;
    v.loaded.subscribe(guard([view] {
        // If the view has gone by the time the event arrives, the message is logged with empty
        // response text.
        auto b = view.lock();
        dlog("Banner view loaded an ad with response : " + (b ? responseText(b->responseInfo()) : ""));
    }));
    v.loadFailed.subscribe(guard(
        [](const hy::AdError& e) { elog("Banner view failed to load an ad with error : " + e.text()); }));
    v.paid.subscribe(guard([this](const hy::AdValue& value) {
        dlog(hy::format("Banner view paid {0} {1}.", value.valueMicros, value.currencyCode));
        // The response information is read from the slot when the payment arrives. With an empty
        // slot nullopt is passed, and reportRevenue then sends nothing.
        reportRevenue(_bannerView ? _bannerView->responseInfo() : std::nullopt, value);
    }));
    v.impressionRecorded.subscribe(guard([] { dlog("Banner view recorded an impression."); }));
    v.clicked.subscribe(guard([] { dlog("Banner view was clicked."); }));
    v.fullScreenContentOpened.subscribe(guard([] { dlog("Banner view full screen content opened."); }));
    v.fullScreenContentClosed.subscribe(guard([] { dlog("Banner view full screen content closed."); }));
}

// ---- interstitial ----

void Admobads::LoadAdInter() {
    // The slot is empty from here until the callback delivers a new ad, so an interstitial asked
    // for in between is not shown.
    if (_interstitialAd) DestroyAdInter();
    dlog("Loading interstitial ad.");
    hy::AdRequest request;
    hy::InterstitialAd::load(
        hy::settings().resolve(InterAdmob), request,
        guard([this](std::shared_ptr<hy::InterstitialAd> ad, std::optional<hy::AdError> err) {
            // After an error, or a callback with neither ad nor error, the slot stays empty. No
            // retry is started here; the next attempt is another call of LoadAdInter.
            if (err) {
                elog("Interstitial ad failed to load an ad with error : " + err->text());
                return;
            }
            if (!ad) {
                elog("Unexpected error: Interstitial load event fired with null ad and null "
                     "error.");
                return;
            }
            dlog("Interstitial ad loaded with response : " + responseText(ad->responseInfo()));
            // The slot is filled before the handlers are attached, since the paid handler reads
            // the response information through the slot.
            _interstitialAd = ad;
            RegisterEventHandlers(ad);
        }));
}

// Without a showable ad this returns silently, and the caller gets no sign of whether an
// interstitial appeared.
void Admobads::ShowAdInter() {
    if (_interstitialAd && _interstitialAd->canShow()) {
        dlog("Showing interstitial ad.");
        _interstitialAd->show();
    }
}

void Admobads::DestroyAdInter() {
    if (!_interstitialAd) return;
    dlog("Destroying interstitial ad.");
    _interstitialAd->destroy();
    _interstitialAd.reset();
}

void Admobads::LogResponseInfoInter() {
    if (!_interstitialAd) return;
    if (auto info = _interstitialAd->responseInfo()) dlog(info->text());
}

// Closing and failing to open both lead to LoadAdInter, which destroys the spent ad and requests
// its successor. Without that, the slot would keep an ad that has had its turn.
void Admobads::RegisterEventHandlers(const std::shared_ptr<hy::InterstitialAd>& ad) {
    ad->paid.subscribe(guard([this](const hy::AdValue& value) {
        dlog(hy::format("Interstitial ad paid {0} {1}.", value.valueMicros, value.currencyCode));
        reportRevenue(_interstitialAd ? _interstitialAd->responseInfo() : std::nullopt, value);
    }));
    ad->impressionRecorded.subscribe(guard([] { dlog("Interstitial ad recorded an impression."); }));
    ad->clicked.subscribe(guard([] { dlog("Interstitial ad was clicked."); }));
    ad->fullScreenContentOpened.subscribe(guard([] { dlog("Interstitial ad full screen content opened."); }));
    ad->fullScreenContentClosed.subscribe(guard([this] {
        dlog("Interstitial ad full screen content closed.");
        LoadAdInter();
    }));
    ad->fullScreenContentFailed.subscribe(guard([this](const hy::AdError& e) {
        elog("Interstitial ad failed to open full screen content with error : " + e.text());
        LoadAdInter();
    }));
}

// ---- app open ----

void Admobads::LoadAdOpen() {
    // The held ad is given up even if it could still be shown, so calling this always costs a
    // fresh request.
    if (_appOpenAd) DestroyAdopen();
    dlog("Loading app open ad.");
    hy::AdRequest request;
    hy::AppOpenAd::load(
        hy::settings().resolve(OpenAdmob), hy::ScreenOrientation::LandscapeLeft, request,
        guard([this](std::shared_ptr<hy::AppOpenAd> ad, std::optional<hy::AdError> err) {
            if (err) {
                elog("App open ad failed to load an ad with error : " + err->text());
                return;
            }
            if (!ad) {
                elog("Unexpected error: App open ad load event fired with  null ad and null error.");
                return;
            }
            dlog("App open ad loaded with response : " + responseText(ad->responseInfo()));
            _appOpenAd = ad;
            // The lifetime counts from the moment the ad arrives, not from the request. TIMEOUT is
            // 4 * 3600 = 14400 seconds, so an ad that arrives at clock value 1000 gets the expiry
            // 15400.
            _expireTime = hy::wallClock().now() + TIMEOUT;
            RegisterEventHandlers(ad);
        }));
}

void Admobads::ShowAdopen() {
    // The comparison is strict: with an expiry of 15400 the ad is still shown at 15399 but no
    // longer at 15400.
    if (_appOpenAd && _appOpenAd->canShow() && hy::wallClock().now() < _expireTime) {
        dlog("Showing app open ad.");
        _appOpenAd->show();
        return;
    }
    // Reached when the ad is absent, not showable or expired. The replacement is not shown on
    // arrival; it waits for the next call, normally the next return to the foreground.
    LoadAdOpen();
}

void Admobads::DestroyAdopen() {
    if (!_appOpenAd) return;
    dlog("Destroying app open ad.");
    _appOpenAd->destroy();
    _appOpenAd.reset();
}

void Admobads::LogResponseInfo() {
    if (!_appOpenAd) return;
    if (auto info = _appOpenAd->responseInfo()) dlog(info->text());
}

// As with the interstitial, both ways a showing can end request a new ad, which also sets a new
// expiry once it arrives.
void Admobads::RegisterEventHandlers(const std::shared_ptr<hy::AppOpenAd>& ad) {
    ad->paid.subscribe(guard([this](const hy::AdValue& value) {
        dlog(hy::format("App open ad paid {0} {1}.", value.valueMicros, value.currencyCode));
        reportRevenue(_appOpenAd ? _appOpenAd->responseInfo() : std::nullopt, value);
    }));
    ad->impressionRecorded.subscribe(guard([] { dlog("App open ad recorded an impression."); }));
    ad->clicked.subscribe(guard([] { dlog("App open ad was clicked."); }));
    ad->fullScreenContentOpened.subscribe(guard([] { dlog("App open ad full screen content opened."); }));
    ad->fullScreenContentClosed.subscribe(guard([this] {
        dlog("App open ad full screen content closed.");
        LoadAdOpen();
    }));
    ad->fullScreenContentFailed.subscribe(guard([this](const hy::AdError& e) {
        elog("App open ad failed to open full screen content with error : " + e.text());
        LoadAdOpen();
    }));
}

void Admobads::OnAppStateChanged(hy::ApplicationState state) {
    dlog(std::string("App State changed to : ") + hy::applicationStateName(state));
    // Other states are only logged.
    if (state == hy::ApplicationState::Foreground) ShowAdopen();
}

// ---- rewarded ----

void Admobads::LoadAdReward() {
    // The slot is emptied first, so IsRewardVideoAvailable answers false until the new ad has
    // arrived.
    if (_rewardedAd) DestroyAdReward();
    dlog("Loading rewarded ad.");
    hy::AdRequest request;
    hy::RewardedAd::load(
        hy::settings().resolve(RewardAdmob), request,
        guard([this](std::shared_ptr<hy::RewardedAd> ad, std::optional<hy::AdError> err) {
            if (err) {
                elog("Rewarded ad failed to load an ad with error : " + err->text());
                return;
            }
            if (!ad) {
                elog("Unexpected error: Rewarded load event fired with null ad and null error.");
                return;
            }
            dlog("Rewarded ad loaded with response : " + responseText(ad->responseInfo()));
            _rewardedAd = ad;
            RegisterEventHandlers(ad);
        }));
}

void Admobads::DestroyAdReward() {
    if (!_rewardedAd) return;
    dlog("Destroying rewarded ad.");
    _rewardedAd->destroy();
    _rewardedAd.reset();
}

void Admobads::LogResponseInfoReward() {
    if (!_rewardedAd) return;
    if (auto info = _rewardedAd->responseInfo()) dlog(info->text());
}

void Admobads::RegisterEventHandlers(const std::shared_ptr<hy::RewardedAd>& ad) {
    ad->paid.subscribe(guard([](const hy::AdValue& value) {
        dlog(hy::format("Rewarded ad paid {0} {1}.", value.valueMicros, value.currencyCode));
    }));
    ad->impressionRecorded.subscribe(guard([] { dlog("Rewarded ad recorded an impression."); }));
    ad->clicked.subscribe(guard([] { dlog("Rewarded ad was clicked."); }));
    ad->fullScreenContentOpened.subscribe(guard([] { dlog("Rewarded ad full screen content opened."); }));
    ad->fullScreenContentClosed.subscribe(guard([this] {
        // watched is passed by value, so the routine reports the outcome as it stood at closing,
        // even if another show resets the field before the next frame.
        startRoutine("CompleteMethodRewardedVideo", CompleteMethodRewardedVideo(watched));
        dlog("Rewarded ad full screen content closed.");
        LoadAdReward();
    }));
    ad->fullScreenContentFailed.subscribe(guard([this](const hy::AdError& e) {
        elog("Rewarded ad failed to open full screen content with error : " + e.text());
        LoadAdReward();
    }));
}

void Admobads::OpenAdInspector() {
    dlog("Opening ad Inspector.");
    hy::adService().openInspector(guard([](std::optional<hy::AdError> err) {
        if (err)
            dlog("Ad Inspector failed to open with error: " + err->text());
        else
            dlog("Ad Inspector opened successfully.");
    }));
}

// ---- revenue ----

void Admobads::reportRevenue(const std::optional<hy::ResponseInfo>& info, const hy::AdValue& value) {
    // Without a loaded adapter there is no network name to attach, so the payment is not reported.
    if (!info || !info->loadedAdapter) return;
    hy::AdRevenueRecord record;
    record.source = "admob_sdk";
    // In double: a float cannot hold amounts like 0.0025 exactly enough to report them.
    record.revenue = double(value.valueMicros) / 1000000.0;
    record.currency = value.currencyCode;
    record.network = info->loadedAdapter->adSourceName;
    hy::attribution().trackAdRevenue(record);
}

// ---- the reward path ----

bool Admobads::IsRewardVideoAvailable() {
    // The same condition that ShowRewardVideo tests, so callers can ask beforehand whether a video
    // would start.
    return _rewardedAd && _rewardedAd->canShow();
}

// The answer comes in stages: the reward callback sets watched, the close event starts
// CompleteMethodRewardedVideo, and that calls onComplete a frame later. If no ad can be shown,
// onComplete is neither stored nor called, so a caller must not wait for it.
void Admobads::ShowRewardVideo(std::function<void(bool)> onComplete) {
    if (_rewardedAd && _rewardedAd->canShow()) {
        OnCompleteMethod = std::move(onComplete);
        // Cleared before the show, so a reward from an earlier video cannot count for this one.
        watched = false;
        _rewardedAd->show(guard([this](const hy::Reward& r) { RewardedVideoWatched(r); }));
        return;
    }
    if (debug) hy::log::debug(describe() + "Rewarded ad cannot be shown.");
}

void Admobads::RewardedVideoWatched(const hy::Reward&) {
    if (debug) hy::log::debug(describe() + "Admob RewardedVideoWatched");
    watched = true;
}

hy::Routine Admobads::CompleteMethodRewardedVideo(bool val) {
    // The result is delivered one frame after the close event, outside the ad's own event handler.
    co_await hy::nextFrame();
    if (OnCompleteMethod) {
        OnCompleteMethod(val);
        // Cleared after use, so closing a later video does not call the same callback again.
        OnCompleteMethod = nullptr;
    }
}

// Grants straight from the reward callback and leaves OnCompleteMethod and watched untouched,
// unlike ShowRewardVideo.
void Admobads::showDirect(bool logNotReady, std::function<void(const hy::Reward&)> granted) {
    if (!_rewardedAd || !_rewardedAd->canShow()) {
        if (logNotReady) elog("Rewarded ad is not ready yet.");
        return;
    }
    hy::log::debug("Showing rewarded ad.");
    // granted is copied into the callback because the reward arrives after this method has
    // returned.
    _rewardedAd->show(guard([granted](const hy::Reward& r) {
        // Callers without a grant of their own pass nullptr, which gives an empty function;
        // calling that would throw.
        if (granted) granted(r);
        hy::log::debug(hy::format("Rewarded ad granted a reward: {0} {1}", r.amount, r.type));
    }));
}

// The only direct variant that logs an error when no ad is ready; the others return silently.
void Admobads::ShowAdReward() {
    showDirect(true, nullptr);
}
void Admobads::ShowAdRewardCoin() {
    showDirect(false, nullptr);
}
void Admobads::ShowAdRewardCoin2() {
    showDirect(false, nullptr);
}
void Admobads::ShowAdRewardContinueReward() {
    showDirect(false, nullptr);
}

// The level is skipped when the reward is granted, without waiting for the ad to close.
void Admobads::ShowAdRewardSkipLevel() {
    showDirect(false, [](const hy::Reward&) { skipTruckLevel(); });
}
