// Level loaders: which level group each shows when its scene starts.

#include "progress/Keys.h"
#include "progress/LevelLoader.h"
#include "progress/LevelLoaderDozer.h"
#include "progress/LevelLoaderForklift.h"
#include "progress/LevelLoaderTraktor.h"
#include "progress/LevelLoadervinc.h"
#include "test_menus_fixture.h"

#include <functional>

namespace {

struct LoaderCase {
    const char* name;
    keys::IntKey key;
    std::function<std::vector<hy::SceneObject*>&(hy::SceneObject&)> add;
};

template <class L> std::vector<hy::SceneObject*>& addLoader(hy::SceneObject& o) {
    return o.add<L>().Levels;
}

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
        c.add(rt.scene().createObject("Loader")) = groups;
        rt.frame(1.0 / 60);
        return groups;
    }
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
        c.key.set(3);
        EXPECT_EQ(activeFlags(start(c, 5)), only(5, 3));
    }
}

TEST_F(LoaderTest, MissingKeyShowsLevelZeroAndHidesTheOthers) {
    for (const LoaderCase& c : kLoaders) {
        SCOPED_TRACE(c.name);
        hy::prefs().clear();
        EXPECT_EQ(activeFlags(start(c, 4)), only(4, 0));
    }
}

TEST_F(LoaderTest, ChosenGroupIsShownEvenWhenTheSceneLeftItHidden) {
    keys::TruckLevelID.set(2);
    auto groups = row("Levels", "Level", 4);
    groups[2]->setActive(false);
    rt.scene().createObject("Loader").add<LevelLoaderDozer>().Levels = groups;
    rt.frame(1.0 / 60);
    EXPECT_EQ(activeFlags(groups), only(4, 2));
}

TEST_F(LoaderTest, IndexOutsideTheGroupsShowsNoneAndLogsOneError) {
    for (int index : {10, -1}) {
        SCOPED_TRACE(index);
        hy::prefs().clear();
        hy::log::clearLines();
        keys::TruckLevelIDforklift.set(index);
        EXPECT_EQ(activeFlags(start(kLoaders[2], 10)), only(10, -1));
        auto errors = lines(hy::LogChannel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("LevelLoaderForklift"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(std::to_string(index)), std::string::npos) << errors[0];
    }
}

} // namespace
