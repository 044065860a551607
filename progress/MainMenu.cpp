/*
 * Shows the loading panel, if one is set, before it requests the named scene, and quits on Exit.
 */
#include "progress/MainMenu.h"

#include "platform/core/Scene.h"

HY_REGISTER(MainMenu) {
    t.field("Loading", &MainMenu::Loading)
        .handler("LoadLevel", &MainMenu::LoadLevel)
        .handler("Exit", &MainMenu::Exit);
}

void MainMenu::LoadLevel(std::string name) {
    if (Loading) Loading->setActive(true);
    hy::loadScene(name);
}

void MainMenu::Exit() {
    hy::quit();
}
