// The generic select screen and loader of the series whose keys come from the scene.

#include "platform/ui/LoadingScreen.h"
#include "progress/Keys.h"
#include "progress/SeriesFinish.h"
#include "progress/SeriesLevelLoader.h"
#include "progress/SeriesLevelSelect.h"
#include "progress/TimeDown.h"
#include "test_menus_fixture.h"

namespace {

// Runs the select screen, the finish screen and the loader against hy::prefs() and scenes whose
// builders add nothing, so a load shows only in the active scene's name. The tests create the
// objects in code, fill in their key fields and run a frame before they check or call anything.
class SeriesTest : public MenusTest {
  protected:
    void SetUp() override {
        MenusTest::SetUp();
        for (const char* name : {"menu", "dozer", "oyun", "giris"})
            rt.registerScene(name, [](hy::Scene&) { return true; });
        ASSERT_TRUE(rt.loadSceneNow("menu"));
    }
    // Builds a select screen with its two required keys and one lock object per level. It runs no
    // frame, so a caller can still set fields such as openLevels or starKey before they are
    // applied. An empty scene name gives a screen that stores the index without loading.
    SeriesLevelSelect& screen(int levels, const std::string& scene = "dozer") {
        auto& s = rt.scene().createObject("Select").add<SeriesLevelSelect>();
        s.levelKey = keys::TruckLevelIDdozer.name;
        s.countKey = keys::TruckLevelNumdozer.name;
        s.sceneName = scene;
        s.Locks = locks = row("Locks", "Lock", levels);
        return s;
    }
    // Points into the current scene. Each call of screen() replaces the list, which the loops need
    // because they reload the menu scene on every pass.
    std::vector<hy::SceneObject*> locks;
};

TEST_F(SeriesTest, AcceptsOnlyUnlockedLevelsUnderItsOwnKeys) {
    struct Case {
        // count is the stored number of open levels and id the level asked for. With count 3,
        // locks 0 to 2 are hidden and lock 3 shows, so id 2 passes and id 3 is refused.
        int count, id;
        bool accepted;
        std::vector<bool> locksShown;
    } cases[] = {
        {0, 0, false, {true, true, true, true}}, // a fresh install: even level 0 is locked
        {3, 2, true, {false, false, false, true}},  {3, 3, false, {false, false, false, true}},
        {9, 3, true, {false, false, false, false}}, // a count past the last lock hides them all
        {3, -1, true, {false, false, false, true}}, // signed comparison, as the other screens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.id);
        // Preferences and the active scene outlast a pass. Without the reset, an accepted case
        // would leave its index stored and dozer active, and the refused case after it would fail.
        hy::prefs().clear();
        ASSERT_TRUE(rt.loadSceneNow("menu"));
        keys::TruckLevelNumdozer.set(c.count);
        auto& s = screen(4);
        rt.frame(1.0 / 60);
        EXPECT_EQ(activeFlags(locks), c.locksShown);
        s.SelectLevel(c.id);
        // The preferences were cleared above, so the mere presence of the index key tells whether
        // the level was accepted.
        EXPECT_EQ(hy::prefs().has(keys::TruckLevelIDdozer.name), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(keys::TruckLevelIDdozer.get(), c.id);
        }
        EXPECT_FALSE(hy::prefs().has(keys::TruckLevelID.name)) << "no other series' key is touched";
        // An accepted level has only requested its load here. The frames below let it finish
        // before the scene name is read.
        EXPECT_EQ(hy::LoadingScreen::instance().loading(), c.accepted);
        frames(3);
        EXPECT_EQ(rt.activeSceneName(), c.accepted ? "dozer" : "menu");
    }
}

TEST_F(SeriesTest, OpenLevelsLetAFreshPlayerStartWithoutWritingTheCount) {
    struct Case {
        int count, open, id;
        bool accepted;
        std::vector<bool> locksShown;
    } cases[] = {
        {0, 1, 0, true, {false, true, true}},   // a fresh install: level 0 open
        {0, 1, 1, false, {false, true, true}},  // the next one still locked
        {2, 1, 1, true, {false, false, true}},  // a won count beyond it counts
        {0, 5, 2, true, {false, false, false}}, // more open levels than locks
        {-3, 1, 0, true, {false, true, true}},  // an edited store's count below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.open << " " << c.id);
        hy::prefs().clear();
        ASSERT_TRUE(rt.loadSceneNow("menu"));
        if (c.count) keys::TruckLevelNumdozer.set(c.count);
        auto& s = screen(3, "");
        s.openLevels = c.open;
        rt.frame(1.0 / 60);
        EXPECT_EQ(activeFlags(locks), c.locksShown);
        s.SelectLevel(c.id);
        EXPECT_EQ(hy::prefs().has(keys::TruckLevelIDdozer.name), c.accepted);
        EXPECT_EQ(hy::prefs().has(keys::TruckLevelNumdozer.name), c.count != 0) << "the count is not written";
    }
}

// The completion screen of these series: records under the series' own keys when its panel
// shows, opens the next level at once, and Continue moves the index on.
TEST_F(SeriesTest, FinishRecordsStarsAndBestTimeUnderTheSeriesKeys) {
    struct Case {
        // Records hold the time left, so more is better. 2:10.7 is stored as 2 and 10, with the
        // fraction dropped, while 59 seconds against a stored 2:30 earns one star and changes
        // neither record.
        float minutes, seconds; // left on the countdown at the win
        int storedStars;
        float storedM, storedS;
        int stars;
        float bestM, bestS;
    } cases[] = {
        {2, 10.7f, 0, 0, 0, 3, 2, 10}, // 130 s left: three stars
        {1, 0, 0, 0, 0, 2, 1, 0},      // 60 s: two
        {0, 59, 3, 2, 30, 1, 2, 30},   // a worse run keeps the better record
        {-1, -0.5f, 0, 0, 0, 1, 0, 0}, // a countdown run below zero reads as none left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minutes << ":" << c.seconds);
        hy::prefs().clear();
        ASSERT_TRUE(rt.loadSceneNow("dozer"));
        // Index 2 with a count of 3 is a win on the last open level. The index also ends the
        // record names, hence Stardozer2 below.
        keys::TruckLevelIDdozer.set(2);
        keys::TruckLevelNumdozer.set(3);
        // Older records are written only where a case has them, so the other cases cover a first
        // win with no record at all.
        if (c.storedStars) hy::prefs().setInt("Stardozer2", c.storedStars);
        if (c.storedM || c.storedS) {
            hy::prefs().setFloat("TruckMinutesdozer2", c.storedM);
            hy::prefs().setFloat("TruckSecondsdozer2", c.storedS);
        }
        // Nothing below hands this clock to the finish screen, so it has to be in the scene before
        // the panel shows.
        auto& clock = rt.scene().createObject("Clock").add<TimeDown>();
        rt.frame(1.0 / 60);
        clock.setEnabled(false); // stopped, as the level reward leaves it
        // Set after the frame and with the clock disabled, so that no tick changes the values
        // before they are read.
        clock.minutes = c.minutes;
        clock.seconds = c.seconds;
        hy::SceneObject& panel = rt.scene().createObject("Finish");
        // Hidden until every field is filled in. Showing it then stands for the win, and the next
        // frame does the recording.
        panel.setActive(false);
        auto& f = panel.add<SeriesFinish>();
        f.levelKey = keys::TruckLevelIDdozer.name;
        f.countKey = keys::TruckLevelNumdozer.name;
        f.starKey = "Stardozer";
        f.minutesKey = "TruckMinutesdozer";
        f.secondsKey = "TruckSecondsdozer";
        f.star1 = &rt.scene().createObject("One");
        f.star2 = &rt.scene().createObject("Two");
        f.star3 = &rt.scene().createObject("Three");
        panel.setActive(true);
        rt.frame(1.0 / 60);
        EXPECT_EQ(f.stars(), c.stars);
        // One object stands for the whole result, so at three stars the first one must be off. The
        // select screen's star rows add up instead.
        EXPECT_EQ(f.star1->activeSelf(), c.stars == 1);
        EXPECT_EQ(f.star3->activeSelf(), c.stars == 3);
        EXPECT_EQ(hy::prefs().getInt("Stardozer2"), std::max(c.stars, c.storedStars));
        EXPECT_EQ(hy::prefs().getFloat("TruckMinutesdozer2"), c.bestM);
        EXPECT_EQ(hy::prefs().getFloat("TruckSecondsdozer2"), c.bestS);
        EXPECT_EQ(keys::TruckLevelNumdozer.get(), 4) << "the next level opens with the win";
        EXPECT_FALSE(hy::prefs().has("Star2")) << "the truck series' records stay as they are";
        // The count already went from 3 to 4 with the win. Continue moves the index from 2 to 3
        // and must not raise the count a second time.
        f.Continue();
        frames(2);
        EXPECT_EQ(keys::TruckLevelIDdozer.get(), 3);
        EXPECT_EQ(keys::TruckLevelNumdozer.get(), 4);
        EXPECT_EQ(rt.activeSceneName(), "dozer");
    }
}

TEST_F(SeriesTest, FinishNeverLowersTheUnlockedCountAndRefusesWithoutKeys) {
    keys::TruckLevelIDdozer.set(0);
    keys::TruckLevelNumdozer.set(4); // a replayed first level
    hy::SceneObject& panel = rt.scene().createObject("Finish");
    auto& f = panel.add<SeriesFinish>();
    f.levelKey = keys::TruckLevelIDdozer.name;
    f.countKey = keys::TruckLevelNumdozer.name;
    f.starKey = "Stardozer";
    f.minutesKey = "TruckMinutesdozer";
    f.secondsKey = "TruckSecondsdozer";
    hy::SceneObject& other = rt.scene().createObject("Other");
    other.add<SeriesFinish>().levelKey = keys::TruckLevelIDkepce.name; // the rest left empty
    // Both panels have been active since they were created, so this one frame records for the
    // first and refuses the second, which lacks four of its keys.
    rt.frame(1.0 / 60);
    EXPECT_EQ(keys::TruckLevelNumdozer.get(), 4);
    // This test adds no countdown, yet the win is still recorded, with one star.
    EXPECT_EQ(hy::prefs().getInt("Stardozer0"), 1);
    EXPECT_FALSE(hy::prefs().has(keys::TruckLevelNumkepce.name));
    EXPECT_EQ(lines(hy::LogChannel::Error),
              (std::vector<std::string>{"SeriesFinish on Other: every key field must be set"}));
}

TEST_F(SeriesTest, WithoutASceneNameOnlyTheIndexIsStored) {
    keys::TruckLevelNumdozer.set(2);
    auto& s = screen(2, "");
    rt.frame(1.0 / 60);
    s.SelectLevel(1);
    EXPECT_EQ(keys::TruckLevelIDdozer.get(), 1);
    // Three frames are enough for a load in the tests above, so still being on menu afterwards
    // shows that none was started.
    frames(3);
    EXPECT_EQ(rt.activeSceneName(), "menu");
}

TEST_F(SeriesTest, SelectLevelNowStoresTheLastAcceptedIndexAndLoads) {
    keys::TruckLevelNumdozer.set(3);
    // This stored index must not be taken for a choice made on the new screen: SelectLevelNow
    // overwrites the 2 with 0.
    keys::TruckLevelIDdozer.set(2);
    auto& s = screen(3);
    rt.frame(1.0 / 60);
    s.SelectLevelNow(); // nothing accepted yet: index 0
    EXPECT_EQ(keys::TruckLevelIDdozer.get(), 0);
    frames(3);
    EXPECT_EQ(rt.activeSceneName(), "dozer");
}

TEST_F(SeriesTest, ShowsRecordsFromItsOwnPrefixes) {
    auto& s = screen(3);
    s.starKey = "Stardozer";
    s.minutesKey = "TruckMinutesdozer";
    s.secondsKey = "TruckSecondsdozer";
    s.star1Level = row("S1", "S", 3);
    s.star2Level = row("S2", "S", 3);
    s.star3Level = row("S3", "S", 3);
    hy::SceneObject& times = rt.scene().createObject("Times");
    for (int i = 0; i < 3; ++i)
        s.bestTime.push_back(&rt.scene().createObject("T" + std::to_string(i), &times).add<hy::Text>());
    // A record's name is the prefix followed by the level index, so these three belong to level 0.
    hy::prefs().setInt("Stardozer0", 2);
    hy::prefs().setFloat("TruckMinutesdozer0", 1);
    hy::prefs().setFloat("TruckSecondsdozer0", 4.5f);
    keys::Star.set(1, 3); // the truck series' records are not this screen's
    keys::TruckMinutes.set(1, 7);
    rt.frame(1.0 / 60);
    // Each row holds one star position and each column a level. Two stars at level 0 light the
    // first two rows there, and level 1 stays dark although the truck series has three stars in
    // that slot.
    EXPECT_EQ(activeFlags(s.star1Level), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(activeFlags(s.star2Level), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(activeFlags(s.star3Level), (std::vector<bool>{false, false, false}));
    // 1 minute and 4.5 seconds reads 01:04, since the fraction is dropped. A level without a time
    // reads 00:00 and not blank.
    EXPECT_EQ(s.bestTime[0]->text, "01:04");
    EXPECT_EQ(s.bestTime[1]->text, "00:00");
}

// A series whose count starts at 0 opens its first level from the scene: level i is open
// while i < count + openAhead, and the locks list starts at level 1's cover.
TEST_F(SeriesTest, OpenAheadLetsAFreshPlayerStartAndEachContinueOpensOneMore) {
    struct Case {
        // With count 3, level 3 passes because 3 < 3 + 1, and its cover is locks[2]. With count 1,
        // level 1 is open and only locks[0] is hidden.
        int count, id;
        bool accepted;
        std::vector<bool> locksShown;
    } cases[] = {
        {0, 0, true, {true, true, true}},    {0, 1, false, {true, true, true}},
        {1, 1, true, {false, true, true}},   {1, 2, false, {false, true, true}},
        {3, 3, true, {false, false, false}}, {5, 3, true, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.id);
        hy::prefs().clear();
        ASSERT_TRUE(rt.loadSceneNow("menu"));
        if (c.count) keys::TruckLevelNumdozer.set(c.count);
        auto& s = screen(3, "");
        s.openAhead = 1;
        rt.frame(1.0 / 60);
        EXPECT_EQ(activeFlags(locks), c.locksShown);
        s.SelectLevel(c.id);
        EXPECT_EQ(hy::prefs().has(keys::TruckLevelIDdozer.name), c.accepted);
        // For count 0 nothing was written, so a missing count has to read as 0 here.
        EXPECT_EQ(keys::TruckLevelNumdozer.get(), c.count) << "the count is only read";
    }
}

TEST_F(SeriesTest, RecordBaseShowsTheSeriesOwnSlotsOfTheSharedKeys) {
    auto& s = screen(2);
    // Level i reads slot 20 + i of the shared keys, as no prefixes are set. Level 1 therefore
    // shows slot 21, with one star and 02:09, and level 0 shows nothing because slot 20 is empty.
    s.recordBase = 20;
    s.star1Level = row("S1", "S", 2);
    s.star2Level = row("S2", "S", 2);
    s.star3Level = row("S3", "S", 2);
    hy::SceneObject& times = rt.scene().createObject("Times");
    for (int i = 0; i < 2; ++i)
        s.bestTime.push_back(&rt.scene().createObject("T" + std::to_string(i), &times).add<hy::Text>());
    keys::Star.set(0, 3); // truck level 0's record
    keys::TruckMinutes.set(0, 4);
    keys::Star.set(21, 1); // the series' level 1
    keys::TruckMinutes.set(21, 2);
    keys::TruckSeconds.set(21, 9.5f);
    rt.frame(1.0 / 60);
    EXPECT_EQ(activeFlags(s.star1Level), (std::vector<bool>{false, true}));
    EXPECT_EQ(activeFlags(s.star3Level), (std::vector<bool>{false, false}));
    EXPECT_EQ(s.bestTime[0]->text, "00:00");
    EXPECT_EQ(s.bestTime[1]->text, "02:09");
}

TEST_F(SeriesTest, AScreenWithoutItsKeysRefusesEverythingAndSaysSo) {
    keys::TruckLevelNumdozer.set(3);
    auto& s = screen(3);
    // One missing key disables the whole screen. levelKey is still set and the stored count would
    // open all three levels, yet every lock shows and neither call stores an index.
    s.countKey = "";
    rt.frame(1.0 / 60);
    s.SelectLevel(0);
    s.SelectLevelNow();
    EXPECT_EQ(activeFlags(locks), (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(hy::prefs().has(keys::TruckLevelIDdozer.name));
    EXPECT_FALSE(hy::prefs().has(""));
    // Comparing the full list also shows that the error is logged once and not again for each
    // refused call.
    EXPECT_EQ(lines(hy::LogChannel::Error),
              (std::vector<std::string>{"SeriesLevelSelect on Select: levelKey and countKey must be set"}));
}

TEST_F(SeriesTest, LoaderShowsTheGroupItsKeyNames) {
    struct Case {
        std::string key;
        // -1 leaves the key unwritten. The other values are group indexes, and 3 is one past the
        // last of the three groups.
        int stored;
        std::vector<bool> shown;
        size_t errors;
        std::string sceneAfter;
    } cases[] = {
        {"TruckLevelIDkepce", -1, {true, false, false}, 0, "menu"}, // a missing key shows level 0
        {"TruckLevelIDkepce", 2, {false, false, true}, 0, "menu"},
        {"TruckLevelIDkepce", 3, {false, false, false}, 0, "giris"}, // a Continue from the last level
        {"", 1, {false, false, false}, 1, "menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        hy::prefs().clear();
        // The error count below is for this pass alone, so earlier lines have to go.
        hy::log::clearLines();
        ASSERT_TRUE(rt.loadSceneNow("menu"));
        if (c.stored >= 0) keys::TruckLevelIDkepce.set(c.stored);
        // No case expects group 1 to show, so reading this key by mistake would be noticed.
        keys::TruckLevelIDdozer.set(1); // another series' index is not read
        auto groups = row("Levels", "Level", 3);
        groups[1]->setActive(false);
        auto& l = rt.scene().createObject("Loader").add<SeriesLevelLoader>();
        l.Levels = groups;
        l.levelKey = c.key;
        rt.frame(1.0 / 60);
        EXPECT_EQ(activeFlags(groups), c.shown);
        EXPECT_EQ(lines(hy::LogChannel::Error).size(), c.errors);
        // A scene change asked for in the first frame is complete after this one. The groups are
        // checked before it because their pointers belong to the scene that may be left.
        rt.frame(1.0 / 60);
        EXPECT_EQ(rt.activeSceneName(), c.sceneAfter);
    }
}

} // namespace
