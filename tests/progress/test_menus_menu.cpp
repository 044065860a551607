// Main menu scripts: first-run values, menu keys, the information switch, scene loads, store links.

#include "platform/core/AppState.h"
#include "platform/sdk/Settings.h"
#include "platform/ui/LoadingScreen.h"
#include "progress/Keys.h"
#include "progress/MainMenu.h"
#include "progress/MainUtility.h"
#include "progress/MenuNotice.h"
#include "progress/bl_LoadingScreenExample.h"
#include "progress/delete.h"
#include "progress/giris.h"
#include "progress/kapatyeni.h"
#include "progress/sistem.h"
#include "test_menus_fixture.h"

namespace {

// Drives the menu scripts in a live runtime and checks what they leave in the key store, the
// scene, the log and the list of opened links. A test adds a script to an object of the current
// scene, sets its fields, then calls a handler or sends a key press. Handlers take effect at once,
// but a requested scene change waits for the next frame, which also ends the objects of the old
// scene. The information switch tests step game time to moments around its refresh at five
// seconds, and the notice test steps frames with game time stopped.
class MenuTest : public MenusTest {
  protected:
    // A MainUtility whose fields are set before its "when created" call.
    MainUtility& utility(int startingScore = 1400) {
        hy::SceneObject& o = rt.scene().createObject("Utility");
        // A component added to an inactive object gets its "when created" call on activation. The
        // score must therefore be set between the two setActive calls, or first run would store
        // the default one.
        o.setActive(false);
        auto& u = o.add<MainUtility>();
        u.startingScore = startingScore;
        o.setActive(true);
        return u;
    }
};

TEST_F(MenuTest, FirstRunWritesItsValuesOnAFreshStore) {
    utility(1400);
    EXPECT_EQ(keys::FirstRun.get(), 3);
    EXPECT_EQ(keys::TruckLevelNum.get(), 1);
    EXPECT_EQ(keys::TruckLevelNumforklift.get(), 1);
    // First run leaves the tractor and crane counts out of the store, so presence is checked here,
    // not a value.
    EXPECT_FALSE(hy::prefs().has(keys::TruckLevelNumTraktor.name));
    EXPECT_FALSE(hy::prefs().has(keys::TruckLevelNumvinc.name));
    EXPECT_EQ(keys::Coins.get(), 1400);
    EXPECT_EQ(keys::LevelXP.get(), 1);
    // A missing key can read as 0, so the value check on the next line could not tell a stored 0
    // from nothing. The presence check settles it.
    EXPECT_TRUE(hy::prefs().has("TruckColor0"));
    EXPECT_EQ(keys::TruckColor.get(0), 0);
    EXPECT_EQ(keys::TruckColor.get(1), 1);
    for (const keys::IntKey& k : {keys::CarLevelNum, keys::BusLevelNum})
        EXPECT_EQ(k.get(), 1) << k.name;
    for (const keys::IntKey& k : {keys::AmbientSound, keys::Sea, keys::Car0, keys::Bus0, keys::Truck0})
        EXPECT_EQ(k.get(), 3) << k.name;
    // The samples cover each of the five part names and both ends of the leading number, 0 and 9.
    for (const char* key : {"0Ring0", "0Exhaust0", "4Guard0", "7Horn0", "9Roof0", "9Ring0"})
        EXPECT_EQ(hy::prefs().getInt(key), 3) << key;
    // 14 named keys and 10 x 5 part keys, nothing else.
    EXPECT_EQ(hy::prefs().size(), 14u + 50u);
}

TEST_F(MenuTest, FirstRunRunsOnceAndAgainAfterAnErase) {
    utility(900);
    keys::Coins.set(25);
    keys::TruckLevelNum.set(6);
    // A second utility finds the store already filled, so its 900 must not replace the 25 coins,
    // nor its 1 the six levels.
    utility(900);
    EXPECT_EQ(keys::Coins.get(), 25);
    EXPECT_EQ(keys::TruckLevelNum.get(), 6);
    // The erase script clears everything when its scene starts.
    // Through the registry, by the name scenes use for it.
    const hy::TypeInfo* type = hy::registry::find("delete");
    // The pointer is dereferenced on the next line, so a failed lookup has to end the test here.
    ASSERT_NE(type, nullptr);
    ASSERT_NE(hy::registry::addTo(rt.scene().createObject("Eraser"), *type), nullptr);
    // The erase happens on the script's start, which comes with a frame and not with the adding.
    rt.frame(1.0 / 60);
    EXPECT_EQ(hy::prefs().size(), 0u);
    EXPECT_EQ(keys::Coins.get(), 0);
    utility(900);
    EXPECT_EQ(keys::Coins.get(), 900);
    EXPECT_EQ(keys::TruckLevelNum.get(), 1);
}

TEST_F(MenuTest, KeysToggleTheExitQuestionAddCoinsAndEraseInDeveloperMode) {
    hy::setDeveloperMode(true);
    auto& u = utility();
    u.exitMenu = &rt.scene().createObject("ExitMenu");
    u.exitMenu->setActive(false);
    rt.frame(1.0 / 60);
    tap(hy::Key::Escape);
    EXPECT_TRUE(u.exitMenu->activeSelf());
    tap(hy::Key::Escape);
    EXPECT_FALSE(u.exitMenu->activeSelf());

    // E held over several frames counts one press.
    hy::input().keyDown(hy::Key::E);
    frames(5);
    hy::input().keyUp(hy::Key::E);
    rt.frame(1.0 / 60);
    EXPECT_EQ(keys::Coins.get(), 1400 + 14000);
    tap(hy::Key::E);
    EXPECT_EQ(keys::Coins.get(), 1400 + 28000);

    hy::log::clearLines();
    tap(hy::Key::H);
    EXPECT_EQ(hy::prefs().size(), 0u);
    EXPECT_EQ(lines(hy::LogChannel::Debug),
              (std::vector<std::string>{"Developer key H: all saved progress deleted"}));
    hy::setDeveloperMode(false);
}

// A player's game (no --developer): H and E do nothing, so one key press loses nothing.
TEST_F(MenuTest, WithoutDeveloperModeHAndEDoNothing) {
    hy::setDeveloperMode(false);
    utility();
    rt.frame(1.0 / 60);
    const size_t keys = hy::prefs().size();
    tap(hy::Key::H);
    tap(hy::Key::E);
    EXPECT_EQ(hy::prefs().size(), keys);
    EXPECT_EQ(keys::Coins.get(), 1400);
}

TEST_F(MenuTest, GenericObjectHandlers) {
    auto& u = utility();
    auto& o = rt.scene().createObject("Panel");
    // Each call starts from the state the one before it left, so the order of these steps matters.
    u.SetFalse(&o);
    EXPECT_FALSE(o.activeSelf());
    u.ToggleObject(&o);
    EXPECT_TRUE(o.activeSelf());
    u.SetTrue(&o);
    EXPECT_TRUE(o.activeSelf());
    u.ToggleObject(&o);
    EXPECT_FALSE(o.activeSelf());
    u.SetTrue(nullptr); // an unset button argument does nothing
    u.OpenURL("https://example.org/help");
    EXPECT_EQ(rt.urlsOpened(), (std::vector<std::string>{"https://example.org/help"}));
    u.Exit();
    EXPECT_TRUE(rt.quitRequested());
}

TEST_F(MenuTest, LoadLevelShowsTheLoadingPanelInTheSameFrameAsTheRequest) {
    rt.registerScene("garaj", [](hy::Scene&) { return true; });
    auto& panel = rt.scene().createObject("Loading");
    panel.setActive(false);
    auto& menu = rt.scene().createObject("Menu").add<MainMenu>();
    menu.Loading = &panel;
    menu.LoadLevel("garaj");
    EXPECT_TRUE(panel.activeSelf());
    // The panel is already up while the old, unnamed scene is still active. The switch happens in
    // the frame that follows.
    EXPECT_EQ(rt.activeSceneName(), "");
    rt.frame(1.0 / 60);
    EXPECT_EQ(rt.activeSceneName(), "garaj");

    // The frame replaced the scene, and the first panel and menu went with it, so the second half
    // builds its own objects.
    rt.scene().createObject("Panel2").setActive(false);
    auto& u = utility();
    u.Loading = rt.scene().find("Panel2");
    u.LoadLevel("garaj");
    EXPECT_TRUE(u.Loading->activeSelf());
    EXPECT_EQ(rt.scene().find("Panel2"), u.Loading);
    rt.frame(1.0 / 60);
    // The scene's builder creates nothing. Panel2 can therefore be gone only if loading the
    // already active scene really rebuilt it.
    EXPECT_EQ(rt.scene().find("Panel2"), nullptr) << "not reloaded";
}

TEST_F(MenuTest, SpaceLoadsTheExampleSceneOnce) {
    // The builder runs once for each load, which makes this a count of loads, even of loads into
    // the same scene.
    int builds = 0;
    rt.registerScene(scenes::LoadExample, [&](hy::Scene&) {
        ++builds;
        return true;
    });
    auto& ex = rt.scene().createObject("Example").add<bl_LoadingScreenExample>();
    // The default of the field has to match the scene name registered above, since the test never
    // sets it.
    EXPECT_EQ(ex.SceneName, "LoadExample");
    frames(2);
    EXPECT_EQ(builds, 0);
    hy::input().keyDown(hy::Key::Space);
    rt.frame(1.0 / 60);
    EXPECT_TRUE(ex.loaded);
    // Held on through the load and pressed again after it: still one load.
    frames(10);
    hy::input().keyUp(hy::Key::Space);
    rt.frame(1.0 / 60);
    hy::input().keyDown(hy::Key::Space);
    frames(5);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(rt.activeSceneName(), "LoadExample");
}

// Three tagged objects and one switch, with the third object hidden. The switch is created last,
// and no frame has run yet when a test body begins.
class InfoTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        info = row("Info", "Bilgi", 3);
        for (auto* o : info)
            o->setTag(tags::bilgi);
        info[2]->setActive(false); // inactive at start: never gathered
        k = &rt.scene().createObject("Switch").add<kapatyeni>();
    }
    // Runs frames until game time reaches `t` seconds.
    void until(double t) {
        // The target is absolute game time, so until(3) after until(1) runs two more seconds. Ten
        // steps of 0.1 add up to slightly less than 1 in doubles, and without the small margin an
        // extra frame would run.
        while (rt.time().sinceStart() + 1e-9 < t)
            rt.frame(0.1);
    }
    std::vector<hy::SceneObject*> info;
    kapatyeni* k = nullptr;
};

TEST_F(InfoTest, AcBeforeTheRefreshShowsWhatKapatHid) {
    until(1);
    k->kapat();
    EXPECT_EQ(activeFlags(info), (std::vector<bool>{false, false, false}));
    until(3);
    k->ac();
    // The third object was hidden when the switch gathered its list, so showing the list again
    // does not reach it.
    EXPECT_EQ(activeFlags(info), (std::vector<bool>{true, true, false}));
}

TEST_F(InfoTest, RefreshAtFiveSecondsDropsHiddenObjects) {
    until(1);
    k->kapat();
    until(6);
    // The refresh gathers what is shown at that moment. Everything was hidden at one second, so
    // the list is empty and ac has nothing to show.
    EXPECT_TRUE(k->W1P.empty());
    k->ac();
    EXPECT_EQ(activeFlags(info), (std::vector<bool>{false, false, false}));
}

TEST_F(InfoTest, RefreshAtFiveSecondsPicksUpNewlyShownObjects) {
    until(1);
    info[2]->setActive(true);
    until(4.9);
    // Showing the third object does not change the list by itself. At 4.9 seconds it still holds
    // the two from the start.
    EXPECT_EQ(k->W1P.size(), 2u);
    until(5.1);
    EXPECT_EQ(k->W1P, info);
    // Hidden after the refresh: ac shows them again.
    k->kapat();
    k->ac();
    EXPECT_EQ(activeFlags(info), (std::vector<bool>{true, true, true}));
}

TEST_F(InfoTest, SistemHidesWhatTheSwitchGatheredBeforeIt) {
    auto& s = rt.scene().createObject("Sistem").add<sistem>();
    s.get = k;
    // The switch was created in SetUp, before sistem, so in this one frame it gathers first and
    // the kapat call finds a filled list.
    rt.frame(0.1);
    EXPECT_EQ(activeFlags(info), (std::vector<bool>{false, false, false}));
}

TEST_F(MenuTest, SistemStartingBeforeTheSwitchHidesNothing) {
    // Scene order: sistem first, so it calls kapat before the switch has gathered anything.
    auto& s = rt.scene().createObject("Sistem").add<sistem>();
    auto info = row("Info", "Bilgi", 2);
    for (auto* o : info)
        o->setTag(tags::bilgi);
    s.get = &rt.scene().createObject("Switch").add<kapatyeni>();
    rt.frame(0.1);
    EXPECT_EQ(activeFlags(info), (std::vector<bool>{true, true}));
    // The list is filled after all, which shows that the order of the two starts, not a failed
    // gathering, kept the objects visible.
    EXPECT_EQ(s.get->W1P, info);
}

TEST_F(MenuTest, StoreLinksUseTheBuildsIdentifiers) {
    // Settings outlive the test, so a copy is taken here and put back at the end. A failing ASSERT
    // would return before that, so keep to EXPECT in between.
    hy::Settings saved = hy::settings();
    hy::settings().set(hy::setting::RateAppId, "com.heavyyard.game");
    hy::settings().set(hy::setting::MoreAppId, "com.heavyyard.other");
    auto& g = rt.scene().createObject("Giris").add<giris>();
    g.rate();
    g.more();
    // A scene may give an identifier of its own.
    g.moreAppId = "com.heavyyard.third";
    g.more();
    EXPECT_EQ(rt.urlsOpened(), (std::vector<std::string>{"market://details?id=com.heavyyard.game",
                                                         "market://details?id=com.heavyyard.other",
                                                         "market://details?id=com.heavyyard.third"}));
    // No identifier: nothing opens, and one error says why.
    g.rateAppId = "";
    g.rate();
    EXPECT_EQ(rt.urlsOpened().size(), 3u);
    EXPECT_EQ(lines(hy::LogChannel::Error).size(), 1u);
    EXPECT_FALSE(rt.quitRequested());
    g.cik();
    EXPECT_TRUE(rt.quitRequested());
    hy::settings() = saved;
}

} // namespace

namespace {
// A suite of its own on the plain menu fixture, as the notice needs no MainUtility.
class NoticeTest : public MenusTest {};

// The locked-level notice stays for its seconds of real time, also in a paused game.
TEST_F(NoticeTest, ShowsItsTextThenHidesAfterItsSecondsEvenWhilePaused) {
    hy::SceneObject& o = rt.scene().createObject("Notice");
    auto& label = rt.scene().createObject("Label", &o).add<hy::Text>();
    auto& n = o.add<MenuNotice>();
    n.label = &label;
    n.seconds = 1;
    o.setActive(false);
    // With a scale of 0 game time stands still, so a notice that counted it would never hide.
    hy::time().setScale(0);
    n.Show("Win level 1 to unlock level 2");
    EXPECT_TRUE(o.activeSelf());
    EXPECT_EQ(label.text, "Win level 1 to unlock level 2");
    // At 60 frames a second 59 frames are 0.98 s, just under the set second. Two more make 1.02 s.
    frames(59);
    EXPECT_TRUE(o.activeSelf());
    frames(2);
    EXPECT_FALSE(o.activeSelf());
    // Shown again, it counts from the start.
    n.Show("again");
    // The second run is 30 + 45 = 75 frames, or 1.25 s after the first of these calls but only
    // 0.75 s after the last. The notice still being up proves the restart.
    frames(30);
    n.Show("again");
    frames(45);
    EXPECT_TRUE(o.activeSelf());
    hy::time().setScale(1);
}
} // namespace
