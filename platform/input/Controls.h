#pragma once
// The player's own key choices: kept in controls.json in the settings folder
// (platform/core/ConfigDir.h) and laid over the scene's bindings whenever a scene's
// structure changes (a scene start above all). A binding is any key field of a scene
// component, named "Type.field" ("KeyController.handBrake"); every component of that type
// takes the choice.
//
// The file: {"heavyyard": "controls", "version": 1, "keys": {"KeyController.handBrake": "B"}}.
// A broken or foreign file gives one error line and the scene's defaults, and is left as it
// is until the player saves, which keeps it as controls.json.bad.

#include "platform/input/Input.h"

#include <map>
#include <string>
#include <vector>

namespace hy {

class Component;
class Scene;

struct SceneBinding {
    std::string id; // "Type.field"
    Component* component = nullptr;
    std::string field;
    Key key = Key::None;
};

// The key fields of the scene, the first component of each type, in scene order.
std::vector<SceneBinding> sceneBindings(const Scene* scene);

class Controls {
  public:
    // "" for the settings folder's controls.json.
    static std::string defaultPath();

    // False, with one error line, when the file is there but broken or foreign: the choices
    // are then empty and save() refuses to overwrite it until `force`.
    bool load(const std::string& path);
    // Writes the choices (the folder made when missing, written whole then renamed over the
    // old file). False with an error line when it cannot.
    bool save(const std::string& path, bool force = true);
    bool broken() const { return broken_; }

    const std::map<std::string, Key>& choices() const { return choices_; }
    void choose(const std::string& id, Key k);
    void forget(const std::string& id);
    void clear() { choices_.clear(); }

    // Lays the choices over the scene; returns how many fields it set.
    int apply(Scene& scene) const;
    // Where another binding of the scene already uses `k` (its id), or "".
    static std::string clash(const Scene* scene, const std::string& id, Key k);

  private:
    std::map<std::string, Key> choices_;
    bool broken_ = false;
};

// The process's controls, read from defaultPath() at start-up by the game (not by replays
// and tests, which keep the scenes' own bindings).
Controls& controls();
// The scene's own value of a binding before the player's choice was laid over it.
Key sceneDefault(const std::string& id);
// Remembers the scene's own keys (before any choice is laid over them); apply() does it too.
void noteSceneDefaults(const Scene* scene);
// The game lays controls() over every scene as it starts; replays and tests do not.
void enableControls(bool on);

} // namespace hy
