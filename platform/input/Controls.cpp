#include "platform/input/Controls.h"

#include "platform/core/ConfigDir.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace hy {

namespace {

const std::string kKeyKind = ValueTraits<Key>::kind();

void eachComponent(const SceneObject& o, const std::function<void(Component&)>& f) {
    for (auto& c : o.components())
        f(*c);
    for (auto& ch : o.children())
        eachComponent(*ch, f);
}

void eachComponent(const Scene* scene, const std::function<void(Component&)>& f) {
    if (!scene) return;
    for (auto& o : scene->roots())
        eachComponent(*o, f);
}

const TypeInfo* typeOf(const Component& c) {
    return registry::find(c.typeName());
}

// The scenes' own values, per binding, as first seen in the scene now running.
struct Defaults {
    const Scene* scene = nullptr;
    std::string name;
    std::map<std::string, Key> keys;
};
Defaults& defaults() {
    static Defaults d;
    return d;
}

void noteDefaultsOf(const Scene* scene) {
    Defaults& d = defaults();
    // A later scene may be allocated at the old address, so the name is compared too. A null scene
    // empties the record.
    if (d.scene != scene || !scene || d.name != scene->name()) {
        d = Defaults{scene, scene ? scene->name() : std::string(), {}};
    }
    // emplace keeps the first value seen. Later passes add bindings for newly arrived types but
    // cannot replace a recorded default with a key that apply has since written.
    for (const SceneBinding& b : sceneBindings(scene))
        d.keys.emplace(b.id, b.key);
}

bool setKey(Component& c, const std::string& field, Key k) {
    return setField(c, field, Json(keyName(k)), activeContext()).empty();
}

} // namespace

std::vector<SceneBinding> sceneBindings(const Scene* scene) {
    std::vector<SceneBinding> out;
    std::map<std::string, bool> seenType;
    eachComponent(scene, [&](Component& c) {
        const TypeInfo* t = typeOf(c);
        if (!t || seenType[t->name]) return;
        seenType[t->name] = true;
        for (const FieldInfo& f : t->fields) {
            if (f.kind != kKeyKind || !f.get) continue;
            Json v;
            f.get(c, v);
            Key k = v.is_string() ? keyFromName(v.get<std::string>()).value_or(Key::None) : Key::None;
            out.push_back({t->name + "." + f.name, &c, f.name, k});
        }
    });
    return out;
}

std::string Controls::defaultPath() {
    std::string dir = configDir();
    return dir.empty() ? std::string() : dir + "/controls.json";
}

bool Controls::load(const std::string& path) {
    choices_.clear();
    broken_ = false;
    if (path.empty()) return true;
    const std::string fallback = "using the scenes' own keys";
    auto refuse = [&](const std::string& why) {
        broken_ = true;
        choices_.clear();
        refuseJsonFile(path, "controls", why, fallback);
        return false;
    };
    std::optional<Json> read = readJsonFile(path, "controls", fallback);
    if (!read) {
        // Missing is a first start; anything else was said and is kept.
        broken_ = jsonFileFoundBad(path);
        return !broken_;
    }
    Json& j = *read;
    if (!j.contains("heavyyard") || j["heavyyard"] != "controls" || !j.contains("version") ||
        !j["version"].is_number_integer())
        return refuse("not a controls file of this game");
    if (j["version"] != 1) return refuse("a controls file of another version");
    if (!j.contains("keys") || !j["keys"].is_object()) return refuse("expected \"keys\" to be an object");
    for (auto& [id, v] : j["keys"].items()) {
        std::optional<Key> k = v.is_string() ? keyFromName(v.get<std::string>()) : std::nullopt;
        if (!k || id.find('.') == std::string::npos) return refuse("\"" + id + "\": expected a key name");
        choices_[id] = *k;
    }
    return true;
}

bool Controls::save(const std::string& path, bool force) {
    if (path.empty()) {
        log::error("controls: no settings folder (neither XDG_CONFIG_HOME nor HOME is set); not saved");
        return false;
    }
    if (broken_ && !force) return false;
    Json keys = Json::object();
    for (auto& [id, k] : choices_)
        keys[id] = keyName(k);
    Json j = {{"heavyyard", "controls"}, {"version", 1}, {"keys", keys}};
    if (!writeFileWhole(path, j.dump(2) + "\n", "controls")) return false;
    broken_ = false;
    return true;
}

void Controls::choose(const std::string& id, Key k) {
    choices_[id] = k;
}
void Controls::forget(const std::string& id) {
    choices_.erase(id);
}

// Writes to every component of a type, and returns the number of fields set: one choice matching
// three components counts as 3.
int Controls::apply(Scene& scene) const {
    // Must come before the writes below, or chosen keys would be recorded as defaults.
    noteDefaultsOf(&scene);
    if (choices_.empty()) return 0;
    int n = 0;
    eachComponent(&scene, [&](Component& c) {
        const TypeInfo* t = typeOf(c);
        if (!t) return;
        for (const FieldInfo& f : t->fields) {
            if (f.kind != kKeyKind) continue;
            auto it = choices_.find(t->name + "." + f.name);
            if (it != choices_.end() && setKey(c, f.name, it->second)) ++n;
        }
    });
    return n;
}

// Returns the first other binding using the key, or an empty string. Key::None never clashes, so
// several bindings may be unset.
std::string Controls::clash(const Scene* scene, const std::string& id, Key k) {
    if (k == Key::None) return {};
    for (const SceneBinding& b : sceneBindings(scene))
        if (b.id != id && b.key == k) return b.id;
    return {};
}

Controls& controls() {
    static Controls c;
    return c;
}

void noteSceneDefaults(const Scene* scene) {
    noteDefaultsOf(scene);
}

namespace {
bool g_enabled = false;
const bool installed = [] {
    registerRuntimeInstaller(kRankInput, [](Runtime& rt) {
        // Each runtime keeps its own last-seen version. Changing a choice does not alter the
        // structure, so it needs a direct call to apply to show at once.
        auto seen = std::make_shared<unsigned long>(0);
        rt.addStageHook(Stage::Input, [&rt, seen] {
            Scene* s = rt.activeScene();
            if (!g_enabled || !s) return;
            // A new scene, or objects added to this one: lay the choices over what is there.
            unsigned long v = s->structureVersion();
            if (v == *seen) return;
            *seen = v;
            controls().apply(*s);
        });
    });
    return true;
}();
} // namespace

void enableControls(bool on) {
    g_enabled = on;
}

Key sceneDefault(const std::string& id) {
    auto it = defaults().keys.find(id);
    return it == defaults().keys.end() ? Key::None : it->second;
}

} // namespace hy
