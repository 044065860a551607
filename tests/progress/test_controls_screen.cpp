// The player's own keys: the controls file (kept, refused when broken or foreign, not
// overwritten until saved), laid over a scene that starts after a restart, and the controls
// screen taking a key by pressing it, warning of a clash, resetting and saving.

#include "platform/core/AppState.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Controls.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene_io/ReplayProbe.h"
#include "progress/ControlsScreen.h"
#include "progress/MainUtility.h"
#include "progress/PauseMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace hy;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hy-controls-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "controls.json").string();
        log::clearLines();
        input() = Input();
        controls() = Controls();
    }
    void TearDown() override {
        controls() = Controls();
        fs::remove_all(dir);
    }
    // A scene with two bindings: the probe's key and the pause key.
    void build(Runtime& rt) {
        probe = &rt.scene().createObject("Probe").add<ReplayProbe>();
        probe->watchKey = Key::Space;
        pause = &rt.scene().createObject("Pause").add<PauseMenu>();
        pause->pauseKey = Key::Escape;
        auto& c = rt.scene().createObject("Controls");
        screen = &c.add<ControlsScreen>();
        screen->file = file;
        for (int i = 0; i < 2; ++i)
            screen->rows.push_back(&rt.scene().createObject("Row" + std::to_string(i), &c).add<Text>());
        screen->notice = &rt.scene().createObject("Notice", &c).add<Text>();
    }
    fs::path dir;
    std::string file;
    ReplayProbe* probe = nullptr;
    PauseMenu* pause = nullptr;
    ControlsScreen* screen = nullptr;
};

TEST_F(ControlsTest, BrokenOrForeignFilesGiveOneLineAndTheDefaultsAndAreKept) {
    struct Case {
        const char* content;
        const char* why;
    } cases[] = {
        {"{not json", "not valid JSON"},
        {R"({"width": 1280})", "not a controls file of this game"},
        {R"({"heavyyard": "controls", "version": 2, "keys": {}})", "a controls file of another version"},
        {R"({"heavyyard": "controls", "version": 1, "keys": {"ReplayProbe.watchKey": "Spaaace"}})",
         "\"ReplayProbe.watchKey\": expected a key name"},
    };
    for (auto& c : cases) {
        std::ofstream(file) << c.content;
        log::clearLines();
        Controls ctl;
        EXPECT_FALSE(ctl.load(file)) << c.content;
        EXPECT_TRUE(ctl.choices().empty());
        ASSERT_EQ(log::lines().size(), 1u) << c.content;
        EXPECT_NE(log::lines()[0].text.find(c.why), std::string::npos) << log::lines()[0].text;
        ctl.choose("ReplayProbe.watchKey", Key::B);
        EXPECT_FALSE(ctl.save(file, false)) << "a broken file is not overwritten unasked";
        EXPECT_EQ(readAll(file), c.content);
        EXPECT_TRUE(ctl.save(file)) << "saving by the player replaces it";
        EXPECT_EQ(readAll(file + ".bad"), c.content) << "and keeps the old one aside";
        Controls back;
        EXPECT_TRUE(back.load(file));
        EXPECT_EQ(back.choices().at("ReplayProbe.watchKey"), Key::B);
    }
    Controls none;
    EXPECT_TRUE(none.load((dir / "missing.json").string())) << "no file is no choice, not an error";
}

TEST_F(ControlsTest, TheScreenTakesAKeyWarnsOfAClashResetsAndARestartKeepsTheSavedKey) {
    {
        Runtime rt;
        build(rt);
        rt.frame(1.0 / 60.0);
        screen->Open();
        EXPECT_EQ(screen->rows[0]->text, "watchKey:  Space");
        EXPECT_EQ(screen->rows[1]->text, "pauseKey:  Escape   pad Start")
            << "Start is the pause key on a pad";

        // Escape gives up; the next key pressed is the new one.
        screen->Rebind(0);
        input().keyDown(Key::Escape);
        rt.frame(1.0 / 60.0);
        EXPECT_EQ(probe->watchKey, Key::Space);
        input().keyUp(Key::Escape);
        rt.frame(1.0 / 60.0);
        screen->Rebind(0);
        input().keyDown(Key::B);
        rt.frame(1.0 / 60.0);
        input().keyUp(Key::B);
        EXPECT_EQ(probe->watchKey, Key::B);
        EXPECT_EQ(screen->rows[0]->text, "watchKey:  B");

        // The pause key on B as well: a warning, the choice made all the same.
        screen->Rebind(1);
        input().keyDown(Key::B);
        rt.frame(1.0 / 60.0);
        input().keyUp(Key::B);
        EXPECT_EQ(pause->pauseKey, Key::B);
        EXPECT_EQ(screen->notice->text, "Warning: B also does watchKey; change one of them");

        // Defaults back, then the probe's key chosen again and saved.
        screen->ResetDefaults();
        EXPECT_EQ(probe->watchKey, Key::Space);
        EXPECT_EQ(pause->pauseKey, Key::Escape);
        screen->Rebind(0);
        input().keyDown(Key::G);
        rt.frame(1.0 / 60.0);
        input().keyUp(Key::G);
        screen->Save();
        EXPECT_EQ(screen->notice->text, "Saved");
    }
    // A restart: the file is read and laid over the scene's own keys as it starts.
    controls() = Controls();
    ASSERT_TRUE(controls().load(file));
    enableControls(true);
    Runtime rt;
    build(rt);
    rt.frame(1.0 / 60.0);
    enableControls(false);
    EXPECT_EQ(probe->watchKey, Key::G);
    EXPECT_EQ(pause->pauseKey, Key::Escape);
    // The remapped key is the one the script answers to now.
    log::clearLines();
    input().keyDown(Key::G);
    rt.frame(1.0 / 60.0);
    bool heard = false;
    for (auto& l : log::lines())
        heard = heard || l.text == "Probe: G pressed";
    EXPECT_TRUE(heard);
}

TEST_F(ControlsTest, RowsAndWarningsCallABindingByItsLabelWhenTheScreenHasOne) {
    Runtime rt;
    build(rt);
    // A label for the probe's key only, beside one that merely starts like another id.
    screen->labels = {"ReplayProbe.watchKey=Watch the probe", "PauseMenu.pause=Not this one"};
    rt.frame(1.0 / 60.0);
    screen->Open();
    EXPECT_EQ(screen->rows[0]->text, "Watch the probe:  Space");
    EXPECT_EQ(screen->rows[1]->text, "pauseKey:  Escape   pad Start");
    screen->Rebind(1);
    EXPECT_EQ(screen->notice->text, "Press the new key for pauseKey");
    input().keyDown(Key::Space);
    rt.frame(1.0 / 60.0);
    input().keyUp(Key::Space);
    EXPECT_EQ(screen->notice->text, "Warning: Space also does Watch the probe; change one of them");
}

// While the screen waits for a key, that key reaches no other handler of the scene: not
// the probe's, not the pause menu's, not the menu's developer erase.
TEST_F(ControlsTest, WhileTheScreenWaitsForAKeyNoOtherHandlerActs) {
    Runtime rt;
    build(rt);
    prefs().open(":memory:");
    setDeveloperMode(true);
    rt.scene().createObject("Menu").add<MainUtility>();
    rt.frame(1.0 / 60.0);
    prefs().setInt("Coins", 5000);
    screen->Open();
    auto tap = [&](Key k) {
        input().keyDown(k);
        rt.frame(1.0 / 60.0);
        input().keyUp(k);
        rt.frame(1.0 / 60.0);
    };
    log::clearLines();
    screen->Rebind(1);
    tap(Key::Space);
    EXPECT_EQ(pause->pauseKey, Key::Space);
    for (auto& l : log::lines())
        EXPECT_NE(l.text, "Probe: Space pressed");
    screen->Rebind(0);
    tap(Key::H);
    EXPECT_EQ(probe->watchKey, Key::H);
    EXPECT_EQ(prefs().getInt("Coins"), 5000) << "H chosen as a key erased the progress";
    // Once the key is taken, keys reach the scene again.
    tap(Key::H);
    EXPECT_FALSE(prefs().has("Coins"));
    setDeveloperMode(false);
}

} // namespace
