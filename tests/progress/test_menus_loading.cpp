// The loading-screen scene loader, and the road from the menu into a truck level through it.

#include "platform/ui/LoadingScreen.h"
#include "progress/Keys.h"
#include "progress/LevelLoaderDozer.h"
#include "progress/LevelSelect.h"
#include "progress/MainUtility.h"
#include "test_menus_fixture.h"

namespace {

class LoadingTest : public MenusTest {
  protected:
    void SetUp() override {
        MenusTest::SetUp();
        rt.registerScene(scenes::giris, [](hy::Scene& s) {
            s.createObject("Utility").add<MainUtility>();
            auto& locksRoot = s.createObject("Locks");
            auto& select = s.createObject("Select").add<LevelSelect>();
            for (int i = 0; i < 3; ++i)
                select.Locks.push_back(&s.createObject("Lock" + std::to_string(i), &locksRoot));
            return true;
        });
        rt.registerScene(scenes::oyun, [](hy::Scene& s) {
            auto& levels = s.createObject("Levels");
            auto& loader = s.createObject("Loader").add<LevelLoaderDozer>();
            for (int i = 0; i < 3; ++i)
                loader.Levels.push_back(&s.createObject("Level" + std::to_string(i), &levels));
            return true;
        });
        // What the screen shows each time a frame is drawn.
        rt.addStageHook(hy::Stage::Render, [this] {
            hy::SceneObject* o = rt.persistentScene().find("LoadingScreen");
            auto* ls = o ? o->get<hy::LoadingScreen>() : nullptr;
            drawn.push_back(
                {rt.activeSceneName(), ls && ls->panel->activeInHierarchy(), ls ? ls->bar->fillAmount : -1});
        });
    }
    struct Drawn {
        std::string scene;
        bool panel;
        float bar;
    };
    std::vector<Drawn> drawn;
};

TEST_F(LoadingTest, UnknownSceneLogsOneErrorAndStaysPut) {
    ASSERT_TRUE(rt.loadSceneNow(scenes::giris));
    hy::log::clearLines();
    EXPECT_FALSE(hy::loadSceneWithLoadingScreen("oyun3"));
    frames(120);
    EXPECT_EQ(rt.activeSceneName(), scenes::giris);
    auto errors = lines(hy::LogChannel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("oyun3"), std::string::npos);
    for (const Drawn& d : drawn)
        EXPECT_FALSE(d.panel);
}

TEST_F(LoadingTest, PanelAndBarShowWhileTheLoadRunsThenHide) {
    // Also while the game is paused: the loader counts frames, not game time.
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(rt.loadSceneNow(scenes::giris));
        rt.time().setScale(scale);
        drawn.clear();
        ASSERT_TRUE(hy::loadSceneWithLoadingScreen(scenes::oyun));
        const double startedAt = rt.time().unscaledSinceStart();
        while (rt.activeSceneName() != scenes::oyun && rt.time().unscaledSinceStart() - startedAt < 2)
            rt.frame(1.0 / 60);
        frames(2);
        EXPECT_EQ(rt.activeSceneName(), scenes::oyun);
        EXPECT_LE(rt.time().unscaledSinceStart() - startedAt, 2.0);
        ASSERT_GE(drawn.size(), 2u);
        // Drawn in the menu at least once with the panel up and the bar not yet full.
        EXPECT_EQ(drawn[0].scene, scenes::giris);
        EXPECT_TRUE(drawn[0].panel);
        EXPECT_LT(drawn[0].bar, 1.0f);
        EXPECT_FALSE(drawn.back().panel);
        EXPECT_EQ(drawn.back().scene, scenes::oyun);
        EXPECT_FALSE(hy::LoadingScreen::instance().loading());
        rt.time().setScale(1);
    }
}

TEST_F(LoadingTest, ANewerRequestReplacesOneStillRunning) {
    rt.registerScene("oyun2", [](hy::Scene&) { return true; });
    ASSERT_TRUE(rt.loadSceneNow(scenes::giris));
    hy::loadSceneWithLoadingScreen(scenes::oyun);
    hy::loadSceneWithLoadingScreen(scenes::oyun2);
    frames(4);
    EXPECT_EQ(rt.activeSceneName(), scenes::oyun2);
}

// Menu, select an unlocked level, "oyun" through the loading screen, its loader shows that level.
TEST_F(LoadingTest, TruckRoadFromTheMenuToTheChosenLevel) {
    ASSERT_TRUE(rt.loadSceneNow(scenes::giris));
    rt.frame(1.0 / 60);
    keys::TruckLevelNum.set(2); // as after one won level; the screen reads it on its next start
    rt.requestReload();
    rt.frame(1.0 / 60);
    auto* select = rt.scene().find("Select")->get<LevelSelect>();
    EXPECT_FALSE(rt.scene().find("Locks/Lock1")->activeSelf());
    EXPECT_TRUE(rt.scene().find("Locks/Lock2")->activeSelf());
    select->SelectLevel(2); // locked: refused
    frames(3);
    EXPECT_EQ(rt.activeSceneName(), scenes::giris);
    EXPECT_EQ(keys::TruckLevelID.get(), 0);
    select = rt.scene().find("Select")->get<LevelSelect>();
    select->SelectLevel(1);
    frames(3);
    ASSERT_EQ(rt.activeSceneName(), scenes::oyun);
    EXPECT_EQ(activeFlags({rt.scene().find("Levels/Level0"), rt.scene().find("Levels/Level1"),
                           rt.scene().find("Levels/Level2")}),
              (std::vector<bool>{false, true, false}));
}

} // namespace
