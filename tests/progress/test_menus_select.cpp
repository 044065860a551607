// Level select screens: lock refresh, level acceptance, records of the tractor and crane screens.

#include "platform/ui/LoadingScreen.h"
#include "progress/Keys.h"
#include "progress/LevelSelect.h"
#include "progress/LevelSelectForklift.h"
#include "progress/LevelSelectTraktor.h"
#include "progress/LevelSelectvinc.h"
#include "progress/SelectScreens.h"
#include "progress/check.h"
#include "test_menus_fixture.h"

namespace {

// Checks the level select screens by building them in an empty registered scene and comparing lock
// flags, stored keys, log lines and the active scene. A screen reads its unlocked count from the
// store when it starts and again on check(), hides the locks below it, and judges SelectLevel by
// the count it remembers. Tests therefore set the count keys before building a screen. Truck and
// forklift screens go on to load a scene, while the tractor and crane screens just store the index
// and also show stars and best times.
class SelectTest : public MenusTest {
  protected:
    void SetUp() override {
        MenusTest::SetUp();
        // Empty builders are enough for a load to succeed. They also mean that any object found
        // later was put there by the test.
        for (const char* name : {"menu", scenes::oyun, scenes::oyun2})
            rt.registerScene(name, [](hy::Scene&) { return true; });
        ASSERT_TRUE(rt.loadSceneNow("menu"));
    }
    // The lock list is assigned before the frame because that frame runs the start, which hides
    // locks. The count key must be in the store before this is called.
    template <class S> S& screen(int locks) {
        locks_ = row("Locks", "Lock", locks);
        auto& s = rt.scene().createObject("Select").add<S>();
        s.Locks = locks_;
        rt.frame(1.0 / 60);
        return s;
    }
    // Points into the current scene, so a scene load leaves these pointers stale until screen()
    // fills the list again.
    std::vector<hy::SceneObject*> locks_;
};

// Lock i is hidden exactly when i is below the count; the rest stay as the scene set them.
TEST_F(SelectTest, StartHidesTheLocksBelowTheUnlockedCount) {
    struct Case {
        int count;
        std::vector<bool> shown;
    } cases[] = {
        {0, {true, true, true, true, true}},
        {3, {false, false, false, true, true}},
        {5, {false, false, false, false, false}},
        {12, {false, false, false, false, false}}, // beyond the last lock: all hidden, no fault
        {-2, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // A fresh scene for each row removes the locks hidden by the row before, which a refresh
        // would not bring back.
        rt.loadSceneNow("menu");
        keys::TruckLevelNum.set(c.count);
        screen<LevelSelect>(5);
        EXPECT_EQ(activeFlags(locks_), c.shown);
    }
}

TEST_F(SelectTest, RefreshNeverShowsALockAgain) {
    keys::TruckLevelNum.set(2);
    auto& s = screen<LevelSelect>(4);
    locks_[3]->setActive(false); // hidden by the scene, beyond the count
    // An erase while the screen is open: the count reads 0, yet nothing reappears.
    hy::prefs().clear();
    // A count of 0 hides nothing and shows nothing: locks 0 and 1 stay hidden from the start, lock
    // 2 stays visible.
    s.check();
    EXPECT_EQ(activeFlags(locks_), (std::vector<bool>{false, false, true, false}));
    keys::TruckLevelNum.set(3);
    s.check();
    EXPECT_EQ(activeFlags(locks_), (std::vector<bool>{false, false, false, false}));
}

TEST_F(SelectTest, SelectAcceptsOnlyIndicesBelowTheCountReadAtTheLastRefresh) {
    keys::TruckLevelNum.set(3);
    auto& s = screen<LevelSelect>(5);
    s.SelectLevel(3);
    s.SelectLevel(7);
    EXPECT_FALSE(hy::prefs().has(keys::TruckLevelID.name));
    EXPECT_TRUE(lines(hy::LogChannel::Debug).empty());
    // A count raised behind the screen's back does not count until a refresh.
    keys::TruckLevelNum.set(4);
    s.SelectLevel(3);
    EXPECT_FALSE(hy::prefs().has(keys::TruckLevelID.name));
    s.check();
    s.SelectLevel(3);
    EXPECT_EQ(keys::TruckLevelID.get(), 3);
    EXPECT_EQ(lines(hy::LogChannel::Debug),
              (std::vector<std::string>{"asdasdasdad", "Level select: level 4 chosen; loading \"oyun\""}));
}

TEST_F(SelectTest, AcceptedTruckLevelLoadsOyunBehindTheLoadingScreen) {
    keys::TruckLevelNum.set(3);
    auto& s = screen<LevelSelect>(5);
    s.SelectLevel(2);
    EXPECT_EQ(keys::TruckLevelID.get(), 2);
    // The panel is up before any frame has run, so the player sees it from the moment of the
    // choice.
    EXPECT_TRUE(hy::LoadingScreen::instance().panel->activeSelf());
    frames(3);
    EXPECT_EQ(rt.activeSceneName(), scenes::oyun);
}

TEST_F(SelectTest, ForkliftScreenUsesItsOwnKeysAndScene) {
    // A truck count of 5 would unlock all three locks and accept index 1, so reading the wrong key
    // shows up at once.
    keys::TruckLevelNum.set(5);
    keys::TruckLevelNumforklift.set(1);
    auto& s = screen<LevelSelectForklift>(3);
    EXPECT_EQ(activeFlags(locks_), (std::vector<bool>{false, true, true}));
    s.SelectLevel(1);
    EXPECT_FALSE(hy::prefs().has(keys::TruckLevelIDforklift.name));
    s.SelectLevel(0);
    // Index 0 looks the same as a missing key when read, so the test asks whether the key exists.
    EXPECT_TRUE(hy::prefs().has(keys::TruckLevelIDforklift.name));
    EXPECT_FALSE(hy::prefs().has(keys::TruckLevelID.name));
    frames(3);
    EXPECT_EQ(rt.activeSceneName(), scenes::oyun2);
}

TEST_F(SelectTest, SelectLevelNowStoresTheRememberedIndexAndReloads) {
    keys::TruckLevelNum.set(3);
    // An older 7 in the store makes the write of 0 visible.
    keys::TruckLevelID.set(7);
    auto& s = screen<LevelSelect>(3);
    s.SelectLevelNow(); // nothing accepted yet: index 0
    EXPECT_EQ(keys::TruckLevelID.get(), 0);
    rt.frame(1.0 / 60);
    EXPECT_EQ(rt.activeSceneName(), "menu");
    // The test made this object and the builder does not, so its absence proves that the active
    // scene was loaded anew.
    EXPECT_EQ(rt.scene().find("Select"), nullptr) << "the scene was not reloaded";
}

TEST_F(SelectTest, TractorAndCraneScreensStoreTheirIndexAndLoadNothing) {
    // Fresh install: count 0 refuses every index, 0 included.
    auto& t0 = screen<LevelSelectTraktor>(3);
    t0.SelectLevel(0);
    EXPECT_FALSE(hy::prefs().has(keys::TruckLevelIDTraktor.name));

    keys::TruckLevelNumTraktor.set(2);
    keys::TruckLevelNumvinc.set(3);
    rt.loadSceneNow("menu");
    // The first tractor screen logged its own count on start, and that line must not mix with the
    // two expected below.
    hy::log::clearLines();
    auto& t = screen<LevelSelectTraktor>(3);
    auto tractorLocks = locks_;
    auto& v = rt.scene().createObject("Crane").add<LevelSelectvinc>();
    v.Locks = row("CraneLocks", "Lock", 4);
    rt.frame(1.0 / 60);
    // The order follows the scene: the tractor screen was created first and logs its 2, then the
    // crane screen its 3.
    EXPECT_EQ(lines(hy::LogChannel::Debug), (std::vector<std::string>{"suanki level2", "suanki level3"}));
    EXPECT_EQ(activeFlags(tractorLocks), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(activeFlags(v.Locks), (std::vector<bool>{false, false, false, true}));

    t.SelectLevel(1);
    v.SelectLevel(2);
    EXPECT_EQ(keys::TruckLevelIDTraktor.get(), 1);
    EXPECT_EQ(keys::TruckLevelIDvinc.get(), 2);
    EXPECT_FALSE(hy::prefs().has(keys::TruckLevelID.name));
    // Overwriting the stored 2 forces SelectLevelNow to write it again from the index the screen
    // remembers.
    keys::TruckLevelIDvinc.set(0);
    v.SelectLevelNow();
    EXPECT_EQ(keys::TruckLevelIDvinc.get(), 2);
    frames(3);
    EXPECT_EQ(rt.activeSceneName(), "menu");
    EXPECT_NE(rt.scene().find("Crane"), nullptr) << "the crane screen loaded a scene";
}

TEST(BestTimeText, MinutesAndWholeSecondsTwoDigitsEach) {
    // Seconds are cut, not rounded, so 9.99 gives 09. Minutes are not cut: 2.5 comes out as 02.5.
    // The zero is put in front of values below ten, so 100 stays as it is.
    struct Case {
        float m, s;
        const char* text;
    } cases[] = {
        {5, 7.9f, "05:07"}, {12, 30, "12:30"},      {0, 0, "00:00"},      {9, 9.99f, "09:09"},
        {0, 10, "00:10"},   {100, 59.5f, "100:59"}, {2.5f, 3, "02.5:03"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bestTimeText(c.m, c.s), c.text) << c.m << " " << c.s;
}

// Both records screens read the same keys by list position.
class RecordsTest : public SelectTest {
  protected:
    // No frame runs here, so a test can build several screens and let them start together. The
    // name prefix keeps their rows apart.
    template <class S> S& recordsScreen(const std::string& name) {
        auto& s = rt.scene().createObject(name).add<S>();
        s.star1Level = row(name + "Star1", "S", 5);
        s.star2Level = row(name + "Star2", "S", 5);
        s.star3Level = row(name + "Star3", "S", 5);
        hy::SceneObject& labels = rt.scene().createObject(name + "Times");
        for (int i = 0; i < 5; ++i)
            s.bestTime.push_back(&rt.scene().createObject("T" + std::to_string(i), &labels).add<hy::Text>());
        // The scene left level 4's third star hidden.
        s.star3Level[4]->setActive(false);
        return s;
    }
    template <class S> void expectRecords(const S& s) {
        // Read by column, one level each: 3 stars shows all three, 2 the first two, 1 the first,
        // the missing key none. The value 4 changes nothing, so the last level keeps its hidden
        // third star.
        EXPECT_EQ(activeFlags(s.star1Level), (std::vector<bool>{true, true, true, false, true}));
        EXPECT_EQ(activeFlags(s.star2Level), (std::vector<bool>{true, true, false, false, true}));
        EXPECT_EQ(activeFlags(s.star3Level), (std::vector<bool>{true, false, false, false, false}));
        std::vector<std::string> texts;
        for (auto* label : s.bestTime)
            texts.push_back(label->text);
        EXPECT_EQ(texts, (std::vector<std::string>{"05:07", "12:30", "00:00", "00:00", "00:00"}));
    }
};

TEST_F(RecordsTest, TractorAndCraneScreensShowStarsAndBestTimesByPosition) {
    keys::TruckMinutes.set(0, 5);
    keys::TruckSeconds.set(0, 7.9f);
    keys::TruckMinutes.set(1, 12);
    keys::TruckSeconds.set(1, 30);
    // Level 3's star key is missing; level 4's value 4 leaves its stars as the scene set them.
    const int stored[] = {3, 2, 1, -1, 4};
    // A negative entry stands for a key that is not written at all.
    for (int i = 0; i < 5; ++i)
        if (stored[i] >= 0) keys::Star.set(i, stored[i]);
    auto& t = recordsScreen<LevelSelectTraktor>("Tractor");
    auto& v = recordsScreen<LevelSelectvinc>("Crane");
    // Level 3's stars start shown, so a missing key has to hide them.
    rt.frame(1.0 / 60);
    expectRecords(t);
    expectRecords(v);
}

TEST_F(SelectTest, CheckRefreshesTruckAndForkliftLocksFromTheirOwnCounts) {
    auto& c = rt.scene().createObject("Check").add<check>();
    c.Locks1 = row("L1", "Lock", 3);
    c.Locks2 = row("L2", "Lock", 3);
    keys::TruckLevelNum.set(2);
    keys::TruckLevelNumforklift.set(1);
    // The check functions are called directly, without a frame. After the first one the forklift
    // locks must still be untouched.
    c.checkk1();
    EXPECT_EQ(activeFlags(c.Locks1), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(activeFlags(c.Locks2), (std::vector<bool>{true, true, true}));
    c.checkk2();
    EXPECT_EQ(activeFlags(c.Locks2), (std::vector<bool>{false, true, true}));
    // Both counts now read 0, and as on the select screens hidden locks stay hidden.
    hy::prefs().clear();
    c.checkk1();
    c.checkk2();
    EXPECT_EQ(activeFlags(c.Locks1), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(activeFlags(c.Locks2), (std::vector<bool>{false, true, true}));
}

} // namespace
