#pragma once
// The catalogue of scene files: every *.json under a scenes folder (its prefabs/ folder
// excepted) is a scene named by its file name. Registers them with the runtime, whose
// loads then read the file afresh, so an edited file needs no rebuild.

#include "platform/scene_io/SceneLoader.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace hy {

class Runtime;

class SceneLibrary {
  public:
    struct Entry {
        std::string name;     // file name without .json
        std::string file;     // path as found
        std::string root;     // the scenes folder it came from
        bool shipped = false; // from the game's own folder
    };

    // Adds the scene files under `dir`; `required` makes a missing folder an error. A
    // folder already added (by any path to it) counts once. A scene of the same name as a
    // shipped one replaces it (a debug line says so); any other repeated name is an error.
    void addFolder(const std::string& dir, bool required = true);
    // Adds the game's own folder (builtInFolder), when there is one.
    void addShippedFolder();
    // The game's own scenes folder, found from the executable and never from the working
    // folder: "<exe folder>/../scenes" (a build tree), "<exe folder>/scenes", or
    // "<prefix>/share/heavyyard/scenes" for an executable in "<prefix>/bin"; "" when none.
    static std::string builtInFolder();

    // Start-up errors (duplicate names, missing folders), one line each.
    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<Entry>& scenes() const { return scenes_; }
    const Entry* find(std::string_view name) const;

    // Clip files live in each scenes folder's audio/ folder: "audio/NAME.wav" or ".ogg".
    // A clip exists when a file has it or the game makes it (platform/audio/BuiltInClips.h).
    bool clipExists(const std::string& name) const;
    // The file of a clip name (the first folder's), "" when no file has it.
    std::string clipFile(const std::string& name) const;
    // Prefab folders: the scene's own folder's prefabs/ first, then the others in order.
    SceneLoadOptions optionsFor(const Entry& e) const;

    // Registers every scene; a load that fails logs the loader's error lines and leaves
    // the running scene as it was.
    void registerWith(Runtime& rt) const;
    // Loads of file scenes that failed since start (the replay runner watches this).
    static int failedLoads();

  private:
    void add(const std::string& dir, bool required, bool shipped);
    std::vector<Entry> scenes_;
    std::vector<std::string> realRoots_; // resolved, to find a folder given twice
    // Whether `file` (links followed) lies in one of the folders added so far.
    bool insideRoots(const std::filesystem::path& file) const;
    std::vector<std::string> roots_;
    std::vector<std::string> errors_;
    std::map<std::string, std::string, std::less<>> clips_; // name -> file
};

} // namespace hy
