// The main menu scene as shipped: every series' select screen has its levels, and every lock
// cover lies over its level's button, later in the drawing order, and answers a click.

#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene_io/SceneLibrary.h"
#include "platform/ui/Ui.h"
#include "progress/LevelSelect.h"
#include "progress/LevelSelectForklift.h"
#include "progress/LevelSelectTraktor.h"
#include "progress/LevelSelectvinc.h"
#include "progress/SeriesLevelSelect.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

struct Screen {
    const char* name;
    const char* card; // its card on the main panel, which says how many levels it holds
    int levels;
    int open; // levels open before any win: they have no lock, and Locks starts at the next
    std::vector<hy::SceneObject*> (*locks)(hy::SceneObject&);
};

template <class S> std::vector<hy::SceneObject*> locksOf(hy::SceneObject& o) {
    auto* s = o.get<S>();
    return s ? s->Locks : std::vector<hy::SceneObject*>{};
}

size_t placeAmongSiblings(hy::SceneObject& o) {
    hy::Transform* parent = o.transform().parent();
    for (size_t i = 0; i < parent->childCount(); ++i)
        if (&parent->child(i)->object() == &o) return i;
    return SIZE_MAX;
}

TEST(GirisScene, EverySeriesScreenCoversEachLockedLevelWithAClickableLock) {
    hy::prefs().open(":memory:");
    hy::SceneLibrary lib;
    lib.addFolder(std::string(HY_SOURCE_DIR) + "/scenes");
    hy::Runtime rt;
    lib.registerWith(rt);
    ASSERT_TRUE(rt.loadSceneNow("giris"));
    const Screen screens[] = {
        {"TruckSelect", "Play", 6, 0, locksOf<LevelSelect>},
        {"ForkliftSelect", "Forklift", 6, 0, locksOf<LevelSelectForklift>},
        {"TractorSelect", "Tractor", 4, 1, locksOf<LevelSelectTraktor>},
        {"CraneSelect", "Crane", 5, 1, locksOf<LevelSelectvinc>},
        {"DozerSelect", "Dozer", 4, 0, locksOf<SeriesLevelSelect>},
        {"BackhoeSelect", "Backhoe", 4, 0, locksOf<SeriesLevelSelect>},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        hy::SceneObject* screen = rt.scene().find(std::string("Canvas/") + s.name);
        ASSERT_TRUE(screen);
        std::vector<hy::SceneObject*> locks = s.locks(*screen);
        ASSERT_EQ(locks.size(), size_t(s.levels - s.open));
        EXPECT_FALSE(screen->child("Level" + std::to_string(s.levels))) << "no level beyond the count";
        hy::SceneObject* count = rt.scene().find(std::string("Canvas/Main/") + s.card + "/Count");
        ASSERT_TRUE(count && count->get<hy::Text>());
        EXPECT_EQ(count->get<hy::Text>()->text, std::to_string(s.levels) + " levels");
        for (int i = 0; i < s.levels; ++i) {
            SCOPED_TRACE(i);
            hy::SceneObject* level = screen->child("Level" + std::to_string(i));
            ASSERT_TRUE(level);
            const hy::Button* button = level->get<hy::Button>();
            ASSERT_TRUE(button);
            // The level's own button asks its screen for exactly its index.
            ASSERT_FALSE(button->onClick.empty());
            for (const auto& b : button->onClick) {
                EXPECT_EQ(b.handler, "SelectLevel");
                EXPECT_EQ(b.arg->get<int>(), i);
            }
            if (i < s.open) {
                EXPECT_FALSE(screen->child("Lock" + std::to_string(i))) << "an open level has no cover";
                continue;
            }
            ASSERT_EQ(locks[size_t(i - s.open)], screen->child("Lock" + std::to_string(i)));
            hy::SceneObject& lock = *locks[size_t(i - s.open)];
            const hy::Image* cover = lock.get<hy::Image>();
            const hy::Button* catcher = lock.get<hy::Button>();
            ASSERT_TRUE(cover && catcher);
            // Later in scene order is drawn later, over the level's button.
            EXPECT_GT(placeAmongSiblings(lock), placeAmongSiblings(*level));
            EXPECT_EQ(cover->position, button->position);
            EXPECT_GE(cover->size.x, button->size.x);
            EXPECT_GE(cover->size.y, button->size.y);
            EXPECT_EQ(catcher->position, button->position);
            ASSERT_EQ(catcher->onClick.size(), 1u);
            EXPECT_EQ(catcher->onClick[0].component, "MenuNotice");
            EXPECT_EQ(catcher->onClick[0].handler, "Show");
            EXPECT_FALSE(catcher->onClick[0].arg->get<std::string>().empty());
        }
    }
}

} // namespace
