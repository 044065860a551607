/*
 * Deactivates its object at start if the active scene's name contains "Garage", case-sensitively.
 */
#include "vehicles/MenuCamera.h"

#include "platform/core/Scene.h"

void MenuCamera::onStart() {
    if (hy::runtime().activeSceneName().find("Garage") != std::string::npos) object().setActive(false);
}

HY_REGISTER(MenuCamera) {}
