#include "progress/MainUtility.h"

#include "platform/core/AppState.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "progress/Keys.h"

HY_REGISTER(MainUtility) {
    t.field("Loading", &MainUtility::Loading)
        .field("exitMenu", &MainUtility::exitMenu)
        .field("startingScore", &MainUtility::startingScore)
        .field("xx", &MainUtility::xx)
        .field("yy", &MainUtility::yy)
        .handler("Exit", &MainUtility::Exit)
        .handler("SetTrue", &MainUtility::SetTrue)
        .handler("SetFalse", &MainUtility::SetFalse)
        .handler("ToggleObject", &MainUtility::ToggleObject)
        .handler("LoadLevel", &MainUtility::LoadLevel)
        .handler("OpenURL", &MainUtility::OpenURL);
}

void MainUtility::onCreate() {
    // Without this return each creation of the menu object would put coins, XP and open levels
    // back to their start values.
    if (keys::FirstRun.get() == 3) return;
    keys::FirstRun.set(3);
    // The level counts are numbers of open levels, so 1 opens level 0 alone.
    keys::CarLevelNum.set(1);
    keys::BusLevelNum.set(1);
    keys::TruckLevelNumforklift.set(1);
    keys::TruckLevelNum.set(1);
    keys::TruckColor.set(0, 0);
    keys::TruckColor.set(1, 1);
    keys::AmbientSound.set(3);
    keys::Sea.set(3);
    keys::Car0.set(3);
    keys::Bus0.set(3);
    keys::Truck0.set(3);
    keys::Coins.set(startingScore);
    keys::LevelXP.set(1);
    // The bound is inclusive: indexes 0 to 9 each get a 3 for each name in kPartNames.
    for (int i = 0; i <= 9; ++i)
        for (const char* part : keys::kPartNames)
            hy::prefs().setInt(keys::partKey(i, part), 3);
}

void MainUtility::onFrame() {
    const hy::Input& in = hy::input();
    if (in.pressed(hy::Key::Escape)) ToggleObject(exitMenu);
    // One key press must not lose a player's progress: the erase and coin keys are a
    // developer's, on only with --developer (the settings' erase button is the player's).
    if (!hy::developerMode()) return;
    if (in.pressed(hy::Key::H)) {
        hy::prefs().clear();
        hy::log::debug("Developer key H: all saved progress deleted");
    }
    if (in.pressed(hy::Key::E)) keys::Coins.add(14000);
}

void MainUtility::Exit() {
    hy::quit();
}

void MainUtility::SetTrue(hy::SceneObject* obj) {
    if (obj) obj->setActive(true);
}

void MainUtility::SetFalse(hy::SceneObject* obj) {
    if (obj) obj->setActive(false);
}

void MainUtility::ToggleObject(hy::SceneObject* obj) {
    if (obj) obj->setActive(!obj->activeSelf());
}

void MainUtility::LoadLevel(std::string name) {
    if (Loading) Loading->setActive(true);
    hy::loadScene(name);
}

void MainUtility::OpenURL(std::string url) {
    hy::openUrl(url);
}
