#include "platform/sdk/LocalAds.h"

#include "platform/audio/Audio.h"
#include "platform/core/AppState.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/sdk/LocalConsent.h"
#include "platform/sdk/LocalRecords.h"
#include "platform/sdk/LocalScreens.h"
#include "platform/sdk/Settings.h"
#include "platform/ui/UiLayout.h"

#include <cmath>

namespace hy {

// ---- text forms ----

// The error's own text, as the service reported it; the code is kept apart for callers
// that branch on it.
std::string AdError::text() const {
    return message;
}

std::string AdapterResponseInfo::text() const {
    return "Adapter: " + adapterName + ", Ad source: " + adSourceName;
}

std::string ResponseInfo::text() const {
    std::string s = "Response ID: " + responseId;
    if (loadedAdapter) s += ", " + loadedAdapter->text();
    return s;
}

const char* adapterStateName(AdapterState s) {
    return s == AdapterState::Ready ? "Ready" : "NotReady";
}
const char* applicationStateName(ApplicationState s) {
    return s == ApplicationState::Foreground ? "Foreground" : "Background";
}

const char* adFormatName(AdFormat f) {
    switch (f) {
    case AdFormat::Banner:
        return "banner";
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::AppOpen:
        return "appopen";
    case AdFormat::Rewarded:
        return "rewarded";
    }
    // Reached only by a value outside the enum.
    return "";
}

// Compares with adFormatName itself, so the two directions cannot drift apart. The match is exact:
// "banner" is found, "Banner" is not.
std::optional<AdFormat> adFormatFromName(std::string_view n) {
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::AppOpen, AdFormat::Rewarded})
        if (n == adFormatName(f)) return f;
    return std::nullopt;
}

// ---- the service in use ----

namespace {
AdService* g_service = nullptr;
constexpr const char* kAdPanel = "TestAd";
constexpr const char* kBannerPanel = "TestBanner";
constexpr const char* kInspectorPanel = "AdInspector";
// The banner's strip at the top of the window, reference pixels (the panel's height).
constexpr float kBannerStrip = 100;
} // namespace

AdService& adService() {
    return g_service ? *g_service : localAds();
}
void setAdService(AdService* s) {
    g_service = s;
}

// The service is looked up when the notice runs, so one set after the report but before delivery
// receives the event.
void reportAppState(ApplicationState state) {
    serviceQueue().post([state] { adService().appStateChanged.emit(state); });
}

void InterstitialAd::load(const std::string& unitId, const AdRequest&, LoadCallback done) {
    adService().loadInterstitial(unitId, std::move(done));
}
void AppOpenAd::load(const std::string& unitId, ScreenOrientation o, const AdRequest&, LoadCallback done) {
    adService().loadAppOpen(unitId, o, std::move(done));
}
void RewardedAd::load(const std::string& unitId, const AdRequest&, LoadCallback done) {
    adService().loadRewarded(unitId, std::move(done));
}
std::shared_ptr<BannerView> BannerView::create(const std::string& unitId, AdSize size, AdPosition position) {
    return adService().createBanner(unitId, size, position);
}

// ---- the local ads ----

// What the service knows of one ad; the ad object clears `events` when it goes away.
struct LocalAdService::Slot {
    AdFormat format = AdFormat::Banner;
    std::string unitId;
    // `used` is set by the first attempt to show the ad, whether it succeeds or is refused.
    // `hidden` matters to banners only.
    bool loaded = false, destroyed = false, used = false, hidden = false, rewardGiven = false;
    ResponseInfo info;
    // These two point into the ad object and are null once it is destroyed, so test them before
    // use. `failed` stays null for a banner, which has no such event.
    AdEvents* events = nullptr;
    Event<const AdError&>* failed = nullptr;
    std::function<void(const Reward&)> earned;
    bool alive() const { return events && !destroyed; }
};

namespace {
using Slot = LocalAdService::Slot;

// Whether the ad is alive is tested on delivery, not on posting: an ad destroyed or released in
// between stays silent. The notice holds the slot, not the ad, so it does not prolong the ad's
// life.
void later(const std::shared_ptr<Slot>& s, std::function<void(AdEvents&)> fn) {
    serviceQueue().post([s, fn] {
        if (s->alive()) fn(*s->events);
    });
}

// Ties a full-screen ad to its slot for exactly the object's lifetime. The failure event gets a
// pointer of its own because AdEvents, the type behind `events`, does not contain it.
template <class Base> class LocalFullScreen : public Base {
  public:
    explicit LocalFullScreen(std::shared_ptr<Slot> s) : slot(std::move(s)) {
        slot->events = this;
        slot->failed = &this->fullScreenContentFailed;
    }
    ~LocalFullScreen() override {
        slot->events = nullptr;
        slot->failed = nullptr;
    }
    // An ad can be shown once; after that the game has to load a new one.
    bool canShow() const override { return slot->loaded && !slot->destroyed && !slot->used; }
    void destroy() override { slot->destroyed = true; }
    std::optional<ResponseInfo> responseInfo() const override {
        if (!slot->loaded) return std::nullopt;
        return slot->info;
    }
    std::shared_ptr<Slot> slot;
};

class LocalInterstitial : public LocalFullScreen<InterstitialAd> {
  public:
    using LocalFullScreen::LocalFullScreen;
    void show() override { localAds().adShown(slot); }
};
class LocalAppOpen : public LocalFullScreen<AppOpenAd> {
  public:
    using LocalFullScreen::LocalFullScreen;
    void show() override { localAds().adShown(slot); }
};
class LocalRewarded : public LocalFullScreen<RewardedAd> {
  public:
    using LocalFullScreen::LocalFullScreen;
    void show(std::function<void(const Reward&)> earned) override {
        // Stored before adShown, so the callback is in place when the countdown or reward() looks
        // for it.
        slot->earned = std::move(earned);
        slot->rewardGiven = false;
        localAds().adShown(slot);
    }
};

class LocalBanner : public BannerView {
  public:
    explicit LocalBanner(std::shared_ptr<Slot> s) : slot(std::move(s)) { slot->events = this; }
    ~LocalBanner() override { slot->events = nullptr; }
    void load(const AdRequest&) override;
    // show, hide and destroy only change a flag; bannerChanged then brings the panel into line.
    // Showing a view that has not loaded therefore displays nothing yet, and the panel appears
    // when the load succeeds.
    void show() override {
        slot->hidden = false;
        localAds().bannerChanged();
    }
    void hide() override {
        slot->hidden = true;
        localAds().bannerChanged();
    }
    void destroy() override {
        slot->destroyed = true;
        localAds().bannerChanged();
    }
    std::optional<ResponseInfo> responseInfo() const override {
        if (!slot->loaded) return std::nullopt;
        return slot->info;
    }
    std::shared_ptr<Slot> slot;
};

// The counter is shared by all formats and moves only on a successful load. After a reset the
// first two ads get "local-1" and "local-2".
ResponseInfo newResponse(int& counter) {
    ResponseInfo r;
    r.responseId = "local-" + std::to_string(counter++);
    r.loadedAdapter = AdapterResponseInfo{"LocalAdapter", "local"};
    return r;
}

const char* titleOf(AdFormat f) {
    switch (f) {
    case AdFormat::Interstitial:
        return "TEST AD - interstitial (local service)";
    case AdFormat::AppOpen:
        return "TEST AD - app open (local service)";
    case AdFormat::Rewarded:
        return "TEST AD - rewarded video (local service)";
    default:
        return "TEST BANNER (local service)";
    }
}

// Runs during static initialisation and exists for its side effects: it registers the reset, the
// forwarding of application state and, for a runtime being set up, the tick hook.
const bool installed = [] {
    registerServiceReset([] { localAds().reset(); });
    // The window's focus and the replays' background / foreground lines.
    appState().subscribe([](bool background) {
        reportAppState(background ? ApplicationState::Background : ApplicationState::Foreground);
    });
    registerRuntimeInstaller(kRankAds, [](Runtime& rt) {
        Runtime* r = &rt;
        // The unscaled delta is needed because pauseGame sets the time scale to 0; with scaled
        // time the reward countdown would stand still under the ad.
        rt.addStageHook(Stage::Input, [r] { localAds().tick(r->time().unscaledDelta()); });
    });
    return true;
}();
} // namespace

void LocalBanner::load(const AdRequest&) {
    localAds().bannerLoad(slot);
}

// ---- LocalAdService ----

LocalAdService& localAds() {
    // Built on first use, so it does not depend on the order in which other files' statics are
    // initialised.
    static LocalAdService s;
    return s;
}

void LocalAdService::reset() {
    config_ = Config();
    const Settings& st = settings();
    config_.initOk = st.flag("localServices.ads.initOk", true);
    config_.loadDelay = st.number("localServices.ads.loadDelaySeconds", 0);
    config_.rewardedCountdown = st.number("localServices.ads.rewardedCountdownSeconds", 10);
    config_.closeAfter = st.number("localServices.ads.closeAfterSeconds", 5);
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::AppOpen, AdFormat::Rewarded}) {
        std::string k = std::string("localServices.ads.fill.") + adFormatName(f);
        config_.fill[size_t(f)].ok = st.flag(k + ".ok", true);
        config_.fill[size_t(f)].error = st.text(k + ".error", "");
    }
    shown_ = {};
    loads_ = {};
    failOpen_ = {};
    held_ = {};
    onScreen_.reset();
    lastRewarded_.reset();
    countdown_ = 0;
    inits_ = 0;
    nextResponse_ = 1;
    mainThread_ = pauseFullScreen_ = false;
    paused_.reset();
    appStateChanged.clear();
    reserveTopStrip(0);
    waiting_.clear();
    requests_ = {};
}

void LocalAdService::initialize(std::function<void(std::optional<InitStatus>)> done) {
    ++inits_;
    // The outcome is fixed at the time of the call; a change of configuration before delivery does
    // not affect it.
    bool ok = config_.initOk;
    serviceQueue().post([done, ok] {
        if (!done) return;
        if (!ok) return done(std::nullopt);
        InitStatus st;
        st.adapters.push_back({"local", {AdapterState::Ready, "The local adapter is ready."}});
        done(st);
    });
}

void LocalAdService::openInspector(std::function<void(std::optional<AdError>)> done) {
    localscreen::show(kInspectorPanel, localscreen::Area::Dialog, "Ad inspector (local service)",
                      {{"Close", [] { localscreen::hide(kInspectorPanel); }}});
    localscreen::setDetail(kInspectorPanel, "One adapter: local");
    // The answer does not wait for the panel to be closed.
    serviceQueue().post([done] {
        if (done) done(std::nullopt);
    });
}

// Size and position are ignored, as the local panel has one fixed place. `held_` refers to the
// slot weakly and keeps only the newest banner, so that is the one bannerDisplayed() looks at; the
// caller must keep the returned view alive.
std::shared_ptr<BannerView> LocalAdService::createBanner(const std::string& unitId, AdSize, AdPosition) {
    auto s = std::make_shared<Slot>();
    s->format = AdFormat::Banner;
    s->unitId = unitId;
    auto view = std::make_shared<LocalBanner>(s);
    held_[size_t(AdFormat::Banner)] = s;
    return view;
}

void LocalAdService::bannerLoad(const std::shared_ptr<Slot>& s) {
    if (s->destroyed) return;
    ++loads_[size_t(AdFormat::Banner)];
    Fill fill = config_.fill[size_t(AdFormat::Banner)];
    request(AdFormat::Banner, [this, s, fill] {
        if (!s->alive()) return;
        auto* view = static_cast<BannerView*>(s->events);
        if (!fill.ok) return view->loadFailed.emit(AdError{3, fill.error});
        s->loaded = true;
        s->info = newResponse(nextResponse_);
        bannerChanged();
        view->loaded.emit();
        if (bannerDisplayed()) later(s, [](AdEvents& e) { e.impressionRecorded.emit(); });
    });
}

template <class Ad>
void LocalAdService::loadFullScreen(AdFormat f, const std::string& unitId,
                                    std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)> done) {
    ++loads_[size_t(f)];
    Fill fill = config_.fill[size_t(f)];
    request(f, [this, f, unitId, fill, done] {
        if (!fill.ok) {
            if (done) done(nullptr, AdError{3, fill.error});
            return;
        }
        auto s = std::make_shared<Slot>();
        s->format = f;
        s->unitId = unitId;
        s->loaded = true;
        s->info = newResponse(nextResponse_);
        std::shared_ptr<Ad> ad;
        if constexpr (std::is_same_v<Ad, InterstitialAd>)
            ad = std::make_shared<LocalInterstitial>(s);
        else if constexpr (std::is_same_v<Ad, AppOpenAd>)
            ad = std::make_shared<LocalAppOpen>(s);
        else
            ad = std::make_shared<LocalRewarded>(s);
        held_[size_t(f)] = s;
        if (done) done(ad, std::nullopt);
    });
}

// A request goes out once consent has been asked (until then it waits, in order), marked
// personalised or not as the player chose, and is recorded in ads.jsonl.
void LocalAdService::request(AdFormat f, std::function<void()> answer) {
    if (localConsent().asking()) {
        waiting_.push_back({f, std::move(answer)});
        return;
    }
    bool personalised = localConsent().personalisedAds();
    ++requests_[personalised ? 1 : 0];
    appendRecordLine("ads.jsonl",
                     {{"type", "request"}, {"format", adFormatName(f)}, {"personalised", personalised}});
    serviceQueue().post(std::move(answer), config_.loadDelay);
}

void LocalAdService::loadInterstitial(const std::string& unitId, InterstitialAd::LoadCallback done) {
    loadFullScreen<InterstitialAd>(AdFormat::Interstitial, unitId, std::move(done));
}
void LocalAdService::loadAppOpen(const std::string& unitId, ScreenOrientation, AppOpenAd::LoadCallback done) {
    loadFullScreen<AppOpenAd>(AdFormat::AppOpen, unitId, std::move(done));
}
void LocalAdService::loadRewarded(const std::string& unitId, RewardedAd::LoadCallback done) {
    loadFullScreen<RewardedAd>(AdFormat::Rewarded, unitId, std::move(done));
}

void LocalAdService::adShown(const std::shared_ptr<Slot>& s) {
    size_t i = size_t(s->format);
    auto fail = [&](std::string text) {
        s->used = true;
        serviceQueue().post([s, text] {
            if (s->failed && !s->destroyed) s->failed->emit(AdError{1, text});
        });
    };
    if (failOpen_[i]) {
        std::string text = *failOpen_[i];
        failOpen_[i].reset();
        return fail(text);
    }
    if (!s->loaded || s->destroyed || s->used) return fail("The ad has already been shown or is not ready.");
    if (onScreen_) return fail("Another full screen ad is on screen.");
    s->used = true;
    ++shown_[i];
    onScreen_ = s;
    if (pauseFullScreen_) pauseGame();
    // A rewarded video can be skipped at any time (forfeiting its reward); the close control
    // of every test ad comes once its countdown has run.
    std::vector<localscreen::Choice> choices;
    if (s->format == AdFormat::Rewarded) choices.push_back({"Skip", [this] { close(); }});
    localscreen::show(kAdPanel, localscreen::Area::FullScreen, titleOf(s->format), std::move(choices));
    localscreen::markTestAd(kAdPanel);
    if (s->format == AdFormat::Rewarded) {
        lastRewarded_ = s;
        countdown_ = config_.rewardedCountdown;
    } else {
        countdown_ = config_.closeAfter;
    }
    showCountdown();
    later(s, [](AdEvents& e) {
        e.fullScreenContentOpened.emit();
        e.impressionRecorded.emit();
    });
}

// Waits for the next attempt to show this format; a second call before that replaces the text. An
// ad already on screen is unaffected.
void LocalAdService::failNextOpen(AdFormat f, std::string error) {
    failOpen_[size_t(f)] = std::move(error);
}

void LocalAdService::reward(double amount, const std::string& type) {
    auto s = lastRewarded_;
    if (!s || s->rewardGiven || !s->earned) return;
    s->rewardGiven = true;
    auto earned = s->earned;
    Reward r{amount, type};
    // A notice already on its way still arrives after the ad is gone.
    serviceQueue().post([earned, r] { earned(r); });
    if (onScreen_ == s) offerClose("Reward earned - press Close");
}

void LocalAdService::offerClose(const std::string& detail) {
    localscreen::setChoices(kAdPanel, {{"Close", [this] { close(); }}});
    localscreen::setDetail(kAdPanel, detail);
}

void LocalAdService::showCountdown() {
    if (!onScreen_) return;
    int left = int(std::ceil(std::max(0.0, countdown_ - 1e-9)));
    if (onScreen_->format == AdFormat::Rewarded)
        localscreen::setDetail(kAdPanel, "Reward in " + std::to_string(left) + " s - Skip forfeits it");
    else if (countdown_ > 1e-9)
        localscreen::setDetail(kAdPanel, "Close in " + std::to_string(left) + " s");
    else
        offerClose("Press Close to return to the game");
}

// Closing a rewarded ad early ends its countdown, since tick works only on the ad on screen. The
// game is resumed at once, while the closed event follows as a notice; by then the screen is free
// and a handler may show another ad.
void LocalAdService::close() {
    if (!onScreen_) return;
    auto s = std::move(onScreen_);
    onScreen_.reset();
    localscreen::hide(kAdPanel);
    resumeGame();
    later(s, [](AdEvents& e) { e.fullScreenContentClosed.emit(); });
}

// Reports revenue for the newest ad of the format, shown or not, while its object lives. True
// means the notice was posted; the ad can still go away before delivery. Amounts are in
// millionths: 2500 micros are 0.0025 of the currency unit.
bool LocalAdService::paid(AdFormat f, long long micros, const std::string& currency) {
    auto s = held_[size_t(f)].lock();
    if (!s || !s->alive() || !s->loaded) return false;
    AdValue v{micros, currency};
    later(s, [v](AdEvents& e) { e.paid.emit(v); });
    return true;
}

// The game stands still under the ad; closing it gives back the time scale and volume it
// had, so an ad over a paused game leaves it paused.
void LocalAdService::pauseGame() {
    // A second pause must not overwrite the saved state: it would store the zeros set below, and
    // the game would never get its scale and volume back.
    if (paused_ || !Runtime::exists()) return;
    paused_ = PausedState{time().scale(), listenerVolume()};
    time().setScale(0);
    setListenerVolume(0);
}

void LocalAdService::resumeGame() {
    // Nothing was saved if the pause option was off, so the game's own time scale and volume are
    // left alone.
    if (!paused_) return;
    PausedState p = *paused_;
    // Cleared even when the runtime is gone, so old values cannot be applied to a later one.
    paused_.reset();
    if (!Runtime::exists()) return;
    time().setScale(p.timeScale);
    setListenerVolume(p.listenerVolume);
}

std::optional<AdFormat> LocalAdService::onScreen() const {
    if (onScreen_) return onScreen_->format;
    return std::nullopt;
}

bool LocalAdService::bannerDisplayed() const {
    auto s = held_[size_t(AdFormat::Banner)].lock();
    return s && s->alive() && s->loaded && !s->hidden;
}

void LocalAdService::bannerChanged() {
    bool on = bannerDisplayed();
    // The on-screen layer keeps the banner's strip clear while it shows.
    reserveTopStrip(on ? kBannerStrip : 0);
    if (on == localscreen::shown(kBannerPanel)) return;
    if (on) {
        ++shown_[size_t(AdFormat::Banner)];
        localscreen::show(kBannerPanel, localscreen::Area::TopStrip, titleOf(AdFormat::Banner));
        localscreen::markTestAd(kBannerPanel);
    } else {
        localscreen::hide(kBannerPanel);
    }
}

void LocalAdService::tick(double dt) {
    if (!waiting_.empty() && !localConsent().asking()) {
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto& w : waiting)
            request(w.format, std::move(w.answer));
    }
    if (!onScreen_ || countdown_ <= 1e-9) return;
    if (onScreen_ == lastRewarded_ && onScreen_->rewardGiven) return;
    countdown_ -= dt;
    if (countdown_ <= 1e-9 && onScreen_ == lastRewarded_) {
        reward(1, "Reward");
        return;
    }
    showCountdown();
}

} // namespace hy
