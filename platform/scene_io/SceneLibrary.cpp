#include "platform/scene_io/SceneLibrary.h"

#include "platform/audio/BuiltInClips.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Render.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace hy {

namespace {
// One count for the whole process and never reset here; readers compare it with a value they noted
// earlier.
int g_failedLoads = 0;

// Looks at the first part of the path only: "prefabs/door.json" matches,
// "levels/prefabs/door.json" does not.
bool isPrefabPath(const fs::path& rel) {
    auto it = rel.begin();
    return it != rel.end() && *it == "prefabs";
}
} // namespace

int SceneLibrary::failedLoads() {
    return g_failedLoads;
}

std::string SceneLibrary::builtInFolder() {
    // Not the working folder: a "scenes" folder wherever the game is started from must not
    // swap the game's own scenes.
    std::error_code ec;
    // Linux's link to the running program. Without it there is no folder to search from, and the
    // result is empty.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path bin = exe.parent_path();
    // For an executable in /opt/game/bin the order is /opt/game/scenes, /opt/game/bin/scenes, then
    // the one under /opt/game/share. The first that exists is taken.
    for (const fs::path& p :
         {bin.parent_path() / "scenes", bin / "scenes", bin.parent_path() / "share/heavyyard/scenes"})
        if (fs::is_directory(p, ec)) return p.string();
    return {};
}

void SceneLibrary::addShippedFolder() {
    if (std::string dir = builtInFolder(); !dir.empty()) add(dir, false, true);
}

void SceneLibrary::addFolder(const std::string& dir, bool required) {
    add(dir, required, false);
}

bool SceneLibrary::insideRoots(const fs::path& file) const {
    std::error_code ec;
    fs::path real = fs::canonical(file, ec);
    if (ec) return false;
    for (const std::string& r : realRoots_) {
        fs::path rel = real.lexically_relative(r);
        if (!rel.empty() && *rel.begin() != "..") return true;
    }
    return false;
}

void SceneLibrary::add(const std::string& dir, bool required, bool shipped) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        if (required) errors_.push_back(dir + ": -: folder: expected a scenes folder, found none");
        return;
    }
    std::string real = fs::canonical(dir, ec).string();
    if (std::find(realRoots_.begin(), realRoots_.end(), real) != realRoots_.end()) return;
    realRoots_.push_back(real);
    std::string root = dir;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    roots_.push_back(root);
    std::vector<fs::path> files;
    std::set<std::string> ownClips;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        fs::path rel = it->path().lexically_relative(root);
        if (isPrefabPath(rel)) continue;
        auto first = rel.begin();
        if (first != rel.end() && *first == "audio") {
            std::string clip = rel.lexically_relative("audio").replace_extension().generic_string();
            std::string ext = rel.extension().string();
            if (ext == ".wav" || ext == ".ogg") {
                // An earlier folder's clip wins; within one folder the first path in sorted order.
                std::string file = it->path().generic_string();
                auto [at, added] = clips_.emplace(clip, file);
                if (!added && ownClips.count(clip) && file < at->second) at->second = file;
                ownClips.insert(clip);
            }
            continue;
        }
        if (rel.extension() != ".json") continue;
        // A link may point into a scene folder, never out of them: a scene file is read, and
        // what it holds shows in error lines.
        if (it->is_symlink(ec) && !insideRoots(it->path())) {
            log::error(it->path().generic_string() +
                       ": -: file: expected a scene file inside the scene folders, found a link to a file "
                       "outside them; it is not read");
            continue;
        }
        files.push_back(it->path());
    }
    // Directory order differs between machines; file order must not.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        std::string name = f.stem().string();
        auto other =
            std::find_if(scenes_.begin(), scenes_.end(), [&](const Entry& e) { return e.name == name; });
        if (other != scenes_.end() && other->shipped && !shipped) {
            log::debug("Scene '" + name + "' from " + f.generic_string() + " replaces the game's own " +
                       other->file);
            *other = {name, f.generic_string(), root, false};
            continue;
        }
        if (other != scenes_.end()) {
            errors_.push_back(f.generic_string() + ": -: name: expected a unique scene name, found \"" +
                              name + "\" also in " + other->file);
            continue;
        }
        scenes_.push_back({name, f.generic_string(), root, shipped});
    }
}

// The pointer leads into the scene list and can dangle once another folder is added.
const SceneLibrary::Entry* SceneLibrary::find(std::string_view name) const {
    for (auto& e : scenes_)
        if (e.name == name) return &e;
    return nullptr;
}

bool SceneLibrary::clipExists(const std::string& name) const {
    return clips_.count(name) > 0 || findBuiltInClip(name);
}

std::string SceneLibrary::clipFile(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? std::string() : it->second;
}

SceneLoadOptions SceneLibrary::optionsFor(const Entry& e) const {
    SceneLoadOptions o;
    o.prefabDirs.push_back(e.root + "/prefabs");
    for (auto& r : roots_)
        if (r != e.root) o.prefabDirs.push_back(r + "/prefabs");
    // Copied so that the returned function does not depend on this library staying alive.
    auto clips = clips_;
    o.clipExists = [clips](const std::string& c) { return clips.count(c) > 0 || findBuiltInClip(c); };
    return o;
}

void SceneLibrary::registerWith(Runtime& rt) const {
    for (const Entry& e : scenes_) {
        SceneLoadOptions opt = optionsFor(e);
        std::string file = e.file;
        // Captures the options and path by value, since the runtime may call it long after the
        // loop's variables are gone.
        rt.registerScene(e.name, [opt, file](Scene& scene) {
            SceneLoader loader(opt);
            if (!loader.loadFile(file, scene)) {
                ++g_failedLoads;
                for (auto& line : loader.errors())
                    log::error(line);
                return false;
            }
            // Reached only after a successful load. A scene that names no sky sets it to null, so
            // the previous scene's sky does not stay.
            renderSettings().sky = loader.sky().empty() ? nullptr : scene.findMaterial(loader.sky());
            return true;
        });
    }
}

} // namespace hy
