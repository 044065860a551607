// The ad manager: the single instance, start-up, the four formats, the app-open expiry,
// paid events and the revenue report.

#include "AdsFixture.h"
#include "ads/Admobads.h"

using hy::AdFormat;
using hy::localAds;

namespace {

// Tests of start-up itself use makeManager and step the frames themselves; tests of later
// behaviour begin with startedManager.
class AdManagerTest : public ServicesTest {
  protected:
    // The scene owns the component, so the returned reference is good for as long as the manager's
    // object lives.
    Admobads& makeManager(const char* name = "AdManager") {
        return rt.scene().createObject(name).add<Admobads>();
    }
    // Created, started and every first load answered.
    Admobads& startedManager() {
        Admobads& a = makeManager();
        frames(3); // loads answer in the second frame, the banner's impression in the third
        // Dropping the start-up lines lets a test compare the log exactly with what its own calls
        // caused.
        hy::log::clearLines();
        return a;
    }
    static std::vector<std::string> since(const std::vector<std::string>& all, const std::string& first) {
        auto it = std::find(all.begin(), all.end(), first);
        return {it, all.end()};
    }
};

TEST_F(AdManagerTest, StartUpOrderThenTheInitialisationLines) {
    makeManager();
    frames(1);
    // All four loads are requested in the first frame, before initialisation has answered, which
    // is why isInitialized is still false below.
    EXPECT_EQ(debugLines(), (std::vector<std::string>{"Google Mobile Ads Initializing.",
                                                      "Creating banner view.", "Banner view created.",
                                                      "Loading banner ad.", "Loading interstitial ad.",
                                                      "Loading app open ad.", "Loading rewarded ad."}));
    EXPECT_TRUE(localAds().eventsOnMainThread());
    EXPECT_TRUE(localAds().pauseWhileFullScreen());
    EXPECT_FALSE(Admobads::isInitialized());
    hy::log::clearLines();
    frames(1);
    auto d = debugLines();
    // The size is asserted first because the next lines index into the list. Just these two lines
    // have a fixed place; later ones are looked up anywhere in the log.
    ASSERT_GE(d.size(), 2u);
    EXPECT_EQ(d[0], "Adapter local is Ready");
    EXPECT_EQ(d[1], "Google Mobile Ads initialization complete.");
    EXPECT_TRUE(Admobads::isInitialized());
    // The response numbers follow the order of the requests: the banner asked first and the
    // interstitial second.
    EXPECT_TRUE(
        logged("Banner view loaded an ad with response : Response ID: local-1, Adapter: LocalAdapter, Ad "
               "source: local"));
    EXPECT_TRUE(
        logged("Interstitial ad loaded with response : Response ID: local-2, Adapter: LocalAdapter, Ad "
               "source: local"));
    EXPECT_TRUE(localAds().bannerDisplayed());
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(AdManagerTest, FailedInitialisationKeepsTheLoadsAndStaysUninitialised) {
    // Has to be set before the first frame, in which the manager starts the initialisation.
    localAds().config().initOk = false;
    Admobads& a = makeManager();
    frames(2);
    EXPECT_EQ(errorLines(), std::vector<std::string>{"Google Mobile Ads initialization failed."});
    EXPECT_FALSE(logged("Google Mobile Ads initialization complete."));
    EXPECT_FALSE(Admobads::isInitialized());
    // The loads do not wait for initialisation, so its failure leaves each format with its one
    // request and the full-screen ads still arrive.
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::AppOpen, AdFormat::Rewarded})
        EXPECT_EQ(localAds().loads(f), 1) << hy::adFormatName(f);
    EXPECT_TRUE(a.holdsInterstitial() && a.holdsAppOpen() && a.holdsRewarded());
}

TEST_F(AdManagerTest, OneInstanceAcrossSceneLoads) {
    // Both scenes create a manager of their own, so the second load brings in a duplicate.
    auto build = [](hy::Scene& s) {
        s.createObject("AdManager").add<Admobads>();
        return true;
    };
    rt.registerScene("first", build);
    rt.registerScene("second", build);
    ASSERT_TRUE(rt.loadSceneNow("first"));
    Admobads* first = Admobads::Instance();
    ASSERT_NE(first, nullptr);
    // Two frames get the first manager's loads answered, so there is a held ad that the scene
    // change could lose.
    frames(2);
    ASSERT_TRUE(first->holdsInterstitial());
    // Cleared here so that an initialising line found later could only come from the newcomer.
    hy::log::clearLines();

    ASSERT_TRUE(rt.loadSceneNow("second"));
    frames(2);
    EXPECT_EQ(Admobads::Instance(), first);
    EXPECT_EQ(rt.countLive<Admobads>(), 1);
    // The survivor lives in the persistent scene, which is why loading another scene does not
    // destroy it.
    EXPECT_EQ(&first->object(), rt.persistentScene().find("AdManager"));
    EXPECT_EQ(rt.activeScene()->find("AdManager"), nullptr); // the newcomer removed itself
    EXPECT_TRUE(first->holdsInterstitial());
    // The newcomer started nothing; the first still answers its events.
    EXPECT_FALSE(logged("Google Mobile Ads Initializing."));
    EXPECT_EQ(localAds().loads(AdFormat::Interstitial), 1);
    first->ShowAdInter();
    localAds().close();
    frames(1);
    // Exactly one closing line shows that a single manager is listening; a second listener would
    // have logged it twice.
    EXPECT_EQ(count("Interstitial ad full screen content closed."), 1);
}

TEST_F(AdManagerTest, LoadFailuresLeaveTheSlotEmptyWithTheirLine) {
    struct Case {
        AdFormat format;
        std::string line;
        // Null for the banner, which is judged by whether it is on display.
        bool (Admobads::*holds)() const;
    } cases[] = {
        {AdFormat::Interstitial, "Interstitial ad failed to load an ad with error : No fill.",
         &Admobads::holdsInterstitial},
        {AdFormat::AppOpen, "App open ad failed to load an ad with error : No fill.",
         &Admobads::holdsAppOpen},
        {AdFormat::Rewarded, "Rewarded ad failed to load an ad with error : No fill.",
         &Admobads::holdsRewarded},
        {AdFormat::Banner, "Banner view failed to load an ad with error : No fill.", nullptr},
    };
    for (const Case& c : cases) {
        hy::log::clearLines();
        hy::Runtime run; // a fresh run for each format
        // Just this format is refused. The others must load, since the error log is expected to
        // hold this one line and nothing else.
        localAds().config().fill[size_t(c.format)] = {false, "No fill."};
        Admobads& a = run.scene().createObject("AdManager").add<Admobads>();
        // The fixture's frames() steps its own runtime, so this local one is stepped directly.
        for (int i = 0; i < 3; ++i)
            run.frame(1.0 / 60);
        EXPECT_EQ(errorLines(), std::vector<std::string>{c.line}) << hy::adFormatName(c.format);
        if (c.holds)
            EXPECT_FALSE((a.*c.holds)());
        else
            EXPECT_FALSE(localAds().bannerDisplayed());
        // The same count of 1 in every case also relies on the load counters starting afresh with
        // each runtime.
        EXPECT_EQ(localAds().loads(c.format), 1) << "no retry";
    }
}

// A service whose full-screen loads answer with neither an ad nor an error.
class EmptyAnswers : public hy::LocalAdService {
  public:
    // The answer is posted to the service queue instead of being given inside the load call.
    // Banner loads are not overridden and so add no error line to the test below.
    void loadInterstitial(const std::string&, hy::InterstitialAd::LoadCallback done) override {
        hy::serviceQueue().post([done] { done(nullptr, std::nullopt); });
    }
    void loadAppOpen(const std::string&, hy::ScreenOrientation, hy::AppOpenAd::LoadCallback done) override {
        hy::serviceQueue().post([done] { done(nullptr, std::nullopt); });
    }
    void loadRewarded(const std::string&, hy::RewardedAd::LoadCallback done) override {
        hy::serviceQueue().post([done] { done(nullptr, std::nullopt); });
    }
};

TEST_F(AdManagerTest, AnswerWithNeitherAdNorErrorWritesTheUnexpectedLine) {
    EmptyAnswers svc;
    // Installed before the manager's first frame, so its start-up loads go to this service.
    hy::setAdService(&svc);
    Admobads& a = makeManager();
    frames(2);
    // svc ends with the test body while the runtime lives on in the fixture, so the global pointer
    // is reset first.
    hy::setAdService(nullptr);
    // The comparison is exact, down to the two spaces before "null" in the app open line.
    EXPECT_EQ(errorLines(),
              (std::vector<std::string>{
                  "Unexpected error: Interstitial load event fired with null ad and null error.",
                  "Unexpected error: App open ad load event fired with  null ad and null error.",
                  "Unexpected error: Rewarded load event fired with null ad and null error."}));
    EXPECT_FALSE(a.holdsInterstitial() || a.holdsAppOpen() || a.holdsRewarded());
}

TEST_F(AdManagerTest, InterstitialShowCloseAndReload) {
    Admobads& a = startedManager();
    a.ShowAdInter();
    // The ad is on screen as soon as the call returns; its opened and impression lines are
    // expected after the next frame.
    EXPECT_EQ(localAds().onScreen(), AdFormat::Interstitial);
    EXPECT_EQ(localAds().shown(AdFormat::Interstitial), 1);
    frames(1);
    EXPECT_EQ(debugLines(), (std::vector<std::string>{"Showing interstitial ad.",
                                                      "Interstitial ad full screen content opened.",
                                                      "Interstitial ad recorded an impression."}));
    hy::log::clearLines();
    a.ShowAdInter(); // already used: not showable
    EXPECT_EQ(localAds().shown(AdFormat::Interstitial), 1);
    // Closing gives up the used ad and requests another within one frame. The answer takes a
    // further frame, so the slot counts as filled only after the second step.
    localAds().close();
    frames(1);
    EXPECT_EQ(debugLines(),
              (std::vector<std::string>{"Interstitial ad full screen content closed.",
                                        "Destroying interstitial ad.", "Loading interstitial ad."}));
    // One load from start-up and one from the close; the refused second show added none.
    EXPECT_EQ(localAds().loads(AdFormat::Interstitial), 2);
    frames(1);
    EXPECT_TRUE(a.holdsInterstitial());
}

TEST_F(AdManagerTest, InterstitialNotReadyDoesNothing) {
    // The delay outlasts the frames run here, so the slot is still empty when the show is asked
    // for.
    localAds().config().loadDelay = 10;
    Admobads& a = makeManager();
    frames(2);
    hy::log::clearLines();
    a.ShowAdInter();
    frames(1);
    // No line on any channel, and a load count still at 1: asking too early neither complains nor
    // starts another load.
    EXPECT_TRUE(hy::log::lines().empty());
    EXPECT_EQ(localAds().loads(AdFormat::Interstitial), 1);
    EXPECT_EQ(localAds().shown(AdFormat::Interstitial), 0);
}

TEST_F(AdManagerTest, FailureToOpenReloadsTheFormat) {
    struct Case {
        AdFormat format;
        void (Admobads::*show)();
        std::string line;
    } cases[] = {
        {AdFormat::Interstitial, &Admobads::ShowAdInter,
         "Interstitial ad failed to open full screen content with error : busy"},
        {AdFormat::AppOpen, &Admobads::ShowAdopen,
         "App open ad failed to open full screen content with error : busy"},
        {AdFormat::Rewarded, &Admobads::ShowAdReward,
         "Rewarded ad failed to open full screen content with error : busy"},
    };
    // One manager goes through all three cases, so load counts are compared with the value before
    // each show and only the last error line is read.
    Admobads& a = startedManager();
    for (const Case& c : cases) {
        localAds().failNextOpen(c.format, "busy");
        int loadsBefore = localAds().loads(c.format);
        (a.*c.show)();
        // A single frame covers both the failure event and the new request.
        frames(1);
        EXPECT_EQ(errorLines().back(), c.line);
        EXPECT_EQ(localAds().loads(c.format), loadsBefore + 1);
        // The failed ad must not be left marked as on screen, or it would disturb the next case.
        EXPECT_FALSE(localAds().onScreen());
    }
}

TEST_F(AdManagerTest, BannerHideShowDestroy) {
    Admobads& a = startedManager();
    // Hiding keeps the view, so ShowAd can bring it back without a new load line; destroying gives
    // it up.
    a.HideAd();
    EXPECT_FALSE(localAds().bannerDisplayed());
    a.ShowAd();
    EXPECT_TRUE(localAds().bannerDisplayed());
    a.DestroyAd();
    a.DestroyAd(); // nothing left: no second line
    // With no view left this is ignored, so the expected log ends with the destroying line.
    a.HideAd();
    EXPECT_EQ(debugLines(), (std::vector<std::string>{"Hiding banner view.", "Showing banner view.",
                                                      "Destroying banner view."}));
    EXPECT_FALSE(a.holdsBanner());
    EXPECT_FALSE(localAds().bannerDisplayed());
}

TEST_F(AdManagerTest, ForegroundShowsAFreshAppOpenAdAndReloadsOnlyAfterClose) {
    Admobads& a = startedManager();
    // The state change is reported to the library, not to the manager, so this also checks that
    // the manager is listening.
    hy::reportAppState(hy::ApplicationState::Foreground);
    frames(1);
    EXPECT_EQ(debugLines()[0], "App State changed to : Foreground");
    EXPECT_EQ(debugLines()[1], "Showing app open ad.");
    EXPECT_EQ(localAds().onScreen(), AdFormat::AppOpen);
    // Showing the ad does not request its replacement; the count stays at 1 until the close.
    EXPECT_EQ(localAds().loads(AdFormat::AppOpen), 1);
    localAds().close();
    // The first frame handles the close and sends the request, the second brings the new ad.
    frames(2);
    EXPECT_EQ(localAds().loads(AdFormat::AppOpen), 2);
    EXPECT_TRUE(a.holdsAppOpen());
}

TEST_F(AdManagerTest, BackgroundOnlyLogs) {
    startedManager();
    hy::reportAppState(hy::ApplicationState::Background);
    frames(1);
    // The whole log is this one line, so the held ad was neither shown nor destroyed, and the
    // count below rules out a reload.
    EXPECT_EQ(debugLines(), std::vector<std::string>{"App State changed to : Background"});
    EXPECT_EQ(localAds().loads(AdFormat::AppOpen), 1);
}

TEST_F(AdManagerTest, AppOpenExpiresFourHoursAfterItsLoadOnTheLocalClock) {
    struct Case {
        double after;
        bool shown;
    } cases[] = {{Admobads::TIMEOUT - 1, true}, {Admobads::TIMEOUT + 1, false}};
    for (const Case& c : cases) {
        hy::log::clearLines();
        hy::Runtime run;
        hy::wallClock().simulate();
        Admobads& a = run.scene().createObject("AdManager").add<Admobads>();
        run.frame(1.0 / 60);
        run.frame(1.0 / 60);
        // Read straight after the frame that answers the load, because the lifetime runs from the
        // answer: 4 * 3600 = 14400 seconds later the ad expires.
        double loadedAt = hy::wallClock().now();
        EXPECT_DOUBLE_EQ(a.expireTime(), loadedAt + 4 * 3600.0);
        // The clock jumps without a frame in between, so nothing can react to the expiry before
        // the app returns to the foreground.
        hy::wallClock().advance(c.after);
        hy::log::clearLines();
        hy::reportAppState(hy::ApplicationState::Foreground);
        run.frame(1.0 / 60);
        EXPECT_EQ(logged("Showing app open ad."), c.shown) << c.after;
        EXPECT_EQ(logged("Destroying app open ad."), !c.shown) << c.after;
        // A shown ad is not replaced until it closes, leaving 1 load; an expired one is replaced
        // at once, making 2.
        EXPECT_EQ(localAds().loads(AdFormat::AppOpen), c.shown ? 1 : 2) << c.after;
        EXPECT_EQ(localAds().shown(AdFormat::AppOpen), c.shown ? 1 : 0);
    }
}

TEST_F(AdManagerTest, ForegroundWithNoAppOpenAdStartsALoad) {
    // Refusing the start-up load is what leaves the slot empty; the setting is turned back below
    // so that the next load can succeed.
    localAds().config().fill[size_t(AdFormat::AppOpen)] = {false, "No fill."};
    startedManager();
    localAds().config().fill[size_t(AdFormat::AppOpen)] = {true, ""};
    hy::reportAppState(hy::ApplicationState::Foreground);
    frames(2);
    // There was no ad to give up, which sets this path apart from the one for an expired ad.
    EXPECT_FALSE(logged("Destroying app open ad."));
    EXPECT_EQ(localAds().loads(AdFormat::AppOpen), 2);
    // The ad that arrives is kept for a later return to the foreground, not shown on arrival.
    EXPECT_EQ(localAds().shown(AdFormat::AppOpen), 0);
    // rfind from position 0 tests for a prefix, leaving the response number open.
    EXPECT_EQ(debugLines().back().rfind("App open ad loaded with response : Response ID: local-", 0), 0u);
}

TEST_F(AdManagerTest, PaidEventsAndTheRevenueRecord) {
    struct Case {
        AdFormat format;
        std::string line;
        // A rewarded ad's payment is logged but adds no revenue record.
        bool recorded;
    } cases[] = {
        {AdFormat::Banner, "Banner view paid 2500 USD.", true},
        {AdFormat::Interstitial, "Interstitial ad paid 2500 USD.", true},
        {AdFormat::AppOpen, "App open ad paid 2500 USD.", true},
        {AdFormat::Rewarded, "Rewarded ad paid 2500 USD.", false},
    };
    startedManager();
    for (const Case& c : cases) {
        // Records pile up over the cases, so each case compares with the size it started from.
        size_t before = hy::localAttribution().revenue().size();
        ASSERT_TRUE(localAds().paid(c.format, 2500, "USD"));
        frames(1);
        EXPECT_EQ(debugLines().back(), c.line);
        ASSERT_EQ(hy::localAttribution().revenue().size(), before + (c.recorded ? 1 : 0)) << c.line;
        // Without this the last record would be the previous case's, and the checks below would
        // pass on the wrong one.
        if (!c.recorded) continue;
        const hy::AdRevenueRecord& r = hy::localAttribution().revenue().back();
        EXPECT_EQ(r.source, "admob_sdk");
        // Amounts arrive in millionths: 2500 / 1000000 = 0.0025.
        EXPECT_EQ(r.revenue, 0.0025); // exactly the double nearest 0.0025, not a widened float
        EXPECT_EQ(r.currency, "USD");
        EXPECT_EQ(r.network, "local");
    }
    // The records reach the data folder too.
    std::ifstream in(dir / "attribution.jsonl");
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Each line of the file is a JSON object of its own, so the file is parsed line by line.
        auto j = nlohmann::json::parse(line);
        EXPECT_EQ(j["revenue"].get<double>(), 0.0025);
        ++n;
    }
    // Four payments, of which the rewarded one is not recorded, leave three lines.
    EXPECT_EQ(n, 3);
}

TEST_F(AdManagerTest, LargeAmountsKeepEveryMicro) {
    startedManager();
    ASSERT_TRUE(localAds().paid(AdFormat::Interstitial, 123456789, "EUR"));
    frames(1);
    ASSERT_EQ(hy::localAttribution().revenue().size(), 1u);
    // 123456789 millionths are 123.456789. A float holds only about seven significant digits and
    // would lose the last ones, so the comparison is exact.
    EXPECT_EQ(hy::localAttribution().revenue()[0].revenue, 123.456789);
    EXPECT_EQ(hy::localAttribution().revenue()[0].currency, "EUR");
}

TEST_F(AdManagerTest, InspectorLines) {
    Admobads& a = startedManager();
    a.OpenAdInspector();
    frames(1);
    // The first line marks the request and the second its successful answer; one frame is enough
    // for both.
    EXPECT_EQ(debugLines(),
              (std::vector<std::string>{"Opening ad Inspector.", "Ad Inspector opened successfully."}));
}

} // namespace
