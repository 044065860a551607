// The reward path: the completion callback one frame after close, the offers' grants,
// and the direct reward operations.

#include "AdsFixture.h"
#include "ads/Admobads.h"
#include "ads/lovinreward.h"
#include "platform/ui/Ui.h"
#include "progress/Keys.h"
#include "progress/LevelOutcome.h"
#include "progress/TimeDown.h"

#include <optional>

using hy::AdFormat;
using hy::localAds;

namespace {

class RewardTest : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // A game scene with an offer screen; the manager comes with it and survives reloads.
        rt.registerScene("oyun", [this](hy::Scene& s) {
            ++builds;
            s.createObject("AdManager").add<Admobads>();
            hy::SceneObject& canvas = s.createObject("Canvas");
            hy::SceneObject& coin = s.createObject("CoinButton", &canvas);
            button = &coin.add<hy::Button>();
            notice = &s.createObject("Notice", &canvas);
            offers = &canvas.add<lovinreward>();
            offers->rreward = button;
            offers->notifwarn = notice;
            countdown = &s.createObject("Countdown").add<TimeDown>();
            return true;
        });
        ASSERT_TRUE(rt.loadSceneNow("oyun"));
        frames(3);
        ads = Admobads::Instance();
        ASSERT_NE(ads, nullptr);
        ASSERT_TRUE(ads->IsRewardVideoAvailable());
        hy::log::clearLines();
    }
    // Shows a video through `show`, optionally earns the reward, closes it, and runs `after` frames.
    void watch(void (lovinreward::*show)(), bool earn, int after = 2) {
        (offers->*show)();
        ASSERT_EQ(localAds().onScreen(), AdFormat::Rewarded);
        frames(1);
        if (earn) localAds().reward(10, "coins");
        localAds().close();
        frames(after);
    }

    Admobads* ads = nullptr;
    lovinreward* offers = nullptr;
    hy::Button* button = nullptr;
    hy::SceneObject* notice = nullptr;
    TimeDown* countdown = nullptr;
    int builds = 0;
};

TEST_F(RewardTest, CompletionComesOneFrameAfterCloseWithTrueOnlyIfTheRewardCameFirst) {
    struct Case {
        const char* name;
        bool rewardBeforeClose, rewardAfterClose;
        bool expected;
    } cases[] = {
        {"watched to the end", true, false, true},
        {"closed early", false, false, false},
        {"reward notice after the close", false, true, false},
    };
    for (const Case& c : cases) {
        frames(2); // a fresh rewarded ad is held
        ASSERT_TRUE(ads->IsRewardVideoAvailable()) << c.name;
        std::vector<bool> calls;
        ads->ShowRewardVideo([&](bool earned) { calls.push_back(earned); });
        EXPECT_FALSE(ads->watched);
        frames(1);
        if (c.rewardBeforeClose) localAds().reward(1, "Reward");
        localAds().close();
        if (c.rewardAfterClose) localAds().reward(1, "Reward");
        frames(1); // the close is delivered: the routine starts and waits a frame
        EXPECT_TRUE(calls.empty()) << c.name;
        frames(1);
        EXPECT_EQ(calls, std::vector<bool>{c.expected}) << c.name;
        EXPECT_FALSE(ads->OnCompleteMethod) << c.name;
        frames(3);
        EXPECT_EQ(calls.size(), 1u) << c.name << ": called at most once";
    }
}

TEST_F(RewardTest, NoVideoReadyMeansNoCallback) {
    localAds().config().fill[size_t(AdFormat::Rewarded)] = {false, "No fill."};
    ads->LoadAdReward();
    frames(1);
    ASSERT_FALSE(ads->IsRewardVideoAvailable());
    hy::log::clearLines();
    bool called = false;
    ads->ShowRewardVideo([&](bool) { called = true; });
    EXPECT_TRUE(hy::log::lines().empty());
    ads->debug = true;
    ads->ShowRewardVideo([&](bool) { called = true; });
    EXPECT_EQ(debugLines(), std::vector<std::string>{"AdManager (Admobads)Rewarded ad cannot be shown."});
    frames(3);
    EXPECT_FALSE(called);
}

TEST_F(RewardTest, CoinOfferWatchedToTheEnd) {
    keys::Coins.set(50);
    watch(&lovinreward::RewardCoin, true);
    EXPECT_EQ(keys::Coins.get(), 1050);
    EXPECT_FALSE(button->interactable);
    // The other offers still work.
    frames(1);
    watch(&lovinreward::RewardSkiip2, true);
    EXPECT_EQ(keys::TruckLevelIDforklift.get(), 1);
}

TEST_F(RewardTest, ClosedEarlyGrantsNothingAndCanBeUsedAgain) {
    countdown->minutes = 1;
    watch(&lovinreward::RewardTime, false);
    EXPECT_FLOAT_EQ(countdown->minutes, 1);
    watch(&lovinreward::RewardCoin, false);
    EXPECT_EQ(keys::Coins.get(), 0);
    EXPECT_TRUE(button->interactable);
    watch(&lovinreward::RewardCoin, true);
    EXPECT_EQ(keys::Coins.get(), 1000);
}

TEST_F(RewardTest, TimeOfferAddsExactlyTwoMinutesAndHidesTheNotice) {
    ASSERT_FALSE(notice->activeSelf()); // hidden before the offer's first frame
    notice->setActive(true);
    countdown->minutes = 0.5f;
    watch(&lovinreward::RewardTime, true, 1);
    EXPECT_FLOAT_EQ(countdown->minutes, 0.5f); // not yet: one frame after the close
    frames(1);
    EXPECT_FLOAT_EQ(countdown->minutes, 2.5f);
    EXPECT_FALSE(notice->activeSelf());
}

// A level its clock lost comes back with the minutes of a video watched to its end (its
// failure panel hides); a level lost another way gets no video, and a level lost while the
// video played gets no minutes from it.
TEST_F(RewardTest, TimeOfferBringsBackOnlyALevelItsClockLost) {
    auto& failed = rt.activeScene()->createObject("Failed");
    failed.setActive(false);
    countdown->failed = &failed;
    countdown->minutes = 0;
    countdown->seconds = 0.01f;
    frames(2);
    ASSERT_TRUE(outcome::lost());
    ASSERT_TRUE(failed.activeSelf());
    offers->RewardTime();
    ASSERT_EQ(localAds().onScreen(), AdFormat::Rewarded);
    localAds().close(); // early: nothing
    frames(2);
    EXPECT_TRUE(outcome::lost());
    EXPECT_FLOAT_EQ(countdown->minutes, 0);
    offers->RewardTime();
    ASSERT_EQ(localAds().onScreen(), AdFormat::Rewarded);
    localAds().reward(10, "coins");
    localAds().close();
    frames(2);
    EXPECT_FALSE(outcome::lost());
    EXPECT_FALSE(failed.activeSelf());
    EXPECT_NEAR(countdown->minutes + countdown->seconds / 60, 2, 0.05);

    ASSERT_TRUE(rt.loadSceneNow("oyun")); // the scene's build points the fixture at its parts
    frames(2);
    countdown->minutes = 1;
    outcome::markLost(); // the fourth collision
    offers->RewardTime();
    EXPECT_EQ(localAds().onScreen(), std::nullopt);

    ASSERT_TRUE(rt.loadSceneNow("oyun"));
    frames(2);
    ASSERT_FALSE(outcome::lost());
    countdown->minutes = 1;
    offers->RewardTime();
    ASSERT_EQ(localAds().onScreen(), AdFormat::Rewarded);
    outcome::markLost();
    frames(1);
    localAds().reward(10, "coins");
    localAds().close();
    frames(2);
    EXPECT_FLOAT_EQ(countdown->minutes, 1);
}

TEST_F(RewardTest, SkipOffersAdvanceTheirSeriesAndRestartTheScene) {
    keys::TruckLevelID.set(3);
    keys::TruckLevelNum.set(4);
    watch(&lovinreward::RewardSkiip, true);
    EXPECT_EQ(keys::TruckLevelID.get(), 4);
    EXPECT_EQ(keys::TruckLevelNum.get(), 5);
    EXPECT_TRUE(logged("levelsuan5"));
    frames(1); // the reload takes effect
    EXPECT_EQ(builds, 2) << "the scene started again";
    EXPECT_EQ(Admobads::Instance(), ads); // the manager survived the reload
    offers = rt.activeScene()->find("Canvas")->get<lovinreward>();
    frames(1);
    hy::log::clearLines();
    keys::TruckLevelNumforklift.set(1); // level 0 open, as after the first run
    watch(&lovinreward::RewardSkiip2, true);
    EXPECT_EQ(keys::TruckLevelIDforklift.get(), 1);
    EXPECT_EQ(keys::TruckLevelNumforklift.get(), 2);
    EXPECT_FALSE(logged("levelsuan5"));
    for (auto& l : debugLines())
        EXPECT_NE(l.rfind("levelsuan", 0), 0u) << l;
}

TEST_F(RewardTest, DirectOperations) {
    // Not ready: only the plain one says so.
    localAds().config().fill[size_t(AdFormat::Rewarded)] = {false, "No fill."};
    ads->LoadAdReward();
    frames(1);
    hy::log::clearLines();
    ads->ShowAdRewardCoin();
    ads->ShowAdRewardSkipLevel();
    ads->ShowAdReward();
    EXPECT_EQ(errorLines(), std::vector<std::string>{"Rewarded ad is not ready yet."});
    EXPECT_TRUE(debugLines().empty());

    // The skip-level operation grants at the reward notice, while the ad is still on screen.
    localAds().config().fill[size_t(AdFormat::Rewarded)] = {true, ""};
    ads->LoadAdReward();
    frames(1);
    keys::TruckLevelNum.set(1);
    hy::log::clearLines();
    ads->ShowAdRewardSkipLevel();
    frames(1);
    localAds().reward(10, "coins");
    frames(1);
    EXPECT_EQ(keys::TruckLevelID.get(), 1);
    EXPECT_EQ(keys::TruckLevelNum.get(), 2);
    EXPECT_EQ(localAds().onScreen(), AdFormat::Rewarded);
    auto d = debugLines();
    EXPECT_EQ(d.front(), "Showing rewarded ad.");
    EXPECT_EQ(d[d.size() - 2], "levelsuan2");
    EXPECT_EQ(d.back(), "Rewarded ad granted a reward: 10 coins");
    EXPECT_FALSE(ads->OnCompleteMethod);
}

TEST_F(RewardTest, OldCallbackOfAVideoThatFailedToOpenRunsWithFalseAtTheNextClose) {
    std::vector<bool> calls;
    localAds().failNextOpen(AdFormat::Rewarded, "busy");
    ads->ShowRewardVideo([&](bool earned) { calls.push_back(earned); });
    frames(2); // failed to open, reloaded
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(ads->IsRewardVideoAvailable());
    ads->ShowAdRewardCoin();
    frames(1);
    localAds().reward(5, "coins");
    localAds().close();
    frames(2);
    EXPECT_EQ(calls, std::vector<bool>{false});
    EXPECT_FALSE(ads->OnCompleteMethod);
    EXPECT_EQ(keys::Coins.get(), 0);
}

TEST_F(RewardTest, TheCountdownEarnsTheRewardAtItsEnd) {
    localAds().config().rewardedCountdown = 1;
    std::optional<bool> result;
    ads->ShowRewardVideo([&](bool earned) { result = earned; });
    frames(30);
    EXPECT_FALSE(ads->watched);
    frames(32);
    EXPECT_TRUE(ads->watched);
    EXPECT_EQ(localAds().onScreen(), AdFormat::Rewarded); // it waits for its close control
    hy::SceneObject* close = rt.persistentScene().find("LocalServices/TestAd/Button0");
    ASSERT_NE(close, nullptr);
    close->get<hy::Button>()->queueClick();
    frames(3);
    EXPECT_EQ(result, std::optional<bool>(true));
}

} // namespace
