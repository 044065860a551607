// Completion screens: advancing a series, retry, exit, the helper switch, pause and quality.

#include "Fixture.h"
#include "platform/core/Registry.h"
#include "progress/AdHooks.h"
#include "progress/Keys.h"
#include "progress/LevelOutcome.h"
#include "progress/ParkingManager.h"
#include "progress/SelectScreens.h"
#include "progress/Success.h"
#include "progress/SuccessTraktor.h"
#include "progress/successforklift.h"
#include "progress/successvinc.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

class CompletionTest : public ProgressTest {
  protected:
    void TearDown() override { AdHooks::showInterstitial = nullptr; }

    hy::Component& screen(const std::string& type) {
        auto& panel = make("Finish");
        const hy::TypeInfo* t = hy::registry::find(type);
        EXPECT_NE(t, nullptr) << type;
        return *hy::registry::addTo(panel, *t);
    }
    void call(hy::Component& c, const std::string& handler) {
        EXPECT_EQ(hy::callHandler(c, handler, nullptr, hy::activeContext()), "") << handler;
    }
};

struct Advance {
    const char* type;
    const char* handler;
    keys::IntKey id, count;
    bool ad, reload, logs;
    // How the count follows a win of level 3 from the count before.
    int (*countAfter)(int before);
};

// The truck and forklift counts are open levels: level 3 won opens level 4 (count 5).
int opensNext(int before) {
    return before > 3 ? std::max(before, 5) : before;
}
// The tractor and crane counts are levels won: level 3 won makes at least 4.
int countsWins(int before) {
    return std::max(before, 4);
}
int plusOne(int before) {
    return before + 1;
}

// Each advance moves its own series' index on by one. A Continue raises the count only as
// far as the won level opens: winning an old level again (count 7) opens nothing new,
// winning the newest (count 4) opens the next, and after a bay judge has opened it
// (count 5) nothing more. A level past the open ones (count 3: the yard, reached through
// the shop) opens nothing for the truck and forklift. The record handlers still add one.
TEST_F(CompletionTest, EveryAdvanceMovesItsOwnSeriesOnAndNothingElse) {
    const Advance table[] = {
        {"Success", "Continue", keys::TruckLevelID, keys::TruckLevelNum, true, true, true, opensNext},
        {"Success", "contunieoyun2", keys::TruckLevelIDforklift, keys::TruckLevelNumforklift, true, true,
         false, opensNext},
        {"Success", "levelkayit", keys::TruckLevelID, keys::TruckLevelNum, false, false, false, plusOne},
        {"Success", "levelkayit2", keys::TruckLevelIDforklift, keys::TruckLevelNumforklift, false, false,
         false, plusOne},
        {"successforklift", "Continue", keys::TruckLevelIDforklift, keys::TruckLevelNumforklift, false, true,
         false, opensNext},
        {"SuccessTraktor", "Continue", keys::TruckLevelIDTraktor, keys::TruckLevelNumTraktor, false, true,
         false, countsWins},
        {"successvinc", "Continue", keys::TruckLevelIDvinc, keys::TruckLevelNumvinc, false, true, false,
         countsWins},
    };
    const keys::IntKey all[] = {keys::TruckLevelID,         keys::TruckLevelNum,
                                keys::TruckLevelIDforklift, keys::TruckLevelNumforklift,
                                keys::TruckLevelIDTraktor,  keys::TruckLevelNumTraktor,
                                keys::TruckLevelIDvinc,     keys::TruckLevelNumvinc};
    for (const Advance& a : table)
        for (int count : {7, 5, 4, 3}) {
            SCOPED_TRACE(std::string(a.type) + "." + a.handler + " from count " + std::to_string(count));
            hy::prefs().clear();
            hy::log::clearLines();
            builds.clear();
            open("oyun");
            for (auto k : all)
                k.set(k.name == std::string(a.id.name) ? 3
                                                       : (k.name == std::string(a.count.name) ? count : 50));
            // The ad is asked for before any key moves.
            int ads = 0, idAtAd = -1;
            AdHooks::showInterstitial = [&] {
                ++ads;
                idAtAd = a.id.get();
            };
            hy::Component& s = screen(a.type);
            frames(1);
            call(s, a.handler);
            EXPECT_EQ(a.id.get(), 4);
            EXPECT_EQ(a.count.get(), a.countAfter(count));
            for (auto k : all)
                if (k.name != std::string(a.id.name) && k.name != std::string(a.count.name)) {
                    EXPECT_EQ(k.get(), 50) << k.name;
                }
            EXPECT_EQ(ads, a.ad ? 1 : 0);
            if (a.ad) {
                EXPECT_EQ(idAtAd, 3);
            }
            EXPECT_EQ(debugLines("levelsuan" + std::to_string(a.count.get())), a.logs ? 1 : 0);
            int before = builds["oyun"];
            frames(1);
            EXPECT_EQ(builds["oyun"], before + (a.reload ? 1 : 0));
            EXPECT_EQ(rt.activeSceneName(), "oyun");
        }
}

// A skip offer (the pause menu's, the failure panel's, the ad manager's) moves the player
// from level 3 to level 4 and opens level 4 only as winning level 3 would: the newest open
// level (count 4) opens the next, an old level (7) or one whose next level is already open
// (5) opens nothing more, and a level beyond the open ones (3) opens nothing. Whether the
// level was lost first does not matter: skipping a failed level is what the offer is for.
TEST_F(CompletionTest, ASkipOpensTheNextLevelAsAWinWould) {
    struct Skip {
        const char* series;
        void (*grant)();
        keys::IntKey id, count, other;
        bool logs;
    };
    const Skip table[] = {
        {"truck", skipTruckLevel, keys::TruckLevelID, keys::TruckLevelNum, keys::TruckLevelNumforklift, true},
        {"forklift", skipForkliftLevel, keys::TruckLevelIDforklift, keys::TruckLevelNumforklift,
         keys::TruckLevelNum, false},
    };
    for (const Skip& k : table)
        for (int count : {7, 5, 4, 3})
            for (bool lost : {false, true}) {
                SCOPED_TRACE(std::string(k.series) + " from count " + std::to_string(count) +
                             (lost ? ", lost" : ""));
                hy::prefs().clear();
                hy::log::clearLines();
                builds.clear();
                open("oyun");
                k.id.set(3);
                k.count.set(count);
                k.other.set(50);
                if (lost) outcome::markLost();
                const int before = builds["oyun"];
                k.grant();
                EXPECT_EQ(k.id.get(), 4);
                EXPECT_EQ(k.count.get(), opensNext(count));
                EXPECT_EQ(k.other.get(), 50);
                EXPECT_EQ(debugLines("levelsuan" + std::to_string(k.count.get())), k.logs ? 1 : 0);
                frames(1);
                EXPECT_EQ(builds["oyun"], before + 1) << "the scene starts again";
            }
}

TEST_F(CompletionTest, AdvanceGoesOnWithoutAnAdManager) {
    open("oyun");
    keys::TruckLevelNum.set(5);
    auto& s = make("Finish").add<Success>();
    s.Continue();
    EXPECT_EQ(keys::TruckLevelID.get(), 1);
    EXPECT_EQ(debugLines("levelsuan5"), 1);
}

TEST_F(CompletionTest, LevelkayitThenContinueRaisesTheTruckKeysByTwo) {
    open("oyun");
    keys::TruckLevelID.set(1);
    keys::TruckLevelNum.set(2); // level 1 is the newest open one
    auto& s = make("Finish").add<Success>();
    s.levelkayit();
    s.Continue();
    EXPECT_EQ(keys::TruckLevelID.get(), 3);
    EXPECT_EQ(keys::TruckLevelNum.get(), 4);
    EXPECT_EQ(debugLines("levelsuan4"), 1);
}

TEST_F(CompletionTest, RetryReloadsAndOnlyForkliftAndTractorShowLoading) {
    const std::pair<const char*, bool> table[] = {
        {"Success", false}, {"successforklift", true}, {"SuccessTraktor", true}, {"successvinc", false}};
    for (auto [type, shows] : table) {
        SCOPED_TRACE(type);
        builds.clear();
        open("oyun2");
        keys::TruckLevelIDforklift.set(2);
        hy::Component& s = screen(type);
        auto& label = make("Loading").add<hy::Text>();
        label.text = "x";
        ASSERT_EQ(hy::setField(s, "LoadingTXT", "Loading", hy::activeContext()), "");
        call(s, "Retry");
        EXPECT_EQ(label.text, shows ? "Loading..." : "x");
        frames(1);
        EXPECT_EQ(builds["oyun2"], 2);
        EXPECT_EQ(keys::TruckLevelIDforklift.get(), 2);
    }
}

TEST_F(CompletionTest, ExitLoadsTheMainMenuFromEveryScreen) {
    for (const char* type : {"Success", "successforklift", "SuccessTraktor", "successvinc"}) {
        SCOPED_TRACE(type);
        open("vinc");
        call(screen(type), "Exit");
        frames(1);
        EXPECT_EQ(rt.activeSceneName(), "giris");
    }
}

TEST_F(CompletionTest, ScreensFindTheJudgeAtTheEndOfTheirFirstFrameAndToggleItsHelper) {
    open("oyun");
    auto& judgeObj = make("Judge");
    judgeObj.setTag(tags::Manager);
    auto& judge = judgeObj.add<ParkingManager>();
    auto& helper = make("Helper");
    judge.Helper = &helper;
    auto& f = make("F").add<successforklift>();
    auto& tr = make("T").add<SuccessTraktor>();
    auto& v = make("V").add<successvinc>();
    EXPECT_EQ(f.manager, nullptr);
    frames(1);
    EXPECT_EQ(f.manager, &judge);
    EXPECT_EQ(tr.manager, &judge);
    EXPECT_EQ(v.manager, &judge);
    f.ActiveHelper();
    EXPECT_FALSE(helper.activeSelf());
    tr.ActiveHelper();
    EXPECT_TRUE(helper.activeSelf());

    // Success is wired by the scene; its start finds nothing.
    auto& s = make("S").add<Success>();
    frames(1);
    EXPECT_EQ(s.manager, nullptr);
    s.ActiveHelper(); // no judge: nothing
    EXPECT_TRUE(helper.activeSelf());
    s.manager = &judge;
    s.ActiveHelper();
    s.ActiveHelper();
    EXPECT_TRUE(helper.activeSelf());
}

TEST_F(CompletionTest, ToggleIgnoresAJudgeThatWasRemoved) {
    open("oyun");
    auto& judgeObj = make("Judge");
    judgeObj.setTag(tags::Manager);
    auto& judge = judgeObj.add<ParkingManager>();
    auto& helper = make("Helper");
    judge.Helper = &helper;
    auto& s = make("S").add<Success>();
    s.manager = &judge;
    hy::destroy(judge);
    rt.flushDestroyed();
    s.ActiveHelper();
    EXPECT_TRUE(helper.activeSelf());
}

TEST_F(CompletionTest, PauseSurvivesASceneLoadUntilResumed) {
    open("oyun");
    auto& s = make("S").add<Success>();
    s.dur();
    s.Exit();
    frames(1);
    EXPECT_EQ(rt.activeSceneName(), "giris");
    EXPECT_EQ(rt.time().scale(), 0);
    EXPECT_EQ(hy::listenerVolume(), 0);
    auto& s2 = make("S").add<Success>();
    s2.devam();
    EXPECT_EQ(rt.time().scale(), 1);
    EXPECT_EQ(hy::listenerVolume(), 1);
}

TEST_F(CompletionTest, QualityButtons) {
    open("oyun");
    auto& s = make("S").add<Success>();
    s.low();
    EXPECT_EQ(hy::qualityLevel(), 0);
    s.med();
    EXPECT_EQ(hy::qualityLevel(), 1);
    s.high();
    EXPECT_EQ(hy::qualityLevel(), 2);
}

} // namespace
