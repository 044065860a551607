// The main menu scene as shipped: every series' select screen has its levels, and every lock
// cover lies over its level's button, later in the drawing order, and answers a click.

#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene_io/SceneLibrary.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"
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

// Every select screen shows each level's stars and best time from the slot its series'
// judge records into; a level's stars and time are its own objects.
TEST(GirisScene, EverySeriesScreenShowsEachLevelsRecordsFromItsOwnSlot) {
    hy::prefs().open(":memory:");
    hy::SceneLibrary lib;
    lib.addFolder(std::string(HY_SOURCE_DIR) + "/scenes");
    hy::Runtime rt;
    lib.registerWith(rt);
    ASSERT_TRUE(rt.loadSceneNow("giris"));
    const struct {
        const char* name;
        int levels;
        int recordBase;
        const char* starKey;
    } screens[] = {
        {"TruckSelect", 6, 0, "Star"},      {"ForkliftSelect", 6, 10, "Star"},
        {"TractorSelect", 4, 20, "Star"},   {"CraneSelect", 5, 30, "Star"},
        {"DozerSelect", 4, 0, "Stardozer"}, {"BackhoeSelect", 4, 0, "Starkepce"},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.name);
        const std::string root = std::string("Canvas/") + s.name;
        hy::SceneObject* screen = rt.scene().find(root);
        ASSERT_TRUE(screen);
        const SeriesLevelSelect* select = nullptr;
        for (auto* c : screen->getAll<SeriesLevelSelect>())
            if (!c->bestTime.empty()) select = c;
        ASSERT_TRUE(select) << "no screen component shows records";
        EXPECT_EQ(select->recordBase, s.recordBase);
        EXPECT_EQ(select->starKey, s.starKey);
        ASSERT_EQ(select->bestTime.size(), size_t(s.levels));
        ASSERT_EQ(select->star1Level.size(), size_t(s.levels));
        ASSERT_EQ(select->star2Level.size(), size_t(s.levels));
        ASSERT_EQ(select->star3Level.size(), size_t(s.levels));
        for (int i = 0; i < s.levels; ++i) {
            SCOPED_TRACE(i);
            const std::string level = root + "/Level" + std::to_string(i);
            EXPECT_EQ(&select->bestTime[size_t(i)]->object(), rt.scene().find(level + "/Time"));
            EXPECT_EQ(select->star1Level[size_t(i)], rt.scene().find(level + "/Stars/Star1"));
            EXPECT_EQ(select->star2Level[size_t(i)], rt.scene().find(level + "/Stars/Star2"));
            EXPECT_EQ(select->star3Level[size_t(i)], rt.scene().find(level + "/Stars/Star3"));
        }
    }
}

// A locked level's notice, shown on its screen, covers no button: BACK and every level
// still take the touch at their centres.
TEST(GirisScene, TheLockedLevelNoticeCoversNoButton) {
    hy::prefs().open(":memory:");
    hy::SceneLibrary lib;
    lib.addFolder(std::string(HY_SOURCE_DIR) + "/scenes");
    hy::Runtime rt;
    lib.registerWith(rt);
    ASSERT_TRUE(rt.loadSceneNow("giris"));
    for (const char* name :
         {"TruckSelect", "ForkliftSelect", "TractorSelect", "CraneSelect", "DozerSelect", "BackhoeSelect"}) {
        SCOPED_TRACE(name);
        hy::SceneObject* screen = rt.scene().find(std::string("Canvas/") + name);
        ASSERT_TRUE(screen && screen->child("Notice"));
        rt.scene().find("Canvas/Main")->setActive(false);
        screen->setActive(true);
        screen->child("Notice")->setActive(true);
        rt.frame(1.0 / 60);
        hy::UiList list;
        list.update(rt);
        const hy::UiCanvas canvas = hy::UiCanvas::forWindow(1280, 720);
        const hy::Image* notice = screen->child("Notice")->get<hy::Image>();
        ASSERT_TRUE(notice);
        const hy::UiRect n = canvas.rect(notice->position, notice->size, notice->anchor);
        int buttons = 0;
        for (const hy::UiElement& e : list.elements()) {
            if (e.kind != hy::UiKind::Button || !hy::UiList::visible(e)) continue;
            ++buttons;
            const hy::UiRect r = hy::UiList::rectOf(e, canvas);
            EXPECT_FALSE(r.x0 < n.x1 && n.x0 < r.x1 && r.y0 < n.y1 && n.y0 < r.y1)
                << "the notice covers " << e.component->object().name();
        }
        EXPECT_GT(buttons, 4);
        screen->setActive(false);
        rt.scene().find("Canvas/Main")->setActive(true);
    }
}

} // namespace
