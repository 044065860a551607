// Level loaders: which level group each shows when its scene starts, and the way back to
// the menu once a series is done.

#include "progress/Keys.h"
#include "progress/LevelLoader.h"
#include "progress/LevelLoaderDozer.h"
#include "progress/LevelLoaderForklift.h"
#include "progress/LevelLoaderTraktor.h"
#include "progress/LevelLoadervinc.h"
#include "test_menus_fixture.h"

#include <functional>

namespace {

// Runs each level loader for one frame over a row of level groups and checks which group is left
// active. A table pairs every loader with the stored index key it must read, and the tests write
// that key, start the loader and compare active flags. An index past the last group must lead back
// to the menu scene, while a negative index or an empty list must log an error and stay.
struct LoaderCase {
    const char* name;
    keys::IntKey key;
    // Adds the loader to an object and returns its group list by reference, so the caller can fill
    // the list through the table without knowing the loader's type.
    std::function<std::vector<hy::SceneObject*>&(hy::SceneObject&)> add;
};

template <class L> std::vector<hy::SceneObject*>& addLoader(hy::SceneObject& o) {
    return o.add<L>().Levels;
}

// LevelLoader and LevelLoadervinc share one key, while LevelLoaderDozer reads TruckLevelID. The
// order matters too: a test below picks the forklift row by its position, 2.
const LoaderCase kLoaders[] = {
    {"LevelLoader", keys::TruckLevelIDvinc, addLoader<LevelLoader>},
    {"LevelLoaderDozer", keys::TruckLevelID, addLoader<LevelLoaderDozer>},
    {"LevelLoaderForklift", keys::TruckLevelIDforklift, addLoader<LevelLoaderForklift>},
    {"LevelLoaderTraktor", keys::TruckLevelIDTraktor, addLoader<LevelLoaderTraktor>},
    {"LevelLoadervinc", keys::TruckLevelIDvinc, addLoader<LevelLoadervinc>},
};
const keys::IntKey kAllIndexKeys[] = {keys::TruckLevelID, keys::TruckLevelIDforklift,
                                      keys::TruckLevelIDTraktor, keys::TruckLevelIDvinc};

class LoaderTest : public MenusTest {
  protected:
    // Builds a loader over `n` level groups, all left active by the scene, and starts it.
    std::vector<hy::SceneObject*> start(const LoaderCase& c, int n) {
        auto groups = row("Levels", "Level", n);
        // The list has to be filled before the frame runs, because the loader makes its choice in
        // that frame.
        c.add(rt.scene().createObject("Loader")) = groups;
        rt.frame(1.0 / 60);
        return groups;
    }
    // The expected flags for `n` groups with just `shown` active; -1 means that all are hidden.
    // For example, only(4, 2) is false, false, true, false.
    static std::vector<bool> only(int n, int shown) {
        std::vector<bool> v(size_t(n), false);
        if (shown >= 0) v[size_t(shown)] = true;
        return v;
    }
};

TEST_F(LoaderTest, EachLoaderShowsTheGroupItsOwnKeyNames) {
    for (const LoaderCase& c : kLoaders) {
        SCOPED_TRACE(c.name);
        hy::prefs().clear();
        // Every other series holds a different index, so reading a wrong key shows.
        for (const keys::IntKey& k : kAllIndexKeys)
            k.set(1);
        // Written after the loop, since the loop also set this key to 1. A loader reading the
        // right key shows group 3; one reading another key shows group 1.
        c.key.set(3);
        EXPECT_EQ(activeFlags(start(c, 5)), only(5, 3));
    }
}

TEST_F(LoaderTest, MissingKeyShowsLevelZeroAndHidesTheOthers) {
    for (const LoaderCase& c : kLoaders) {
        SCOPED_TRACE(c.name);
        hy::prefs().clear();
        // The groups all start active, so the loader has to hide 1 to 3 as well as keep 0.
        EXPECT_EQ(activeFlags(start(c, 4)), only(4, 0));
    }
}

TEST_F(LoaderTest, ChosenGroupIsShownEvenWhenTheSceneLeftItHidden) {
    keys::TruckLevelID.set(2);
    auto groups = row("Levels", "Level", 4);
    // The loader must switch its chosen group on, not merely switch the others off.
    groups[2]->setActive(false);
    rt.scene().createObject("Loader").add<LevelLoaderDozer>().Levels = groups;
    rt.frame(1.0 / 60);
    EXPECT_EQ(activeFlags(groups), only(4, 2));
}

TEST_F(LoaderTest, IndexPastTheLastGroupGoesBackToTheMenu) {
    // Both names get empty scenes: the menu has to be loadable for the way back, and the yard is
    // where each case starts.
    for (const char* name : {scenes::giris, "yard"})
        rt.registerScene(name, [](hy::Scene&) { return true; });
    for (const LoaderCase& c : kLoaders)
        for (int index : {4, 7}) { // one past the last (a Continue from it), and further
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(index));
            // The previous case ended in the menu, so each one goes back to the yard and empties
            // the log; otherwise the count of one debug line would include earlier cases.
            ASSERT_TRUE(rt.loadSceneNow("yard"));
            hy::prefs().clear();
            hy::log::clearLines();
            c.key.set(index);
            EXPECT_EQ(activeFlags(start(c, 4)), only(4, -1));
            EXPECT_TRUE(lines(hy::LogChannel::Error).empty());
            auto said = lines(hy::LogChannel::Debug);
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0], hy::format("{0}: level index {1} (\"{2}\") is past the last of the 4 levels: "
                                          "back to the menu",
                                          c.name, index, c.key.name));
            // The scene name is checked after one more frame. The group flags are read before it,
            // while the yard that owns the groups is still loaded.
            rt.frame(1.0 / 60);
            EXPECT_EQ(rt.activeSceneName(), scenes::giris);
            EXPECT_EQ(c.key.get(), index); // the stored index stays as the completion screen wrote it
        }
}

TEST_F(LoaderTest, NegativeIndexOrNoGroupsShowsNoneLogsOneErrorAndStays) {
    for (const char* name : {scenes::giris, "yard"})
        rt.registerScene(name, [](hy::Scene&) { return true; });
    // Index 0 with no groups is also not below the group count, yet it must count as an error and
    // not as a finished series.
    for (auto [index, groups] : {std::pair{-1, 10}, std::pair{0, 0}}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(rt.loadSceneNow("yard"));
        hy::prefs().clear();
        hy::log::clearLines();
        keys::TruckLevelIDforklift.set(index);
        EXPECT_EQ(activeFlags(start(kLoaders[2], groups)), only(groups, -1));
        auto errors = lines(hy::LogChannel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("LevelLoaderForklift"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(std::to_string(index)), std::string::npos) << errors[0];
        // Gives a requested scene change the same extra frame as in the test above, so staying in
        // the yard means none was asked for.
        rt.frame(1.0 / 60);
        EXPECT_EQ(rt.activeSceneName(), "yard");
    }
}

} // namespace
