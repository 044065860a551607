#pragma once
// The in-level pause panel: a button or its key opens it, and it pauses the way the
// completion screen's `dur` / `devam` do. Leaving for the menu or retrying resumes first,
// so the next scene never starts with time stopped.

#include "platform/core/Registry.h"
#include "platform/input/Input.h"

#include <vector>

class Success;

class PauseMenu : public hy::Behaviour {
    HY_TYPE(PauseMenu)
  public:
    hy::SceneObject* panel = nullptr;           // shown while paused
    hy::SceneObject* settings = nullptr;        // the settings page inside the panel
    Success* screen = nullptr;                  // whose dur / devam / Retry / Exit are used
    hy::Key pauseKey = hy::Key::Escape;         // toggles the panel
    std::vector<hy::SceneObject*> qualityMarks; // entry i shown on the settings page while quality i is set

    void onFrame() override;

    void Pause();
    void Resume();
    void Toggle();
    void Retry();
    void Exit();
    void Settings();
    void CloseSettings();
    void showMarks();

    bool paused() const { return panel && panel->activeSelf(); }
};
