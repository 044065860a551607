#pragma once
// Keeps the player's settings across runs: the music volume, the graphics quality and the
// sky, written to the store when the player changes them and applied again when a scene
// with this script starts. Until the player first changes one, the scene's own value holds.

#include "platform/core/Registry.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "presentation/ayar.h"

#include <vector>

class SettingsStore : public hy::Behaviour {
    HY_TYPE(SettingsStore)
  public:
    ayar* settings = nullptr;                   // the music volume goes through it
    hy::Slider* volume = nullptr;               // shown at the stored volume
    std::vector<hy::Material*> skies;           // the skies to choose from
    std::vector<hy::SceneObject*> qualityMarks; // entry i shown while quality level i is set
    std::vector<hy::SceneObject*> skyMarks;     // entry i shown while sky i is chosen

    void onStart() override;
    void setvolume(float vol);
    void setQuality(int level);
    void setSky(int id);

  private:
    void showMarks();
};
