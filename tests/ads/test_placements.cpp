// Mediated placements and the consent flow.

#include "AdsFixture.h"
#include "ads/GoogleUmpController.h"
#include "ads/TestAds.h"
#include "ads/failrevard.h"
#include "ads/odulsure.h"
#include "progress/Keys.h"
#include "progress/LevelOutcome.h"
#include "progress/TimeDown.h"

using hy::localFacade;

namespace {

class PlacementTest : public ServicesTest {
  protected:
    // Runs one frame after adding the component, so its start-up work is finished before the test
    // changes availability or asks for an ad.
    template <class P> P& place() {
        P& p = rt.scene().createObject("Screen").add<P>();
        frames(1);
        return p;
    }
};

// With nothing recorded, start-up leaves consent unset and initializes once. A recorded answer,
// whether true or false, ends up as false and costs a second initialization.
TEST_F(PlacementTest, StartUpResetsARecordedConsent) {
    struct Case {
        std::optional<bool> recorded;
        std::optional<bool> after;
        int inits;
    } cases[] = {{std::nullopt, std::nullopt, 1}, {true, false, 2}, {false, false, 2}};
    for (const Case& c : cases) {
        // A new Runtime per case gives fresh facade state: the expected counts are 1, 2, 2 and not
        // a running total.
        hy::Runtime run;
        // Must come after the Runtime is built and before the component's first frame, which is
        // when the recorded answer is looked at.
        localFacade().setRecordedConsent(c.recorded);
        run.scene().createObject("Screen").add<failrevard>();
        run.frame(1.0 / 60);
        EXPECT_EQ(localFacade().recordedConsent(), c.after);
        EXPECT_EQ(localFacade().initializations(), c.inits);
    }
}

TEST_F(PlacementTest, TestAdsShowsTheBannerOnlyWhenAsked) {
    for (bool on : {false, true}) {
        hy::Runtime run;
        auto& t = run.scene().createObject("Screen").add<TestAds>();
        // Set before the first frame, because the banner is decided during start-up.
        t.bannerdurum = on;
        run.frame(1.0 / 60);
        EXPECT_EQ(localFacade().bannerShown(), on);
        // Also called in the pass where no banner was shown, so hiding must tolerate having
        // nothing to hide.
        t.bannergizle();
        EXPECT_FALSE(localFacade().bannerShown());
    }
}

TEST_F(PlacementTest, GrantsOnlyAWatchedVideoAndLogsTheFlagAsReported) {
    auto& t = place<TestAds>();
    auto& btn = rt.scene().createObject("RewardButton").add<hy::Button>();
    t.reward = &btn;
    // A non-zero start shows that the grant adds to the balance: 10 stays 10 after an unfinished
    // video and becomes 10 + 1000 = 1010 after a watched one.
    keys::Coins.set(10);

    t.rewardads_show();
    ASSERT_TRUE(localFacade().complete(false, "local"));
    frames(1);
    // The whole list is compared, so an extra debug line fails too. The second line, with its
    // trailing space, is the same for both outcomes; the flag appears in the first.
    EXPECT_EQ(debugLines(),
              (std::vector<std::string>{"Closed rewarded from: local -> Completed False", "on "}));
    EXPECT_EQ(keys::Coins.get(), 10);
    EXPECT_TRUE(btn.interactable);

    hy::log::clearLines();
    t.rewardads_show();
    ASSERT_TRUE(localFacade().complete(true, "local"));
    frames(1);
    EXPECT_EQ(debugLines(),
              (std::vector<std::string>{"Closed rewarded from: local -> Completed True", "on "}));
    EXPECT_EQ(keys::Coins.get(), 1010);
    // The button is switched off by the grant itself; the unfinished video above left it usable.
    EXPECT_FALSE(btn.interactable);
}

TEST_F(PlacementTest, NothingAvailableDoesNothing) {
    auto& p = place<failrevard>();
    // Availability is withdrawn after start-up, so both calls must check it at the moment they are
    // made.
    localFacade().setRewardedAvailable(false);
    localFacade().setInterstitialAvailable(false);
    p.rewardads_show();
    p.gecisac();
    EXPECT_EQ(localFacade().onScreen(), hy::LocalMediationFacade::OnScreen::None);
    // The counts cannot be negative, so a zero sum means neither kind was shown, not even briefly.
    EXPECT_EQ(localFacade().rewardedShown() + localFacade().interstitialsShown(), 0);
}

// One component serves both passes, which shows that the debug switch is read when the ad closes
// or is shown, not remembered from start-up.
TEST_F(PlacementTest, InterstitialClosedWritesOnlyWithTheDebugSwitch) {
    auto& p = place<odulsure>();
    for (bool dbg : {false, true}) {
        hy::log::clearLines();
        localFacade().setDebug(dbg);
        p.gecisac();
        ASSERT_TRUE(localFacade().closeInterstitial("NetA"));
        frames(1);
        if (!dbg) {
            EXPECT_TRUE(hy::log::lines().empty());
            EXPECT_TRUE(localFacade().screenLines().empty());
        } else {
            const std::string text = "Interstitial closed from: NetA -> Resume Game ";
            EXPECT_EQ(debugLines(), std::vector<std::string>{text});
            // The loop does not clear the screen lines itself; exactly one entry here also fits
            // the first pass having written none.
            EXPECT_EQ(localFacade().screenLines(), std::vector<std::string>{text});
        }
    }
}

TEST_F(PlacementTest, SkipAndTimeGrants) {
    bool reloaded = false;
    rt.registerScene("oyun", [&](hy::Scene& s) {
        reloaded = true;
        s.createObject("Countdown").add<TimeDown>();
        s.createObject("Fail").add<failrevard>();
        hy::registry::addTo(s.createObject("Fail2"), *hy::registry::find("failrevard2"));
        s.createObject("Time").add<odulsure>();
        return true;
    });
    ASSERT_TRUE(rt.loadSceneNow("oyun"));
    frames(1);
    TimeDown::instance->minutes = 3;
    rt.activeScene()->find("Time")->get<odulsure>()->rewardads_show();
    localFacade().complete(true, "local");
    frames(2);
    EXPECT_FLOAT_EQ(TimeDown::instance->minutes, 5);
    // A level its clock lost comes back with the minutes: the failure panel hides.
    auto& failed = rt.activeScene()->createObject("Failed");
    failed.setActive(false);
    TimeDown::instance->failed = &failed;
    TimeDown::instance->minutes = 0;
    TimeDown::instance->seconds = 0.01f;
    frames(2);
    ASSERT_TRUE(outcome::lost());
    ASSERT_TRUE(failed.activeSelf());
    rt.activeScene()->find("Time")->get<odulsure>()->rewardads_show();
    localFacade().complete(true, "local");
    frames(2);
    EXPECT_FALSE(outcome::lost());
    EXPECT_FALSE(failed.activeSelf());
    EXPECT_NEAR(TimeDown::instance->minutes + TimeDown::instance->seconds / 60, 2, 0.05);
    TimeDown::instance->minutes = 5;
    TimeDown::instance->seconds = 59;
    // Not for a level lost another way (collisions): no video, no minutes.
    outcome::markLost();
    const int shown = localFacade().rewardedShown();
    rt.activeScene()->find("Time")->get<odulsure>()->rewardads_show();
    localFacade().complete(true, "local");
    frames(2);
    EXPECT_EQ(localFacade().rewardedShown(), shown);
    EXPECT_FLOAT_EQ(TimeDown::instance->minutes, 5);

    // The failed level is skipped: level 1, the newest open one, opens level 2.
    reloaded = false;
    keys::TruckLevelID.set(1);
    keys::TruckLevelNum.set(2);
    rt.activeScene()->find("Fail")->get<failrevard>()->rewardads_show();
    localFacade().complete(true, "local");
    frames(2);
    EXPECT_TRUE(reloaded);
    EXPECT_EQ(keys::TruckLevelID.get(), 2);
    EXPECT_EQ(keys::TruckLevelNum.get(), 3);
    EXPECT_TRUE(logged("levelsuan3"));

    reloaded = false;
    hy::log::clearLines();
    keys::TruckLevelNumforklift.set(1);
    rt.activeScene()->find("Fail2")->get<failrevard>()->rewardads_show();
    localFacade().complete(true, "local");
    frames(2);
    EXPECT_TRUE(reloaded);
    EXPECT_EQ(keys::TruckLevelIDforklift.get(), 1);
    EXPECT_EQ(keys::TruckLevelNumforklift.get(), 2);
    for (auto& l : debugLines())
        EXPECT_NE(l.rfind("levelsuan", 0), 0u) << l;
}

// ---- consent ----

class ConsentTest : public ServicesTest {
  protected:
    // Four frames are enough for the full chain of update, form load and display to settle before
    // the test looks at it.
    GoogleUmpController& start() {
        auto& c = rt.scene().createObject("Consent").add<GoogleUmpController>();
        frames(4);
        return c;
    }
};

// The two ad options must hold as soon as the component is added, before a frame has run, while
// the consent request is left to the first frame.
TEST_F(ConsentTest, SetsTheAdOptionsWhenCreated) {
    rt.scene().createObject("Consent").add<GoogleUmpController>();
    EXPECT_TRUE(hy::localAds().eventsOnMainThread());
    EXPECT_TRUE(hy::localAds().pauseWhileFullScreen());
    EXPECT_EQ(hy::localConsent().updates(), 0); // the update waits for its first frame
    frames(1);
    // Asserted, not just expected, because the next line dereferences the parameters.
    ASSERT_TRUE(hy::localConsent().lastParameters());
    EXPECT_FALSE(hy::localConsent().lastParameters()->tagForUnderAgeOfConsent);
}

// The update runs once in every case. A form is loaded if one is available and the update
// succeeded, and is shown only if consent is also required; a failed update stops the chain and
// logs one error.
TEST_F(ConsentTest, FourPaths) {
    struct Case {
        const char* name;
        hy::ConsentStatus status;
        bool form;
        std::optional<std::string> updateError;
        int loads, shown;
        std::vector<std::string> errors;
    } cases[] = {
        {"not required", hy::ConsentStatus::NotRequired, true, std::nullopt, 1, 0, {}},
        {"required", hy::ConsentStatus::Required, true, std::nullopt, 1, 1, {}},
        {"no form", hy::ConsentStatus::Required, false, std::nullopt, 0, 0, {}},
        {"update error", hy::ConsentStatus::Required, true, "offline", 0, 0, {"Consent error 1: offline"}},
    };
    for (const Case& c : cases) {
        hy::log::clearLines();
        hy::Runtime run;
        hy::localConsent().setStatus(c.status);
        hy::localConsent().setFormAvailable(c.form);
        hy::localConsent().setUpdateError(c.updateError);
        auto& ctl = run.scene().createObject("Consent").add<GoogleUmpController>();
        for (int i = 0; i < 4; ++i)
            run.frame(1.0 / 60);
        EXPECT_EQ(hy::localConsent().updates(), 1) << c.name;
        EXPECT_EQ(hy::localConsent().loads(), c.loads) << c.name;
        EXPECT_EQ(hy::localConsent().shown(), c.shown) << c.name;
        // Holding a form depends on loading, not on showing: the "not required" case keeps its
        // form although it never displays it.
        EXPECT_EQ(ctl.holdsForm(), c.loads > 0) << c.name;
        EXPECT_EQ(errorLines(), c.errors) << c.name;
        EXPECT_TRUE(debugLines().empty()) << c.name;
    }
}

// Each dismissal loads another form, but the status at that point decides whether it is shown.
// Loads and displays go from 1 and 1 to 2 and 2 while consent is still required, then to 3 and 2
// once it is obtained.
TEST_F(ConsentTest, DismissalLoadsAgainAndShowsWhileStillRequired) {
    hy::localConsent().setStatus(hy::ConsentStatus::Required);
    hy::localConsent().setFormAvailable(true);
    hy::localConsent().setStatusAfterDismiss(std::nullopt); // still required
    start();
    ASSERT_TRUE(hy::localConsent().formOnScreen());
    ASSERT_TRUE(rt.persistentScene().find("LocalServices/ConsentForm/Button0"));
    ASSERT_TRUE(hy::localConsent().dismiss());
    frames(3);
    EXPECT_EQ(hy::localConsent().loads(), 2);
    EXPECT_EQ(hy::localConsent().shown(), 2);

    // Has to be set before the click, since the status changes as part of the dismissal.
    hy::localConsent().setStatusAfterDismiss(hy::ConsentStatus::Obtained);
    // The dialog's own button dismisses it.
    rt.persistentScene().find("LocalServices/ConsentForm/Button0")->get<hy::Button>()->queueClick();
    // One frame more than after the direct dismissal, because the queued click must first be
    // processed.
    frames(4);
    EXPECT_EQ(hy::localConsent().loads(), 3);
    EXPECT_EQ(hy::localConsent().shown(), 2);
    EXPECT_FALSE(hy::localConsent().formOnScreen());
    EXPECT_TRUE(errorLines().empty());
}

} // namespace

namespace {
// The shipped game's consent: asked once, kept in the data folder; until it is given or
// refused no ad request goes out, and then each is marked as the player chose.
TEST_F(ConsentTest, AskedOnceTheChoiceHoldsRequestsAndIsKeptAcrossRuns) {
    struct Case {
        int button; // 0 consents, 1 declines
        bool personalised;
    } cases[] = {{0, true}, {1, false}};
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir);
        hy::settings().set("localServices.consent.status", "askonce");
        {
            hy::Runtime run;
            ASSERT_TRUE(hy::localConsent().asking());
            run.scene().createObject("Consent").add<GoogleUmpController>();
            hy::localAds().loadInterstitial("unit", nullptr);
            for (int i = 0; i < 4; ++i)
                run.frame(1.0 / 60);
            ASSERT_TRUE(hy::localConsent().formOnScreen());
            EXPECT_EQ(hy::localAds().waiting(), 1);
            EXPECT_EQ(hy::localAds().requests(true) + hy::localAds().requests(false), 0);
            run.persistentScene()
                .find("LocalServices/ConsentForm/Button" + std::to_string(c.button))
                ->get<hy::Button>()
                ->queueClick();
            for (int i = 0; i < 4; ++i)
                run.frame(1.0 / 60);
            EXPECT_FALSE(hy::localConsent().formOnScreen());
            EXPECT_EQ(hy::localConsent().shown(), 1) << "obtained: not shown again";
            EXPECT_EQ(hy::localAds().waiting(), 0);
            EXPECT_EQ(hy::localAds().requests(c.personalised), 1);
            EXPECT_EQ(hy::localAds().requests(!c.personalised), 0);
        }
        // A later run reads the choice back: consent obtained, requests go out at once.
        hy::Runtime next;
        EXPECT_EQ(hy::localConsent().status(), hy::ConsentStatus::Obtained);
        EXPECT_EQ(hy::localConsent().keptChoice(), std::optional<bool>(c.personalised));
        EXPECT_FALSE(hy::localConsent().asking());
        std::ifstream in(dir / "ads.jsonl");
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(nlohmann::json::parse(line)["personalised"], c.personalised);
    }
    hy::settings().set("localServices.consent.status", "notrequired");
}
} // namespace
