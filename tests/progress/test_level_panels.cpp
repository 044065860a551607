// The level scenes as shipped: a panel opened over the level is on top of everything: each
// of its buttons takes the touch at its own centre, and no other control reaches through
// or over its face.

#include "platform/core/Scene.h"
#include "platform/input/Controls.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene_io/SceneLibrary.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"
#include "progress/ControlsScreen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

bool within(const hy::SceneObject& o, const hy::SceneObject& panel) {
    for (const hy::Transform* t = &o.transform(); t; t = t->parent())
        if (&t->object() == &panel) return true;
    return false;
}

// The shipped scenes, loadable by name, over an empty store.
struct ShippedScenes : ::testing::Test {
    hy::SceneLibrary lib;
    hy::Runtime rt;
    void SetUp() override {
        hy::prefs().open(":memory:");
        lib.addFolder(std::string(HY_SOURCE_DIR) + "/scenes");
        lib.registerWith(rt);
    }
};

TEST_F(ShippedScenes, ThePauseMenuAndItsControlsScreenTakeTheTouchesOnTheirButtons) {
    // The open panel, and the one that opens over it.
    const char* const layers[] = {"Canvas/Pause/Panel", "Canvas/Pause/Panel/Settings",
                                  "Canvas/Pause/Panel/Controls/Panel"};
    for (const char* scene : {"oyun", "oyunmap2", "oyun2", "traktor", "vinc", "dozer", "kepce"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(rt.loadSceneNow(scene));
        rt.frame(1.0 / 60);
        for (const char* path : layers) {
            SCOPED_TRACE(path);
            hy::SceneObject* panel = rt.scene().find(path);
            ASSERT_TRUE(panel);
            panel->setActive(true);
            rt.frame(1.0 / 60);
            hy::UiList list;
            list.update(rt);
            for (float w : {1280.0f, 2400.0f}) { // a wide window moves anchored things apart
                hy::UiCanvas canvas = hy::UiCanvas::forWindow(w, 720);
                int buttons = 0;
                for (const hy::UiElement& e : list.elements()) {
                    if (e.kind != hy::UiKind::Button || !hy::UiList::visible(e) ||
                        !within(e.component->object(), *panel))
                        continue;
                    ++buttons;
                    hy::UiRect r = hy::UiList::rectOf(e, canvas);
                    hy::Vec2 centre{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
                    EXPECT_EQ(list.hit(centre, canvas), e.component) << e.component->object().name();
                }
                EXPECT_GT(buttons, 3);
                // Anywhere on the panel's face, a touch reaches the panel's own buttons or
                // nothing: never a button of something drawn over it or under it.
                hy::Image* back = panel->child("Back") ? panel->child("Back")->get<hy::Image>() : nullptr;
                ASSERT_TRUE(back);
                // A page over the pause panel hides it, not just dims it.
                if (std::string(path) == layers[1]) {
                    EXPECT_EQ(back->color.a, 1) << "the panel under it shows through";
                }
                hy::UiRect face = canvas.rect(back->position, back->size, back->anchor);
                for (int i = 1; i < 24; ++i)
                    for (int j = 1; j < 16; ++j) {
                        hy::Vec2 p{face.x0 + face.width() * float(i) / 24,
                                   face.y0 + face.height() * float(j) / 16};
                        hy::Component* got = list.hit(p, canvas);
                        if (got && !within(got->object(), *panel))
                            ADD_FAILURE() << "at " << p.x << ", " << p.y << ": " << got->object().name();
                    }
            }
        }
    }
}

// Every scene as it opens, in a 16:9, a 4:3 and a 21:9 window: each button the player sees
// lies wholly inside the window and overlaps no other one, so a touch never lands on a
// neighbour and nothing is cut off at an edge.
TEST_F(ShippedScenes, OpeningButtonsFitTheWindowAndNeverOverlap) {
    for (const char* scene :
         {"giris", "Garage", "oyun", "oyunmap2", "oyun2", "traktor", "vinc", "dozer", "kepce"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(rt.loadSceneNow(scene));
        rt.frame(1.0 / 60);
        hy::UiList list;
        list.update(rt);
        for (hy::Vec2 size : {hy::Vec2{1280, 720}, hy::Vec2{1024, 768}, hy::Vec2{2520, 1080}}) {
            hy::UiCanvas canvas = hy::UiCanvas::forWindow(size.x, size.y);
            std::vector<std::pair<hy::UiRect, std::string>> seen;
            for (const hy::UiElement& e : list.elements()) {
                if (e.kind != hy::UiKind::Button || !hy::UiList::visible(e)) continue;
                hy::UiRect r = hy::UiList::rectOf(e, canvas);
                const std::string& name = e.component->object().name();
                EXPECT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= size.x && r.y1 <= size.y)
                    << name << " leaves the " << size.x << "x" << size.y << " window";
                for (const auto& [other, otherName] : seen)
                    EXPECT_FALSE(r.x0 < other.x1 && other.x0 < r.x1 && r.y0 < other.y1 && other.y0 < r.y1)
                        << name << " overlaps " << otherName << " at " << size.x << "x" << size.y;
                seen.emplace_back(r, name);
            }
            EXPECT_FALSE(seen.empty());
        }
    }
}

// The controls screen of every level calls each of the scene's bindings by a name in words,
// and no two by the same name: a raw field name ("KeyAB_Arrow3") tells the player nothing.
TEST_F(ShippedScenes, EveryBindingOnTheControlsScreenHasItsOwnLabel) {
    for (const char* scene : {"oyun", "oyunmap2", "oyun2", "traktor", "vinc", "dozer", "kepce"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(rt.loadSceneNow(scene));
        rt.frame(1.0 / 60);
        hy::SceneObject* holder = rt.scene().find("Canvas/Pause/Panel/Controls");
        ControlsScreen* screen = holder ? holder->get<ControlsScreen>() : nullptr;
        ASSERT_TRUE(screen);
        std::map<std::string, std::string> seen; // label -> binding
        for (const hy::SceneBinding& b : hy::sceneBindings(&rt.scene())) {
            const std::string label = screen->labelOf(b.id, b.field);
            EXPECT_NE(label, b.field) << b.id << " has no label";
            auto [it, fresh] = seen.emplace(label, b.id);
            EXPECT_TRUE(fresh) << b.id << " and " << it->second << " are both \"" << label << "\"";
        }
    }
}

// The pause menu's skip offer skips a level of the scene's own series; the series without a
// skip of their own hide it, or it would move the truck series on and restart their level.
TEST_F(ShippedScenes, ThePauseMenusSkipOfferSkipsTheScenesOwnSeries) {
    const std::pair<const char*, const char*> table[] = {
        {"oyun", "RewardSkiip"}, {"oyunmap2", "RewardSkiip"}, {"oyun2", "RewardSkiip2"}, {"traktor", nullptr},
        {"vinc", nullptr},       {"dozer", nullptr},          {"kepce", nullptr}};
    for (auto [scene, handler] : table) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(rt.loadSceneNow(scene));
        rt.frame(1.0 / 60);
        hy::SceneObject* skip = rt.scene().find("Canvas/Pause/Panel/Offers/Skip");
        ASSERT_TRUE(skip);
        EXPECT_EQ(skip->activeSelf(), handler != nullptr);
        if (!handler) continue;
        hy::Button* button = skip->get<hy::Button>();
        ASSERT_TRUE(button);
        ASSERT_EQ(button->onClick.size(), 1u);
        EXPECT_EQ(button->onClick[0].handler, handler);
    }
}

} // namespace

namespace {
// A locked level's notice on each select screen lies clear of every button there, so it
// neither covers nor takes the touches of Back or a level button while it shows.
TEST_F(ShippedScenes, TheLockedNoticeLeavesEverySelectButtonClear) {
    ASSERT_TRUE(rt.loadSceneNow("giris"));
    rt.frame(1.0 / 60);
    for (const char* screen :
         {"TruckSelect", "ForkliftSelect", "TractorSelect", "CraneSelect", "DozerSelect", "BackhoeSelect"}) {
        SCOPED_TRACE(screen);
        hy::SceneObject* panel = rt.scene().find(std::string("Canvas/") + screen);
        ASSERT_TRUE(panel);
        hy::SceneObject* notice = panel->child("Notice");
        ASSERT_TRUE(notice && notice->get<hy::Image>());
        panel->setActive(true);
        notice->setActive(true);
        rt.frame(1.0 / 60);
        hy::UiList list;
        list.update(rt);
        hy::UiCanvas canvas = hy::UiCanvas::forWindow(1280, 720);
        const hy::Image& n = *notice->get<hy::Image>();
        hy::UiRect face = canvas.rect(n.position, n.size, n.anchor);
        int buttons = 0;
        for (const hy::UiElement& e : list.elements()) {
            if (e.kind != hy::UiKind::Button || !within(e.component->object(), *panel)) continue;
            ++buttons;
            hy::UiRect r = hy::UiList::rectOf(e, canvas);
            EXPECT_FALSE(r.x0 < face.x1 && face.x0 < r.x1 && r.y0 < face.y1 && face.y0 < r.y1)
                << e.component->object().name();
        }
        EXPECT_GT(buttons, 4);
        panel->setActive(false);
    }
}
} // namespace
