#pragma once
// Menu utility: writes the first-run values of the store, and offers generic show, hide,
// load and link handlers. Escape toggles the exit question; in developer mode (--developer)
// H erases the store and E adds coins.

#include "platform/core/Registry.h"

#include <string>

class MainUtility : public hy::Behaviour {
    HY_TYPE(MainUtility)
  public:
    hy::SceneObject* Loading = nullptr;  // the loading panel
    hy::SceneObject* exitMenu = nullptr; // the exit question
    int startingScore = 1400;            // coins written at first run
    int xx = 1280;
    int yy = 720;

    void onCreate() override;
    void onFrame() override;

    void Exit();
    void SetTrue(hy::SceneObject* obj);
    void SetFalse(hy::SceneObject* obj);
    void ToggleObject(hy::SceneObject* obj);
    void LoadLevel(std::string name);
    void OpenURL(std::string url);
};
