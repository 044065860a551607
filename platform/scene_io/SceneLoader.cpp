#include "platform/scene_io/SceneLoader.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/TextFile.h"
#include "platform/render/Render.h"
#include "platform/scene_io/JsonDepth.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace hy {

namespace {

using OJson = nlohmann::ordered_json;

// Objects in the top list have depth 0 and each children list adds 1; depth 64 is accepted and 65
// refused. A prefab instance carries its depth into the prefab, so nesting through prefabs counts
// too.
constexpr int kMaxObjectDepth = 64;
// Measured by the prefabs open at once, not by how many a scene uses: with 16 open, a further one
// is refused.
constexpr int kMaxPrefabDepth = 16;
// Counted over the scene and its prefabs together, so a small file that repeats large prefabs is
// held to the same cap.
constexpr size_t kMaxObjects = 100000;

// Where a value was written: its file, and for prefab contents the instance's root, under
// which paths resolve first.
struct Origin {
    std::string file;
    // Null during parsing. build() fills it in when it creates the instance's root, and it stays
    // null for the scene file itself.
    SceneObject* base = nullptr;
};

// Kept as JSON until the objects exist, because a field that names an object cannot be resolved
// before that.
struct Value {
    OJson json;
    const Origin* origin = nullptr;
    // Tells a key that was never written from one written as null.
    bool set = false;
};

// The type information points into the registry. Fields keep the order they were first written in,
// and an override changes a value without moving it.
struct CompDecl {
    std::string type;
    const TypeInfo* info = nullptr;
    Value enabled;
    std::vector<std::pair<std::string, Value>> fields;
    bool inherited = false; // from a prefab, so an instance's entry of its type overrides it
    bool matched = false;
};

// What one object will be, after prefab and instance keys have been merged. Nothing of it is in
// the scene until build().
struct ObjDecl {
    std::string name;
    const Origin* origin = nullptr;
    std::string label; // path used in error lines before the object exists
    Value tag, active, position, rotation, scale;
    std::vector<CompDecl> comps;
    std::vector<ObjDecl> children;
    // The prefab origins whose root this object is: more than one when a prefab's root is
    // itself an instance of another prefab, and each one's paths resolve under it.
    std::vector<Origin*> instances;
    bool inherited = false;
    bool matched = false;
};

// A created component whose fields are still to be set. The declaration is pointed to, so the
// declaration tree must stay alive and unmoved until setFields() has run.
struct PendingComponent {
    Component* component;
    const CompDecl* decl;
    SceneObject* object;
};

// Whether `file` (symlinks followed) lies inside one of `roots`.
bool insideAny(const fs::path& file, const std::vector<fs::path>& roots) {
    std::error_code ec;
    fs::path real = fs::canonical(file, ec);
    if (ec) return false;
    for (auto& r : roots) {
        // With root /g/scenes, the file /g/scenes/prefabs/a.json gives "prefabs/a.json" and is
        // inside, while /g/other/a.json gives "../other/a.json" and is not. Comparing path parts
        // keeps /g/scenes2 from passing as /g/scenes.
        fs::path rel = real.lexically_relative(r);
        if (!rel.empty() && *rel.begin() != "..") return true;
    }
    return false;
}

std::string describe(const OJson& j) {
    return describeJson(Json(j));
}

// nlohmann's message reads "[json.exception.parse_error.101] parse error at line 2,
// column 3: syntax error while parsing ..."; keep the part after the position.
std::string parseErrorText(const nlohmann::json::parse_error& e, const std::string& text) {
    std::string what = e.what();
    std::string detail = what;
    if (size_t col = what.find("column "); col != std::string::npos)
        if (size_t colon = what.find(": ", col); colon != std::string::npos) detail = what.substr(colon + 2);
    size_t byte = e.byte == 0 ? 0 : std::min<size_t>(e.byte - 1, text.size());
    int line = 1, column = 1;
    for (size_t i = 0; i < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "expected valid JSON, found " + detail + " at line " + std::to_string(line) + ", column " +
           std::to_string(column);
}

// The first key written twice in one object of valid JSON text, or "": the parsed value
// would silently keep only one of them.
std::string duplicateKey(const std::string& text) {
    struct Keys : nlohmann::json_sax<nlohmann::json> {
        // One set of keys per object still open, innermost last. The same key in a nested or
        // neighbouring object is therefore no repeat.
        std::vector<std::unordered_set<std::string>> open;
        std::string found;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override {
            open.emplace_back();
            return true;
        }
        bool key(string_t& k) override {
            if (open.back().insert(k).second) return true;
            found = k;
            // Returning false ends the walk, so the first repeat is the one reported.
            return false;
        }
        bool end_object() override {
            open.pop_back();
            return true;
        }
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
            return false;
        }
    } keys;
    nlohmann::json::sax_parse(text, &keys);
    return keys.found;
}

// Builds the ordered JSON of a scene file in time linear in its size: the library's own
// ordered object looks up every key it inserts, which costs the square of the keys of one
// object. Duplicate keys are refused separately (duplicateKey).
class OrderedBuilder : public nlohmann::json_sax<OJson> {
  public:
    OJson root;
    std::optional<nlohmann::json::parse_error> failed;

    bool null() override { return place(OJson(nullptr)); }
    bool boolean(bool v) override { return place(OJson(v)); }
    bool number_integer(number_integer_t v) override { return place(OJson(v)); }
    bool number_unsigned(number_unsigned_t v) override { return place(OJson(v)); }
    bool number_float(number_float_t v, const string_t&) override { return place(OJson(v)); }
    bool string(string_t& v) override { return place(OJson(std::move(v))); }
    bool binary(binary_t& v) override { return place(OJson::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(OJson::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(OJson::array()); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        key_ = std::move(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        if (auto* pe = dynamic_cast<const nlohmann::json::parse_error*>(&e)) failed.emplace(*pe);
        return false;
    }

  private:
    using Items = std::vector<std::pair<const std::string, OJson>>;
    // Only the innermost open container grows, so the pointers to the outer ones hold.
    std::vector<OJson*> open_;
    std::string key_;
    OJson* put(OJson&& v) {
        if (open_.empty()) {
            root = std::move(v);
            return &root;
        }
        OJson& parent = *open_.back();
        if (parent.is_array()) {
            auto& a = parent.get_ref<OJson::array_t&>();
            a.push_back(std::move(v));
            return &a.back();
        }
        auto& items = static_cast<Items&>(parent.get_ref<OJson::object_t&>());
        items.emplace_back(std::move(key_), std::move(v));
        return &items.back().second;
    }
    bool place(OJson&& v) {
        put(std::move(v));
        return true;
    }
    bool open(OJson&& v) {
        open_.push_back(put(std::move(v)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }
};

// Accepts a relative path with forward slashes whose parts are all real names, so joining it to a
// prefab folder cannot climb out by its text. Links are a separate matter, which readPrefab()
// checks on disk.
bool safePrefabPath(const std::string& p) {
    if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos || p.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // The end of the text is included so that a trailing slash is seen: "a/" leaves an empty last
    // part and is refused, as is "a//b".
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        std::string part = p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

class Build {
  public:
    Build(const SceneLoadOptions& o, std::vector<std::string>& errors, std::vector<std::string>& warnings,
          std::vector<std::string>& unwired, std::string& sky, Scene& scene)
        : opt_(o), errors_(errors), warnings_(warnings), unwired_(unwired), sky_(sky), scene_(scene) {}

    void run(const std::string& text, const std::string& file) {
        OJson root;
        if (!parse(text, file, root)) return;
        Origin& top = origins_.emplace_back(Origin{file, nullptr});
        if (!root.is_object()) {
            error(file, "", "json", "expected a scene object {\"objects\": [...]}, found " + describe(root));
            return;
        }
        std::vector<ObjDecl> roots;
        for (auto& [key, val] : root.items()) {
            if (key == "objects") {
                parseObjectList(val, &top, "", "objects", roots);
            } else if (key == "materials") {
                collectMaterials(val, &top, ownMaterials_);
            } else if (key == "sky") {
                if (val.is_null())
                    sky_.clear();
                else if (val.is_string())
                    sky_ = val.get<std::string>(), skyOrigin_ = &top;
                else
                    error(file, "", "sky", "expected a material name or null, found " + describe(val));
            } else {
                error(file, "", key,
                      "expected a top-level key (objects, materials, sky), found \"" + key + "\"");
            }
        }
        if (!errors_.empty()) return;
        applyMaterials();
        if (!sky_.empty() && !scene_.findMaterial(sky_))
            error(file, "", "sky",
                  "expected a material name, found \"" + sky_ + "\" which names no material");
        if (!errors_.empty()) return;
        std::vector<PendingComponent> pending;
        buildList(roots, nullptr, pending);
        if (!errors_.empty()) return;
        for (auto& p : pending)
            setFields(p);
        for (auto& p : pending)
            checkWired(p, file);
    }

  private:
    // The line reads "file: path: what: message", with "-" for the path when the problem belongs
    // to the file and not to an object.
    void error(const std::string& file, const std::string& path, const std::string& what,
               const std::string& msg) {
        errors_.push_back(file + ": " + (path.empty() ? "-" : path) + ": " + what + ": " + msg);
    }

    bool parse(const std::string& text, const std::string& file, OJson& out) {
        if (jsonDepthExceeds(text, 100)) {
            error(file, "", "json", "expected JSON nested at most 100 deep, found deeper nesting");
            return false;
        }
        try {
            OrderedBuilder b;
            if (!OJson::sax_parse(text, &b)) {
                if (b.failed) throw *b.failed;
                throw std::runtime_error("the text ended early");
            }
            out = std::move(b.root);
        } catch (const nlohmann::json::parse_error& e) {
            error(file, "", "json", parseErrorText(e, text));
            return false;
        } catch (const std::exception& e) {
            error(file, "", "json", std::string("expected valid JSON, found ") + e.what());
            return false;
        }
        if (std::string key = duplicateKey(text); !key.empty()) {
            error(file, "", "json", "expected each key once in an object, found \"" + key + "\" twice");
            return false;
        }
        return true;
    }

    static std::string join(const std::string& parent, const std::string& name) {
        return parent.empty() ? name : parent + "/" + name;
    }

    // Adds a list's entries to out, which already holds the prefab's children when an instance is
    // being applied. A plain entry with a known name edits that child, a prefab entry with a known
    // name takes its place, and any other entry is added at the end.
    void parseObjectList(const OJson& list, const Origin* origin, const std::string& parentPath,
                         const std::string& key, std::vector<ObjDecl>& out, int depth = 0) {
        if (!list.is_array()) {
            error(origin->file, parentPath, key, "expected a list of objects, found " + describe(list));
            return;
        }
        // Refused before any entry is read: a file far over the cap costs no more than one at it.
        if (objectCount_ + list.size() > kMaxObjects) {
            // The index of the first entry over the cap: with 99998 objects counted and a list of
            // five, entries 0 and 1 still fit and the error names entry 2.
            size_t first = kMaxObjects - std::min(objectCount_, kMaxObjects);
            error(origin->file, join(parentPath, key + "[" + std::to_string(first) + "]"), "objects",
                  "expected at most " + std::to_string(kMaxObjects) + " objects, found more");
            // One past the cap is the value parseObject() reports on, so starting from here its
            // next increment goes beyond it and adds no second message.
            objectCount_ = kMaxObjects + 1;
            return;
        }
        // The prefab's children that an entry of the same name overrides, first one first.
        std::unordered_map<std::string, std::deque<size_t>> inherited;
        // Built once per list, so matching many overrides does not search the children again for
        // each. Indexes are stored because adding to out can move its elements.
        for (size_t k = 0; k < out.size(); ++k)
            if (out[k].inherited && !out[k].matched) inherited[out[k].name].push_back(k);
        auto takeInherited = [&](const std::string& name) -> ObjDecl* {
            auto it = inherited.find(name);
            if (it == inherited.end() || it->second.empty()) return nullptr;
            // Taken from the front and removed, so a child is handed out once.
            size_t k = it->second.front();
            it->second.pop_front();
            return &out[k];
        };
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string label = key + "[" + std::to_string(i) + "]";
            const OJson& j = list[i];
            const std::string name = j.is_object() && j.contains("name") && j["name"].is_string()
                                         ? j["name"].get<std::string>()
                                         : std::string();
            const bool instance = j.is_object() && j.contains("prefab");
            // An entry naming a child that the prefab already has overrides it.
            if (!name.empty() && !instance) {
                if (ObjDecl* s = takeInherited(name)) {
                    s->matched = true;
                    // Only the keys that are written change; the child keeps the rest of what the
                    // prefab gave it. Its label, position in the list and other origins stay as
                    // they were.
                    applyKeys(j, origin, *s, join(parentPath, name), depth);
                    continue;
                }
            }
            ObjDecl decl;
            // An entry that fails is left out and the loop goes on, so one load can report
            // mistakes in several entries.
            if (parseObject(j, origin, parentPath, label, decl, depth)) {
                // A prefab instance that names an inherited child replaces it.
                if (ObjDecl* s = name.empty() ? nullptr : takeInherited(name))
                    *s = std::move(decl);
                else
                    out.push_back(std::move(decl));
            }
        }
    }

    // Reads one new object into out, or hands over to parseInstance() when the entry names a
    // prefab. The result is false when there is nothing usable to add. Errors in single keys are
    // recorded but still give true, since run() stops on them later.
    bool parseObject(const OJson& j, const Origin* origin, const std::string& parentPath,
                     const std::string& label, ObjDecl& out, int depth, const std::string* rename = nullptr) {
        const std::string at = parentPath.empty() ? label : parentPath + "/" + label;
        if (depth > kMaxObjectDepth) {
            error(origin->file, at, "children",
                  "expected objects nested at most " + std::to_string(kMaxObjectDepth) +
                      " deep, found deeper");
            return false;
        }
        if (++objectCount_ > kMaxObjects) {
            // Only the step that crosses the cap is reported; later calls fail silently, so the
            // message is not repeated for each object.
            if (objectCount_ == kMaxObjects + 1)
                error(origin->file, at, "objects",
                      "expected at most " + std::to_string(kMaxObjects) + " objects, found more");
            return false;
        }
        if (!j.is_object()) {
            error(origin->file, parentPath, label,
                  "expected an object {\"name\": ...}, found " + describe(j));
            return false;
        }
        if (j.contains("prefab")) return parseInstance(j, origin, parentPath, label, out, depth);
        auto nameIt = j.find("name");
        if (nameIt == j.end()) {
            error(origin->file, at, "name", "expected a name, found none");
            return false;
        }
        if (!checkName(*nameIt, origin, at)) return false;
        out.name = nameIt->get<std::string>();
        out.origin = origin;
        // A prefab's root takes its instance's name in error lines too.
        out.label = join(parentPath, rename ? *rename : out.name);
        applyKeys(j, origin, out, out.label, depth);
        return true;
    }

    // A slash would make the name look like two steps of a path, and paths are how fields and
    // error lines refer to objects.
    bool checkName(const OJson& n, const Origin* origin, const std::string& at) {
        if (!n.is_string() || n.get<std::string>().empty() ||
            n.get<std::string>().find('/') != std::string::npos) {
            error(origin->file, at, "name", "expected a non-empty name without \"/\", found " + describe(n));
            return false;
        }
        return true;
    }

    // Loads the prefab's single root into out and then applies the instance's own keys over it.
    // The result is an ordinary declaration that remembers, through its origins, which paths start
    // at this object.
    bool parseInstance(const OJson& j, const Origin* origin, const std::string& parentPath,
                       const std::string& label, ObjDecl& out, int depth) {
        const OJson& p = j["prefab"];
        std::string at = parentPath.empty() ? label : parentPath + "/" + label;
        if (j.contains("name")) {
            if (!checkName(j["name"], origin, at)) return false;
            at = join(parentPath, j["name"].get<std::string>());
        }
        if (!p.is_string() || !safePrefabPath(p.get<std::string>())) {
            error(origin->file, at, "prefab", "expected a path under prefabs/, found " + describe(p));
            return false;
        }
        std::string rel = p.get<std::string>();
        // The extension may be left out. Adding it before the self-inclusion check makes "door"
        // and "door.json" the same prefab there.
        if (rel.size() < 5 || rel.compare(rel.size() - 5, 5, ".json") != 0) rel += ".json";
        // The stack holds only prefabs being read at this moment. Using a prefab twice side by
        // side is fine; meeting it again while still inside it would never end.
        if (std::find(prefabStack_.begin(), prefabStack_.end(), rel) != prefabStack_.end()) {
            error(origin->file, at, "prefab",
                  "expected a prefab that does not include itself, found \"" + rel + "\" inside itself");
            return false;
        }
        if (int(prefabStack_.size()) >= kMaxPrefabDepth) {
            error(origin->file, at, "prefab",
                  "expected prefabs nested at most " + std::to_string(kMaxPrefabDepth) +
                      " deep, found deeper");
            return false;
        }
        std::string file, found;
        std::optional<std::string> text = readPrefab(rel, file, found);
        if (!text) {
            error(origin->file, at, "prefab",
                  "expected a prefab file, found \"" + rel + "\" which names " + found);
            return false;
        }
        OJson root;
        if (!parse(*text, file, root)) return false;
        // The list is a deque, so adding another origin for a nested prefab leaves pointers to
        // earlier ones valid.
        Origin* po = &origins_.emplace_back(Origin{file, nullptr});
        if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array() ||
            root["objects"].size() != 1) {
            error(file, "", "objects",
                  "expected a prefab with exactly one root object, found " + describe(root));
            return false;
        }
        for (auto& [key, val] : root.items()) {
            // Gathered apart from the scene's own materials, because applyMaterials() gives the
            // scene's precedence.
            if (key == "materials")
                collectMaterials(val, po, prefabMaterials_);
            else if (key != "objects")
                error(file, "", key, "expected a prefab key (objects, materials), found \"" + key + "\"");
        }
        prefabStack_.push_back(rel);
        std::string instanceName = j.contains("name") ? j["name"].get<std::string>() : std::string();
        // The depth is passed on unchanged, since the prefab's root stands where the instance
        // stands. The new name goes along for the labels: a root "Door" used as "FrontDoor" is
        // reported as "FrontDoor".
        bool ok = parseObject(root["objects"][0], po, parentPath, label, out, depth,
                              instanceName.empty() ? nullptr : &instanceName);
        // Taken off before the result is tested, so a failed prefab does not stay on the stack and
        // block later uses.
        prefabStack_.pop_back();
        if (!ok) return false;
        // When the root is itself an instance, the inner call has already added its origin, and
        // this adds the outer one. Paths written in either file then start at the same object.
        out.instances.push_back(po);
        // Has to come before the instance's keys are applied: those keys override only what is
        // marked as inherited, and without the marks they would add second copies.
        markInherited(out);
        // The instance's own keys override the prefab's.
        std::string name = out.name;
        applyKeys(j, origin, out, join(parentPath, j.contains("name") ? j["name"].get<std::string>() : name),
                  depth);
        // The root is a fresh entry in the list it joins. If that list belongs to another prefab,
        // the outer parseInstance() marks it again.
        out.inherited = false;
        out.matched = false;
        return true;
    }

    // Clears the matches along with setting the marks, so each outer instance can override the
    // same children and components from the first one again.
    static void markInherited(ObjDecl& s) {
        s.inherited = true;
        s.matched = false;
        for (auto& c : s.comps)
            c.inherited = true, c.matched = false;
        for (auto& ch : s.children)
            markInherited(ch);
    }

    // Tries the conversion into a throwaway vector and reports failure with wording that suits the
    // key. The value is converted again when the object is built.
    bool checkVec3(const OJson& v, const Origin* origin, const std::string& at, const std::string& key,
                   const char* what) {
        Vec3 tmp;
        if (!ValueTraits<Vec3>::read(Json(v), tmp, {}).empty()) {
            error(origin->file, at, key, std::string("expected ") + what + ", found " + describe(v));
            return false;
        }
        return true;
    }

    void applyKeys(const OJson& j, const Origin* origin, ObjDecl& out, const std::string& at, int depth) {
        if (!j.is_object()) {
            error(origin->file, at, "", "expected an object, found " + describe(j));
            return;
        }
        for (auto& [key, val] : j.items()) {
            if (key == "name") {
                if (checkName(val, origin, at)) out.name = val.get<std::string>();
            } else if (key == "prefab") {
                // handled by parseInstance
            } else if (key == "tag") {
                if (!val.is_string())
                    error(origin->file, at, key, "expected a string, found " + describe(val));
                out.tag = {val, origin, true};
            } else if (key == "active") {
                if (!val.is_boolean())
                    error(origin->file, at, key, "expected a boolean, found " + describe(val));
                out.active = {val, origin, true};
            } else if (key == "position") {
                checkVec3(val, origin, at, key, "a 3-vector [x, y, z]");
                out.position = {val, origin, true};
            } else if (key == "rotation") {
                checkVec3(val, origin, at, key, "Euler degrees [x, y, z]");
                out.rotation = {val, origin, true};
            } else if (key == "scale") {
                // A zero or negative scale folds the object flat or inside out.
                if (checkVec3(val, origin, at, key, "a 3-vector [x, y, z]")) {
                    bool ok = true;
                    for (const OJson& e : val)
                        ok = ok && e.get<double>() > 0 && e.get<double>() <= 1e6;
                    if (!ok) {
                        error(origin->file, at, key,
                              "expected a scale above 0 and at most 1e6 on each axis, found " +
                                  describe(val));
                        continue;
                    }
                }
                out.scale = {val, origin, true};
            } else if (key == "components") {
                parseComponents(val, origin, at, out.comps);
            } else if (key == "children") {
                parseObjectList(val, origin, at, "children", out.children, depth + 1);
            } else {
                error(origin->file, at, key,
                      "expected an object key (name, tag, active, position, rotation, scale, components, "
                      "children, "
                      "prefab), found \"" +
                          key + "\"");
            }
        }
        if (!out.origin) out.origin = origin;
    }

    void parseComponents(const OJson& list, const Origin* origin, const std::string& at,
                         std::vector<CompDecl>& out) {
        if (!list.is_array()) {
            error(origin->file, at, "components", "expected a list of components, found " + describe(list));
            return;
        }
        // The prefab's components that entries of their type override, first one first.
        std::unordered_map<std::string, std::deque<size_t>> inherited;
        for (size_t k = 0; k < out.size(); ++k)
            if (out[k].inherited && !out[k].matched) inherited[out[k].type].push_back(k);
        for (size_t i = 0; i < list.size(); ++i) {
            const OJson& cj = list[i];
            const std::string label = "components[" + std::to_string(i) + "]";
            if (!cj.is_object()) {
                error(origin->file, at, label, "expected a component {\"type\": ...}, found " + describe(cj));
                continue;
            }
            auto t = cj.find("type");
            if (t == cj.end() || !t->is_string()) {
                error(origin->file, at, label + ".type",
                      "expected a registered type name, found " +
                          (t == cj.end() ? std::string("none") : describe(*t)));
                continue;
            }
            const std::string type = t->get<std::string>();
            const TypeInfo* info = registry::find(type);
            if (!info) {
                error(origin->file, at, type, "expected a registered component type, found \"" + type + "\"");
                continue;
            }
            if (!info->create) {
                error(origin->file, at, type,
                      "expected a type that scenes can add, found \"" + type + "\" which cannot be created");
                continue;
            }
            // The n-th entry of a type overrides the prefab's n-th component of that type.
            CompDecl* target = nullptr;
            if (auto it = inherited.find(type); it != inherited.end() && !it->second.empty()) {
                target = &out[it->second.front()];
                it->second.pop_front();
            }
            CompDecl fresh;
            if (target)
                target->matched = true;
            else {
                fresh.type = type;
                fresh.info = info;
            }
            CompDecl& decl = target ? *target : fresh;
            for (auto& [key, val] : cj.items()) {
                if (key == "type") continue;
                if (key == "enabled") {
                    if (!val.is_boolean())
                        error(origin->file, at, type + ".enabled",
                              "expected a boolean, found " + describe(val));
                    decl.enabled = {val, origin, true};
                    continue;
                }
                const FieldInfo* f = info->field(key);
                if (!f) {
                    error(origin->file, at, type + "." + key,
                          "expected a field of " + type + ", found \"" + key + "\"");
                    continue;
                }
                if (f->readOnly) {
                    error(origin->file, at, type + "." + key,
                          "expected a writable field, found the read-only field \"" + key + "\"");
                    continue;
                }
                const std::string& name = key;
                auto existing = std::find_if(decl.fields.begin(), decl.fields.end(),
                                             [&](auto& kv) { return kv.first == name; });
                if (existing != decl.fields.end())
                    existing->second = {val, origin, true};
                else
                    decl.fields.emplace_back(key, Value{val, origin, true});
            }
            if (!target) out.push_back(std::move(fresh));
        }
    }

    // The prefab's text, or nullopt with `found` saying what its path names instead.
    std::optional<std::string> readPrefab(const std::string& rel, std::string& file, std::string& found) {
        // Kept as the answer when no folder has the file. A reader supplied in the options
        // replaces the folder search altogether.
        found = "none";
        if (opt_.readPrefab) return opt_.readPrefab(rel, file);
        for (auto& dir : opt_.prefabDirs) {
            std::string path = dir + "/" + rel;
            std::error_code ec;
            // Looks at the entry itself without following a link, so even a broken link counts as
            // found. The first folder with such an entry decides, and later folders are not tried.
            if (!fs::exists(fs::symlink_status(path, ec))) continue;
            // A link in prefabs/ may point into another scene folder, never out of them.
            if (!insideAny(path, sceneRoots())) {
                found = fs::exists(path, ec) ? "a file outside the scene folders" : "none";
                return std::nullopt;
            }
            std::optional<std::string> text = readTextFile(path, found);
            // The path is handed back only with text, and becomes the name that errors inside the
            // prefab carry.
            if (text) file = path;
            return text;
        }
        return std::nullopt;
    }

    // The folders that hold the prefab folders, resolved once.
    const std::vector<fs::path>& sceneRoots() {
        if (roots_.empty())
            for (auto& dir : opt_.prefabDirs) {
                std::error_code ec;
                // A prefab folder "scenes/prefabs" gives the root "scenes", with links resolved.
                // That matches the resolved paths in insideAny(), which compares by text. The weak
                // form also works when the folder does not exist.
                fs::path root = fs::weakly_canonical(fs::absolute(dir, ec).parent_path(), ec);
                if (!ec) roots_.push_back(root);
            }
        return roots_;
    }

    // Holds a copy of the JSON, since a prefab's parsed tree is gone by the time materials are
    // applied.
    struct MaterialDecl {
        std::string name;
        OJson json;
        const Origin* origin;
    };

    // Checks and stores materials without touching the scene. An entry with bad keys is still
    // stored, but run() returns before it would be applied.
    void collectMaterials(const OJson& m, const Origin* origin, std::vector<MaterialDecl>& out) {
        if (!m.is_object()) {
            error(origin->file, "", "materials",
                  "expected an object of named materials, found " + describe(m));
            return;
        }
        for (auto& [name, val] : m.items()) {
            if (!val.is_object()) {
                error(origin->file, "", "materials." + name,
                      "expected a material {\"color\": ...}, found " + describe(val));
                continue;
            }
            for (auto& [key, v] : val.items()) {
                const std::string what = "materials." + name + "." + key;
                Json jv(v);
                std::string err;
                if (key == "color" || key == "emissionColor") {
                    Color c;
                    // Converted only to see whether it can be; the color itself is dropped.
                    err = ValueTraits<Color>::read(jv, c, {});
                } else if (key == "emission") {
                    if (!v.is_boolean()) err = "expected a boolean, found " + describe(v);
                } else if (key == "texture") {
                    if (!v.is_string() && !v.is_null()) err = "expected a texture name, found " + describe(v);
                } else if (key == "textureOffset" || key == "tiling") {
                    Vec2 o;
                    err = ValueTraits<Vec2>::read(jv, o, {});
                } else {
                    err = "expected a material key (color, emission, emissionColor, texture, textureOffset, "
                          "tiling), "
                          "found \"" +
                          key + "\"";
                }
                if (!err.empty()) error(origin->file, "", what, err);
            }
            out.push_back({name, val, origin});
        }
    }

    // Assigns the keys that were written and leaves the material's other properties as they are.
    // Reading needs no error checks here, as collectMaterials() has passed the same values.
    void applyMaterial(const MaterialDecl& m) {
        Material& mat = scene_.material(m.name);
        ResolveContext none;
        for (auto& [key, v] : m.json.items()) {
            Json jv(v);
            if (key == "color")
                ValueTraits<Color>::read(jv, mat.color, none);
            else if (key == "emissionColor")
                ValueTraits<Color>::read(jv, mat.emissionColor, none);
            else if (key == "emission")
                mat.setEmission(v.get<bool>());
            else if (key == "texture")
                mat.texture = v.is_null() ? std::string() : v.get<std::string>();
            else if (key == "textureOffset")
                ValueTraits<Vec2>::read(jv, mat.textureOffset, none);
            else if (key == "tiling")
                ValueTraits<Vec2>::read(jv, mat.tiling, none);
        }
    }

    // A prefab used several times adds its materials once per use, so the same name can appear
    // repeatedly; the sets make sure a prefab's version is applied at most once, and not at all
    // over the scene's own.
    void applyMaterials() {
        std::set<std::string> own;
        for (auto& m : ownMaterials_) {
            own.insert(m.name);
            applyMaterial(m);
        }
        // A scene's own entry of the same name wins; the first prefab to name one defines it.
        std::set<std::string> seen;
        for (auto& m : prefabMaterials_)
            if (!own.count(m.name) && seen.insert(m.name).second) applyMaterial(m);
    }

    // Names must differ among siblings only, since a path has to lead to one object. Checked after
    // merging, so a clash between a prefab's child and one added by its instance is caught too.
    void buildList(std::vector<ObjDecl>& decls, SceneObject* parent, std::vector<PendingComponent>& pending) {
        // Views into the declarations' names, valid because the list does not change during the
        // loop.
        std::unordered_set<std::string_view> names;
        names.reserve(decls.size());
        for (auto& s : decls) {
            if (!names.insert(s.name).second) {
                const std::string path = parent ? parent->path() + "/" + s.name : s.name;
                error(s.origin->file, path, "name",
                      "expected a name unique among its siblings, found \"" + s.name + "\" twice");
                // The repeated object is not created, but the rest of the list is still checked.
                continue;
            }
            build(s, parent, pending);
        }
    }

    // Creates one object, then its components, then its children, so a parent exists before what
    // hangs below it. The values are read without type checks because a declaration with errors
    // does not get this far.
    void build(ObjDecl& s, SceneObject* parent, std::vector<PendingComponent>& pending) {
        SceneObject& o = scene_.createObject(s.name, parent);
        // From here on, paths written in these prefabs can be resolved. setFields() depends on
        // this having happened for all instances.
        for (Origin* in : s.instances)
            in->base = &o;
        if (s.tag.set) o.setTag(s.tag.json.get<std::string>());
        Vec3 v;
        if (s.position.set && ValueTraits<Vec3>::read(Json(s.position.json), v, {}).empty())
            o.transform().setLocalPosition(v);
        if (s.rotation.set && ValueTraits<Vec3>::read(Json(s.rotation.json), v, {}).empty())
            o.transform().setLocalEuler(v);
        if (s.scale.set && ValueTraits<Vec3>::read(Json(s.scale.json), v, {}).empty())
            o.transform().setLocalScale(v);
        // Only false needs a call. It is made before the components are added, so they join an
        // object that is already inactive.
        if (s.active.set && !s.active.json.get<bool>()) o.setActive(false);
        for (auto& c : s.comps) {
            Component* comp = registry::addTo(o, *c.info);
            if (!comp) continue;
            if (c.enabled.set) comp->setEnabled(c.enabled.json.get<bool>());
            // Fields wait because a value may name an object further down the tree that is not
            // created yet.
            pending.push_back({comp, &c, &o});
        }
        buildList(s.children, &o, pending);
    }

    // Supplies the lookup for values from one origin. For an instance at "Hall/Door", a prefab's
    // path "Lamp" is tried as "Hall/Door/Lamp" first and then from the top of the scene. A value
    // the scene wrote has no base and starts at the top.
    ResolveContext contextFor(const Origin* origin) {
        ResolveContext ctx;
        ctx.scene = &scene_;
        Scene* scene = &scene_;
        // Read now and captured by value, so calling this before build() has run would lose the
        // instance's root.
        SceneObject* base = origin ? origin->base : nullptr;
        ctx.findObject = [scene, base](std::string_view p) -> SceneObject* {
            if (base) {
                // Lets a prefab refer to its own root without knowing the name its instance gives
                // it.
                if (p.empty() || p == ".") return base;
                if (SceneObject* o = base->find(p)) return o;
            }
            if (SceneObject* o = scene->find(p)) return o;
            // Objects that survive scene loads can be wired too.
            if (Runtime::exists()) return Runtime::current().persistentScene().find(p);
            return nullptr;
        };
        return ctx;
    }

    // A field that fails is reported and the next one is still tried, so one load lists all bad
    // fields of the component.
    void setFields(const PendingComponent& p) {
        for (auto& [key, val] : p.decl->fields) {
            std::string err = setField(*p.component, key, Json(val.json), contextFor(val.origin));
            std::string what = p.decl->type + "." + key;
            if (!err.empty()) {
                // "[2]: expected ..." from a list: the index belongs to the field's name.
                while (!err.empty() && err[0] == '[') {
                    // For "[2]: expected a number" the bracket closes at index 2, so "[2]" moves
                    // to the name, as in "Type.items[2]", and "expected a number" remains. The
                    // loop does the same for lists within lists.
                    size_t close = err.find("]: ");
                    if (close == std::string::npos) break;
                    what += err.substr(0, close + 1);
                    err = err.substr(close + 3);
                }
                error(val.origin->file, p.object->path(), what, err);
                continue;
            }
            // Only the end of the description is compared, so a longer one that finishes with
            // these words is checked as well.
            const FieldInfo* f = p.decl->info->field(key);
            if (opt_.clipExists && f && f->kind.size() >= 11 &&
                f->kind.compare(f->kind.size() - 11, 11, "a clip name") == 0)
                checkClips(val.json, val.origin->file, p.object->path(), what);
        }
    }

    // A script whose needed wire is empty would skip its work without a word: say so once,
    // with the object, and load on (the scene is still playable around it).
    void checkWired(const PendingComponent& p, const std::string& file) {
        if (!p.decl->info) return;
        for (const FieldInfo& f : p.decl->info->fields) {
            if (!f.required || !f.get) continue;
            Json v;
            f.get(*p.component, v);
            if (v.is_null() || (v.is_array() && v.empty()))
                unwired_.push_back(file + ": " + p.object->path() + ": " + p.decl->type + "." + f.name +
                                   ": expected " + f.kind +
                                   ", found none: the script does nothing without it");
        }
    }

    // Walks into lists, so a field holding several clips has each of them checked. An empty name
    // means no clip and is passed over.
    void checkClips(const OJson& v, const std::string& file, const std::string& path,
                    const std::string& what) {
        if (v.is_array()) {
            for (auto& e : v)
                checkClips(e, file, path, what);
            return;
        }
        if (!v.is_string() || v.get<std::string>().empty()) return;
        const std::string clip = v.get<std::string>();
        // The name is added to the set only when the clip is missing, so a missing clip used in
        // many places gives one warning per load. A warning does not fail the load.
        if (opt_.clipExists(clip) || !warnedClips_.insert(clip).second) return;
        warnings_.push_back("warning: " + file + ": " + path + ": " + what + ": expected a clip file for \"" +
                            clip + "\", found none; it plays as silence");
    }

    const SceneLoadOptions& opt_;
    std::vector<std::string>& errors_;
    std::vector<std::string>& warnings_;
    std::vector<std::string>& unwired_;
    std::string& sky_;
    Scene& scene_;
    // A deque because declarations and values keep pointers to its elements while more are added.
    std::deque<Origin> origins_;
    // The prefabs being read at this moment, outermost first.
    std::vector<std::string> prefabStack_;
    std::vector<MaterialDecl> ownMaterials_, prefabMaterials_;
    std::set<std::string> warnedClips_;
    std::vector<fs::path> roots_;
    const Origin* skyOrigin_ = nullptr;
    size_t objectCount_ = 0;
};

} // namespace

SceneLoader::SceneLoader(SceneLoadOptions options) : options_(std::move(options)) {}

bool SceneLoader::loadFile(const std::string& path, Scene& scene) {
    std::string found;
    std::optional<std::string> text = readTextFile(path, found);
    if (!text) {
        errors_.clear();
        warnings_.clear();
        unwired_.clear();
        errors_.push_back(path + ": -: file: expected a readable scene file, found " + found);
        return false;
    }
    return loadText(*text, path, scene);
}

bool SceneLoader::loadText(const std::string& text, const std::string& file, Scene& scene) {
    errors_.clear();
    warnings_.clear();
    unwired_.clear();
    sky_.clear();
    Build b(options_, errors_, warnings_, unwired_, sky_, scene);
    try {
        b.run(text, file);
    } catch (const std::exception& e) {
        errors_.push_back(file + ": -: json: expected a loadable scene, found an internal error (" +
                          std::string(e.what()) + ")");
    }
    if (!errors_.empty()) return false;
    for (auto& w : warnings_)
        log::debug(w);
    for (auto& u : unwired_)
        log::error(u);
    return true;
}

} // namespace hy
