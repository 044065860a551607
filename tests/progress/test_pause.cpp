/*
 * Drives the pause menu in a scene built by hand, through the key and through direct calls, and
 * checks that panel, clock scale and listener volume change together. The fixture wires up the
 * menu's screen, panel and settings page and hides both pages before its first frame. The tests
 * then step frames so that key changes and scene loads can take effect.
 */
#include "Fixture.h"

#include "progress/PauseMenu.h"
#include "progress/Success.h"

namespace {

class PauseTest : public ProgressTest {
  protected:
    void SetUp() override {
        ProgressTest::SetUp();
        open("oyun");
        auto& root = make("Pause");
        menu = &root.add<PauseMenu>();
        menu->screen = &root.add<Success>();
        menu->panel = &make("Panel", &root);
        menu->settings = &make("Settings", menu->panel);
        menu->panel->setActive(false);
        menu->settings->setActive(false);
        frames(1);
    }
    void tap(hy::Key k) {
        // Press and release each get a frame of their own, so a second tap counts as a new press.
        hy::input().keyDown(k);
        frames(1);
        hy::input().keyUp(k);
        frames(1);
    }
    PauseMenu* menu = nullptr;
};

TEST_F(PauseTest, KeyPausesAndResumesLikeTheCompletionScreen) {
    tap(hy::Key::Escape);
    EXPECT_TRUE(menu->panel->activeSelf());
    EXPECT_EQ(rt.time().scale(), 0);
    EXPECT_EQ(hy::listenerVolume(), 0);
    // The key still answers with time stopped.
    tap(hy::Key::Escape);
    EXPECT_FALSE(menu->panel->activeSelf());
    EXPECT_EQ(rt.time().scale(), 1);
    EXPECT_EQ(hy::listenerVolume(), 1);
}

TEST_F(PauseTest, SettingsPageClosesWithThePanel) {
    menu->Pause();
    menu->Settings();
    EXPECT_TRUE(menu->settings->activeSelf());
    menu->Resume();
    menu->Pause();
    EXPECT_FALSE(menu->settings->activeSelf());
}

// Leaving a paused level must not start the next scene frozen.
TEST_F(PauseTest, ExitAndRetryResumeBeforeTheLoad) {
    struct Case {
        void (PauseMenu::*leave)();
        const char* scene;
    };
    for (Case c : {Case{&PauseMenu::Exit, "giris"}, Case{&PauseMenu::Retry, "oyun"}}) {
        open("oyun");
        // Builds a new menu for this case, since the previous one loaded another scene.
        SetUp();
        menu->Pause();
        // Read after SetUp, which itself opens the scene that Retry loads.
        int before = builds[c.scene];
        (menu->*c.leave)();
        frames(1);
        EXPECT_EQ(builds[c.scene], before + 1) << c.scene;
        EXPECT_EQ(rt.time().scale(), 1) << c.scene;
        EXPECT_EQ(hy::listenerVolume(), 1) << c.scene;
    }
}

} // namespace
