#pragma once
// The loading-screen scene loader: shows a panel with a progress bar, loads the named
// scene and hides the panel again. It counts frames, not game time, so it also finishes
// while the game is paused, and it never waits for a key.

#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"

#include <string>

namespace hy {

class LoadingScreen : public Behaviour {
    HY_TYPE(LoadingScreen)
  public:
    SceneObject* panel = nullptr; // shown while a load runs
    Image* bar = nullptr;         // its fillAmount goes 0, 0.5, 1 as the load proceeds

    // The runtime's loading screen, built on first use in the scene that survives loads.
    static LoadingScreen& instance();
    void begin(const std::string& scene);
    bool loading() const { return routineRunning("load"); }
    const std::string& target() const { return target_; }

  private:
    Routine load(std::string scene);
    std::string target_;
};

// Loads `scene` behind the loading panel. A name that is no scene of this build gets one
// error line, shows nothing, and the game stays where it was (returns false).
bool loadSceneWithLoadingScreen(const std::string& scene);

} // namespace hy
