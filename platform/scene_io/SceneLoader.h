#pragma once
// Builds a scene from a scene file: objects, components by registered type, field values,
// references by path, materials, event bindings and prefab instances. Every problem is
// reported as one line "FILE: OBJECT/PATH: COMPONENT.FIELD: expected X, found Y" and a file
// with any problem builds nothing that reaches the game (the caller drops the scene).

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hy {

class Scene;

struct SceneLoadOptions {
    // Folders that hold prefab files, searched in order ("<scenes folder>/prefabs").
    std::vector<std::string> prefabDirs;
    // Reads a prefab by its path under a prefab folder; gives the text and the file name
    // used in error lines. When set, it replaces the folder search (tests, fuzzing).
    std::function<std::optional<std::string>(const std::string& path, std::string& file)> readPrefab;
    // Whether a clip file exists for a clip name; null: every clip exists.
    std::function<bool(const std::string& clip)> clipExists;
};

class SceneLoader {
  public:
    explicit SceneLoader(SceneLoadOptions options = {});

    // Reads and builds the file into `scene`; false when anything is wrong.
    bool loadFile(const std::string& path, Scene& scene);
    // Builds from text; `file` names it in error lines.
    bool loadText(const std::string& text, const std::string& file, Scene& scene);

    // The error lines of the last load, in the order found.
    const std::vector<std::string>& errors() const { return errors_; }
    // Warning lines (clips that no file has), already written to the debug log.
    const std::vector<std::string>& warnings() const { return warnings_; }
    // Needed wires left empty (fields registered as required), already written to the
    // error log; the scene loads all the same.
    const std::vector<std::string>& unwired() const { return unwired_; }
    // The sky material the file names, or "" for none.
    const std::string& sky() const { return sky_; }

  private:
    SceneLoadOptions options_;
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
    std::vector<std::string> unwired_;
    std::string sky_;
};

} // namespace hy
