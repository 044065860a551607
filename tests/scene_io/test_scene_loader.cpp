// Scene files: good files build what they say, bad files fail with one exact line each.

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Render.h"
#include "platform/scene_io/ReplayProbe.h"
#include "platform/scene_io/SceneLibrary.h"
#include "platform/scene_io/SceneLoader.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace hy;
namespace fs = std::filesystem;

namespace {

// Loads `text` as the scene "s" through the runtime, with in-memory prefabs.
class LoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log::clearLines();
        input() = Input();
    }

    // Registers `text` as a scene builder and loads it at once, returning whether that succeeded.
    // The builder fills `errors` on the way. Calling it again registers "s" anew, so one test can
    // try many files on the same runtime.
    bool load(const std::string& text, std::map<std::string, std::string> prefabs = {}) {
        SceneLoadOptions opt;
        // Stands in for reading files under prefabs/. The name arrives with its extension, so
        // "lamp" in a scene looks up "lamp.json". `file` is set even when nothing is found, and it
        // is the name that errors inside the prefab show. The map is captured by copy because the
        // callback is kept in the options.
        opt.readPrefab = [prefabs](const std::string& p, std::string& file) -> std::optional<std::string> {
            file = "prefabs/" + p;
            auto it = prefabs.find(p);
            if (it == prefabs.end()) return std::nullopt;
            return it->second;
        };
        // One clip exists, "beep". Other names take the path of a missing clip.
        opt.clipExists = [](const std::string& c) { return c == "beep"; };
        // Cleared here as well as assigned in the builder, so messages of an earlier load cannot
        // remain if the builder is not reached.
        errors.clear();
        // The options and text are copied into the builder, which stays registered after this
        // function returns.
        rt.registerScene("s", [this, opt, text](Scene& scene) {
            SceneLoader loader(opt);
            bool ok = loader.loadText(text, "s.json", scene);
            // Copied out because the loader is local to the builder.
            errors = loader.errors();
            // Returning false makes loadSceneNow() fail, and the half-built scene does not become
            // the active one.
            return ok;
        });
        return rt.loadSceneNow("s");
    }
    // Debug lines in the order they were logged. Both the probe's "create" lines and the loader's
    // warnings use this channel, so a test that wants one kind has to filter.
    std::vector<std::string> debugLines() const {
        std::vector<std::string> v;
        for (auto& l : log::lines())
            if (l.channel == LogChannel::Debug) v.push_back(l.text);
        return v;
    }

    Runtime rt;
    std::vector<std::string> errors;
};

// One file that touches most of the format: materials, transform values, references, an inactive
// object, a disabled component and a button binding.
TEST_F(LoaderTest, GoodFileBuildsObjectsFieldsReferencesAndMaterials) {
    // A refers to B/C before B appears in the file, so references can be resolved only after the
    // objects have been built. The label after the closing bracket shows the first error if the
    // load fails.
    ASSERT_TRUE(load(R"({
      "materials": { "Paint": { "color": "#FF000080", "emission": true, "textureOffset": [0.5, 0] } },
      "objects": [
        { "name": "A", "tag": "Manager", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
          "components": [
            { "type": "ReplayProbe", "label": "a", "target": "B/C", "display": "B/C", "mode": "Spin",
              "watchKey": "LeftShift", "items": [4, 5], "material": "Paint", "paint": [0, 1, 0, 1], "clip": "beep" },
            { "type": "MeshRenderer", "material": "Paint" },
            { "type": "AudioSource", "enabled": false, "volume": 0.25 }
          ],
          "children": [ { "name": "Kid", "components": [ { "type": "ReplayProbe", "label": "kid" } ] } ] },
        { "name": "B", "active": false,
          "children": [ { "name": "C", "components": [
            { "type": "Text", "text": "hi" },
            { "type": "ReplayProbe", "label": "c" },
            { "type": "Button", "onClick": [ { "target": "A", "component": "ReplayProbe", "handler": "Add", "arg": 3 } ] }
          ] } ] }
      ]
    })"))
        << (errors.empty() ? "" : errors[0]);
    // Dereferenced without a check because the fatal assertion above means the load succeeded.
    Scene& s = *rt.activeScene();
    SceneObject* a = s.find("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->tag(), "Manager");
    EXPECT_EQ(a->transform().localPosition(), Vec3(1, 2, 3));
    // Compared with a tolerance, since the angle is read back from the stored rotation.
    EXPECT_NEAR(a->transform().localEuler().y, 90, 1e-3);
    EXPECT_EQ(a->transform().localScale(), Vec3(2, 2, 2));
    // Checks the object's own flag, which the file sets to false.
    EXPECT_FALSE(s.find("B")->activeSelf());

    auto* p = a->get<ReplayProbe>();
    ASSERT_TRUE(p);
    // A forward reference, and a component reference by its object's path.
    EXPECT_EQ(p->target, s.find("B/C"));
    // The file gives an object path, but the field holds a pointer to that object's Text, so the
    // loader picks the component from the field's type.
    EXPECT_EQ(p->display, s.find("B/C")->get<Text>());
    EXPECT_EQ(p->mode, ProbeMode::Spin);
    EXPECT_EQ(p->watchKey, Key::LeftShift);
    EXPECT_EQ(p->items, (std::vector<int>{4, 5}));
    EXPECT_EQ(p->clip.name, "beep");
    // Everything that names a material shares it.
    Material* m = s.findMaterial("Paint");
    ASSERT_TRUE(m);
    // Pointers are compared, not colours: the probe and the renderer must hold the very material
    // that the scene finds by name, so a change to it shows in both.
    EXPECT_EQ(p->material, m);
    EXPECT_EQ(a->get<MeshRenderer>()->material, m);
    EXPECT_TRUE(m->emission());
    // The last two hex digits of "#FF000080" are the alpha: 0x80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(m->color.a, 128 / 255.0f, 1e-6);
    // A disabled component still gets its other fields, as the volume on the next line shows.
    EXPECT_FALSE(a->get<AudioSource>()->enabled());
    EXPECT_FLOAT_EQ(a->get<AudioSource>()->volume, 0.25f);

    // "When created" in scene order; the inactive object's behaviour waits.
    EXPECT_EQ(debugLines(), (std::vector<std::string>{"a: create", "kid: create"}));

    // The binding calls the handler with its argument.
    s.find("B")->setActive(true);
    // The click is only queued and the next frame delivers it. B was made active first because the
    // button sits beneath it. The handler is Add with the argument 3, so the count goes from 0 to
    // 3.
    s.find("B/C")->get<Button>()->queueClick();
    rt.frame(1.0 / 60);
    EXPECT_EQ(p->count, 3);
}

// The clip "ghost" is used twice in one object but warned about once, with the first use named.
// "beep" exists and gives no warning.
TEST_F(LoaderTest, MissingClipLoadsAsSilenceWithOneWarning) {
    ASSERT_TRUE(load(R"({"objects": [
        {"name": "A", "components": [{"type": "AudioSource", "clip": "ghost"}, {"type": "ReplayProbe", "clip": "ghost"}]},
        {"name": "B", "components": [{"type": "AudioSource", "clip": "beep"}]}]})"));
    std::vector<std::string> warnings;
    // The probe logs its own line on the same channel, so only lines that start with "warning:"
    // are kept. Searching backwards from position 0 is a prefix test.
    for (auto& l : debugLines())
        if (l.rfind("warning:", 0) == 0) warnings.push_back(l);
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "warning: s.json: A: AudioSource.clip: expected a clip file for \"ghost\", found none; it "
                  "plays as silence"}));
    // The name survives although no file backs it, so the field still shows what the scene asked
    // for.
    EXPECT_EQ(rt.activeScene()->find("A")->get<AudioSource>()->clip.name, "ghost");
}

// A script left without a wire it needs is named once at load, with its object, and the
// scene still loads; a wire set here or in the prefab it comes from is enough.
TEST_F(LoaderTest, AMissingNeededWireIsReportedOnceWithItsObject) {
    ASSERT_TRUE(load(R"({"objects": [
        {"name": "Panel", "components": [{"type": "Image"}]},
        {"name": "Frame", "children": [{"name": "Parts", "components": [{"type": "ShownWith"}]}]},
        {"name": "Wired", "components": [{"type": "ShownWith", "source": "Panel"}]},
        {"name": "FromPrefab", "prefab": "parts.json"},
        {"name": "Cleared", "prefab": "parts.json", "components": [{"type": "ShownWith", "source": null}]}]})",
                     {{"parts.json", R"({"objects": [{"name": "P", "components": [{"type": "Image"},
                         {"type": "ShownWith", "source": "."}]}]})"}}))
        << (errors.empty() ? "" : errors[0]);
    std::vector<std::string> errs;
    for (auto& l : log::lines())
        if (l.channel == LogChannel::Error) errs.push_back(l.text);
    const std::string tail =
        ": expected the path of an object with the component, found none: the script does nothing without it";
    EXPECT_EQ(errs, (std::vector<std::string>{"s.json: Frame/Parts: ShownWith.source" + tail,
                                              "s.json: Cleared: ShownWith.source" + tail}));
}

// `what` labels the case when it fails, `text` is the scene file and `line` is the one error it
// must give.
struct BadCase {
    const char* what;
    const char* text;
    const char* line;
};

TEST_F(LoaderTest, BadFilesFailWithOneExactLine) {
    // The first prefab holds an instance of itself one level down, the second has two root
    // objects. Both are valid JSON and fail only when a scene uses them.
    const std::map<std::string, std::string> prefabs = {
        {"self.json", R"({"objects": [{"name": "S", "children": [{"name": "I", "prefab": "self"}]}]})"},
        {"two.json", R"({"objects": [{"name": "X"}, {"name": "Y"}]})"},
    };
    // The messages share one form: file, object path, place in the object, what was expected and
    // what was found. A "-" stands where no object is concerned, and objects[0] is used when the
    // object has no usable name. Errors inside a prefab name the prefab file but the instance's
    // path, so the root S of self.json appears as P and its child as P/I. 1e39 is valid JSON but
    // beyond the largest float, about 3.4e38, so it is refused.
    const BadCase cases[] = {
        {"malformed JSON", "{\"objects\": [\n  {\"name\": \"A\",}\n]}",
         "s.json: -: json: expected valid JSON, found syntax error while parsing object key - unexpected "
         "'}'; "
         "expected string literal at line 2, column 16"},
        {"not an object", "[1]", "s.json: -: json: expected a scene object {\"objects\": [...]}, found [1]"},
        {"top-level key", R"({"objets": []})",
         "s.json: -: objets: expected a top-level key (objects, materials, sky), found \"objets\""},
        {"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "s.json: A: Nope: expected a registered component type, found \"Nope\""},
        {"component without type", R"({"objects": [{"name": "A", "components": [{"text": "x"}]}]})",
         "s.json: A: components[0].type: expected a registered type name, found none"},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Text", "txt": "x"}]}]})",
         "s.json: A: Text.txt: expected a field of Text, found \"txt\""},
        {"read-only field",
         R"({"objects": [{"name": "A", "components": [{"type": "AudioSource", "playing": true}]}]})",
         "s.json: A: AudioSource.playing: expected a writable field, found the read-only field \"playing\""},
        {"wrong form", R"({"objects": [{"name": "A", "components": [{"type": "Text", "text": 3}]}]})",
         "s.json: A: Text.text: expected a string, found 3"},
        {"enabled not a boolean",
         R"({"objects": [{"name": "A", "components": [{"type": "Text", "enabled": 1}]}]})",
         "s.json: A: Text.enabled: expected a boolean, found 1"},
        {"list element",
         R"({"objects": [{"name": "A", "components": [{"type": "ReplayProbe", "items": [1, "x"]}]}]})",
         "s.json: A: ReplayProbe.items[1]: expected an integer, found \"x\""},
        {"enum name",
         R"({"objects": [{"name": "A", "components": [{"type": "ReplayProbe", "mode": "Fly"}]}]})",
         "s.json: A: ReplayProbe.mode: expected one of \"Idle\" \"Move\" \"Spin\", found \"Fly\""},
        {"key name",
         R"({"objects": [{"name": "A", "components": [{"type": "ReplayProbe", "watchKey": "Spacebar"}]}]})",
         "s.json: A: ReplayProbe.watchKey: expected a key name, found \"Spacebar\""},
        {"colour",
         R"({"objects": [{"name": "A", "components": [{"type": "ReplayProbe", "paint": "#GG0000FF"}]}]})",
         "s.json: A: ReplayProbe.paint: expected a colour [r, g, b, a] or \"#RRGGBBAA\", found "
         "\"#GG0000FF\""},
        {"path that names nothing",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "ReplayProbe", "target": "A/C"}]}]}]})",
         "s.json: A/B: ReplayProbe.target: expected an object path, found \"A/C\" which names nothing"},
        {"object without the component",
         R"({"objects": [{"name": "A", "components": [{"type": "ReplayProbe", "display": "A"}]}]})",
         "s.json: A: ReplayProbe.display: expected an object with a Text component, found \"A\" without one"},
        {"material",
         R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "material": "Nope"}]}]})",
         "s.json: A: MeshRenderer.material: expected a material name, found \"Nope\" which names no "
         "material"},
        {"material key", R"({"materials": {"M": {"colour": [1, 1, 1, 1]}}, "objects": []})",
         "s.json: -: materials.M.colour: expected a material key (color, emission, emissionColor, texture, "
         "textureOffset, tiling), found \"colour\""},
        {"handler the target lacks",
         R"({"objects": [{"name": "A", "components": [{"type": "ReplayProbe"},
             {"type": "Button", "onClick": [{"target": "A", "component": "ReplayProbe", "handler": "Nope"}]}]}]})",
         "s.json: A: Button.onClick[0]: expected a handler of ReplayProbe, found \"Nope\""},
        {"binding target without the component",
         R"({"objects": [{"name": "A", "components": [
             {"type": "Button", "onClick": [{"target": "A", "component": "ReplayProbe", "handler": "Count"}]}]}]})",
         "s.json: A: Button.onClick[0]: expected an object with a ReplayProbe component, found \"A\" without "
         "one"},
        {"missing prefab", R"({"objects": [{"name": "P", "prefab": "ghost"}]})",
         "s.json: P: prefab: expected a prefab file, found \"ghost.json\" which names none"},
        {"prefab path outside prefabs/", R"({"objects": [{"name": "P", "prefab": "../secret"}]})",
         "s.json: P: prefab: expected a path under prefabs/, found \"../secret\""},
        {"self-including prefab", R"({"objects": [{"name": "P", "prefab": "self"}]})",
         "prefabs/self.json: P/I: prefab: expected a prefab that does not include itself, found "
         "\"self.json\" inside "
         "itself"},
        {"prefab with two roots", R"({"objects": [{"name": "P", "prefab": "two"}]})",
         "prefabs/two.json: -: objects: expected a prefab with exactly one root object, found "
         "{\"objects\":[{\"name\":\"X\"},{\"name\":\"Y\"}]}"},
        {"duplicate sibling names",
         R"({"objects": [{"name": "A", "children": [{"name": "K"}, {"name": "K"}]}]})",
         "s.json: A/K: name: expected a name unique among its siblings, found \"K\" twice"},
        {"missing name", R"({"objects": [{"tag": "x"}]})",
         "s.json: objects[0]: name: expected a name, found none"},
        {"name with a slash", R"({"objects": [{"name": "A/B"}]})",
         "s.json: objects[0]: name: expected a non-empty name without \"/\", found \"A/B\""},
        {"position", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         "s.json: A: position: expected a 3-vector [x, y, z], found [1,2]"},
        {"object key", R"({"objects": [{"name": "A", "colour": 1}]})",
         "s.json: A: colour: expected an object key (name, tag, active, position, rotation, scale, "
         "components, "
         "children, prefab), found \"colour\""},
        {"sky", R"({"sky": "Nope", "objects": []})",
         "s.json: -: sky: expected a material name, found \"Nope\" which names no material"},
        {"float overflow in a vector", R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})",
         "s.json: A: position: expected a 3-vector [x, y, z], found [1e+39,0,0]"},
        {"float overflow in a field",
         R"({"objects": [{"name": "A", "components": [{"type": "ReplayProbe", "speed": -1e39}]}]})",
         "s.json: A: ReplayProbe.speed: expected a number, found -1e+39"},
        {"duplicate key", R"({"objects": [{"name": "A", "position": [1, 2, 3], "position": [0, 0, 0]}]})",
         "s.json: -: json: expected each key once in an object, found \"position\" twice"},
        {"duplicate key at the top", R"({"objects": [], "objects": []})",
         "s.json: -: json: expected each key once in an object, found \"objects\" twice"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The runtime and log are shared by the cases, so the log is emptied between them.
        log::clearLines();
        EXPECT_FALSE(load(c.text, prefabs));
        // The whole list is compared, so a second message that follows from the first problem
        // would fail the case.
        EXPECT_EQ(errors, std::vector<std::string>{c.line});
        // Null is the right answer because no file in this loop loads, so there is no earlier
        // scene to remain.
        EXPECT_EQ(rt.activeScene(), nullptr) << "a bad file must not become the scene";
    }
}

// The file is one object over the limit, and the refusal must be a single line and not one for
// each object.
TEST_F(LoaderTest, TheObjectCapIsCheckedBeforeTheWork) {
    std::string many = "{\"objects\": [";
    // Makes the objects o0 to o100000, which is 100001 of them. The first one over the limit has
    // index 100000, the number in the expected message. The comma is left out before the first
    // object.
    for (int i = 0; i < 100001; ++i)
        many += std::string(i ? "," : "") + "{\"name\": \"o" + std::to_string(i) + "\"}";
    EXPECT_FALSE(load(many + "]}"));
    EXPECT_EQ(errors,
              std::vector<std::string>{"s.json: objects[100000]: objects: expected at most 100000 objects, "
                                       "found more"});
    // Keys of separate objects may repeat; only one object's own keys must differ.
    EXPECT_TRUE(load(R"({"objects": [{"name": "A", "children": [{"name": "A"}]}, {"name": "B"}]})"));
}

// Loading does not stop at the first problem: the errors of two objects come back together, in
// file order.
TEST_F(LoaderTest, EveryProblemOfAFileIsReported) {
    EXPECT_FALSE(load(R"({"objects": [{"name": "A", "components": [{"type": "Text", "text": 1, "shown": 2}]},
                                      {"name": "B", "components": [{"type": "Light", "range": "far"}]}]})"));
    EXPECT_EQ(errors, (std::vector<std::string>{"s.json: A: Text.text: expected a string, found 1",
                                                "s.json: A: Text.shown: expected a boolean, found 2",
                                                "s.json: B: Light.range: expected a number, found \"far\""}));
    // Problems with the file's shape come first; values are checked once the shape is right.
    EXPECT_FALSE(
        load(R"({"objects": [{"name": "A", "position": "up", "components": [{"type": "Text", "text": 1}]},
                                      {"name": "B", "colour": 1}]})"));
    // The bad position and the unknown key "colour" are problems of shape and make two. The Text
    // value 1 is wrong as well, but it is not counted, because values are not looked at while the
    // shape is wrong.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "s.json: A: position: expected a 3-vector [x, y, z], found \"up\"");
}

// Builds four instances from three prefabs and checks where each value comes from: the inner
// prefab, the prefab around it or the scene. The nearer to the scene a value is written, the
// higher it ranks.
TEST_F(LoaderTest, PrefabInstancesTakeOverridesAtEveryDepth) {
    // lamp is the base. post holds a lamp as its child Head and sets the light's range to 7. In
    // floodlight the root itself is a lamp, so two prefabs describe the same object.
    const std::map<std::string, std::string> prefabs = {
        {"lamp.json", R"({
          "materials": { "Glass": { "color": [1, 1, 0, 1] }, "Shared": { "emission": true } },
          "objects": [ { "name": "Lamp", "tag": "Lamp", "position": [0, 1, 0],
            "components": [ { "type": "Light", "intensity": 2, "range": 5 },
                            { "type": "ReplayProbe", "label": "lamp", "target": "Bulb", "material": "Glass" } ],
            "children": [ { "name": "Bulb", "position": [0, 0.5, 0],
                            "components": [ { "type": "Text", "text": "bulb" } ] } ] } ]
        })"},
        {"post.json", R"({ "objects": [ { "name": "Post",
            "children": [ { "name": "Head", "prefab": "lamp", "components": [ { "type": "Light", "range": 7 } ] } ] } ] })"},
        // A prefab whose root is an instance of another: the inner prefab's paths still
        // name the parts under the shared root.
        {"floodlight.json", R"({ "objects": [ { "name": "Flood", "prefab": "lamp",
            "components": [ { "type": "Light", "range": 20 } ], "children": [ { "name": "Hood" } ] } ] })"},
    };
    // Components of an instance are matched by type and children by name. In Custom the Light and
    // Bulb therefore change what lamp made, while the Text and Extra, which lamp's root lacks, are
    // added.
    ASSERT_TRUE(load(R"({
      "materials": { "Shared": { "emission": false } },
      "objects": [
        { "name": "Plain", "prefab": "lamp" },
        { "name": "Custom", "prefab": "lamp.json", "tag": "Special",
          "components": [ { "type": "Light", "range": 9 }, { "type": "Text", "text": "added" } ],
          "children": [ { "name": "Bulb", "components": [ { "type": "Text", "text": "changed" } ] },
                        { "name": "Extra" } ] },
        { "name": "Street", "children": [
          { "name": "Post1", "prefab": "post",
            "children": [ { "name": "Head", "active": false,
                            "children": [ { "name": "Bulb", "position": [0, 3, 0] } ] } ] } ] },
        { "name": "Yard", "prefab": "floodlight" }
      ]
    })",
                     prefabs))
        << (errors.empty() ? "" : errors[0]);
    Scene& s = *rt.activeScene();

    SceneObject* plain = s.find("Plain");
    ASSERT_TRUE(plain);
    // The tag comes from the prefab, but the name is the instance's, so the object is found as
    // Plain and not as Lamp.
    EXPECT_EQ(plain->tag(), "Lamp");
    EXPECT_FLOAT_EQ(plain->get<Light>()->range, 5);
    // A path in a prefab names the instance's own child.
    EXPECT_EQ(plain->get<ReplayProbe>()->target, s.find("Plain/Bulb"));

    SceneObject* custom = s.find("Custom");
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->tag(), "Special");
    // The scene gives Custom no position, so the prefab's [0, 1, 0] remains.
    EXPECT_EQ(custom->transform().localPosition(), Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(custom->get<Light>()->range, 9);
    // An override works field by field: the range became 9, but the intensity of 2 written in the
    // prefab is kept.
    EXPECT_FLOAT_EQ(custom->get<Light>()->intensity, 2);
    EXPECT_EQ(custom->get<Text>()->text, "added");
    // The prefab says "Bulb", which here means Custom/Bulb. Each instance must point to its own
    // child and not to that of Plain.
    EXPECT_EQ(custom->get<ReplayProbe>()->target, s.find("Custom/Bulb"));
    EXPECT_EQ(s.find("Custom/Bulb")->get<Text>()->text, "changed");
    // The override changed the Text already there. A second component would mean that it had been
    // added instead.
    EXPECT_EQ(s.find("Custom/Bulb")->components().size(), 1u);
    EXPECT_TRUE(s.find("Custom/Extra"));

    // A prefab inside a prefab, overridden from the scene two levels down.
    SceneObject* head = s.find("Street/Post1/Head");
    ASSERT_TRUE(head);
    EXPECT_FALSE(head->activeSelf());
    // The 7 is post's override of lamp's 5. The scene changes only the active flag of Head, so it
    // must not disturb the light.
    EXPECT_FLOAT_EQ(head->get<Light>()->range, 7);
    // Set from the scene through two prefabs, replacing the [0, 0.5, 0] that lamp gives the bulb.
    EXPECT_EQ(s.find("Street/Post1/Head/Bulb")->transform().localPosition(), Vec3(0, 3, 0));
    EXPECT_EQ(head->get<ReplayProbe>()->target, s.find("Street/Post1/Head/Bulb"));

    // Lamp, Flood and Yard are one object here, under the name the scene gave. Hood comes from
    // floodlight and Bulb from lamp, and both end up as its children.
    SceneObject* flood = s.find("Yard");
    ASSERT_TRUE(flood);
    EXPECT_FLOAT_EQ(flood->get<Light>()->range, 20);
    EXPECT_TRUE(s.find("Yard/Hood"));
    // The path was written in lamp, two prefabs down, and still resolves under the shared root.
    EXPECT_EQ(flood->get<ReplayProbe>()->target, s.find("Yard/Bulb"));

    // Prefab materials are the scene's too; the scene's own entry of a name wins.
    EXPECT_EQ(plain->get<ReplayProbe>()->material, s.findMaterial("Glass"));
    // lamp sets the emission of "Shared" to true and the scene sets it to false, so false shows
    // that the scene's entry was used.
    EXPECT_FALSE(s.findMaterial("Shared")->emission());
}

// Checks which file is blamed when a value may come from either the prefab or the scene that
// overrides it.
TEST_F(LoaderTest, AnErrorInAPrefabNamesThePrefabFile) {
    const std::map<std::string, std::string> prefabs = {
        {"bad.json", R"({"objects": [{"name": "B", "components": [{"type": "Light", "range": "far"}]}]})"}};
    // The scene itself is correct here. The path shows the instance's name Inst, although the
    // prefab calls its root B.
    EXPECT_FALSE(load(R"({"objects": [{"name": "Inst", "prefab": "bad"}]})", prefabs));
    EXPECT_EQ(errors, std::vector<std::string>{
                          "prefabs/bad.json: Inst: Light.range: expected a number, found \"far\""});
    // An override's error names the scene file.
    EXPECT_FALSE(load(
        R"({"objects": [{"name": "Inst", "prefab": "bad", "components": [{"type": "Light", "range": 1, "intensity": "x"}]}]})",
        prefabs));
    // The scene's range of 1 replaces the prefab's "far" before values are checked, so that error
    // is gone. What is left is the scene's own bad intensity, blamed on s.json. The source file is
    // thus tracked for each value and not for the whole object.
    EXPECT_EQ(errors,
              std::vector<std::string>{"s.json: Inst: Light.intensity: expected a number, found \"x\""});
}

// ---- the folder catalogue ----

class LibraryTest : public ::testing::Test {
  protected:
    // Gives each test a folder of its own, named after the test, and empties it first in case an
    // earlier run left files behind.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("hy-scenes-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        log::clearLines();
    }
    // The store belongs to the whole process and a test may have opened it on a file in this
    // folder. Switching it to memory first lets go of that file before the folder is removed.
    void TearDown() override {
        prefs().open(":memory:");
        fs::remove_all(dir);
    }
    // Creates the parent folders too, so `rel` may hold a path. The temporary stream closes at the
    // end of its statement, so a library that scans right afterwards sees the full text.
    void write(const std::string& rel, const std::string& text) {
        fs::path p = dir / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // Binary, because one test compares the store's file byte for byte.
    static std::string readAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir;
};

// A scene is known by its file name without folder or extension, so menu/giris.json is "giris".
// Prefabs and clips in the same tree must not turn up as scenes.
TEST_F(LibraryTest, FindsScenesByFileNameSkippingPrefabsAndRejectsDuplicates) {
    write("menu/giris.json", R"({"objects": []})");
    write("oyun.json", R"({"objects": [{"name": "Lamp", "prefab": "lamp"}]})");
    write("prefabs/lamp.json", R"({"objects": [{"name": "Lamp"}]})");
    write("audio/beep.wav", "");
    SceneLibrary lib;
    lib.addFolder(dir.string());
    EXPECT_TRUE(lib.errors().empty());
    std::vector<std::string> names;
    for (auto& e : lib.scenes())
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"giris", "oyun"}));
    EXPECT_TRUE(lib.clipExists("beep"));
    // Paths are compared in their generic form, with forward slashes, as the library reports them.
    EXPECT_EQ(lib.clipFile("beep"), (dir / "audio/beep.wav").generic_string());
    EXPECT_FALSE(lib.clipExists("boop"));
    // The game's own clips need no file.
    EXPECT_TRUE(lib.clipExists("engine_diesel"));
    // A built-in clip exists but has no file, so an empty path here does not mean that the clip is
    // missing; clipExists() is the call that tells.
    EXPECT_EQ(lib.clipFile("engine_diesel"), "");

    Runtime rt;
    lib.registerWith(rt);
    // Loads through the runtime to show that the prefab is found in the folder's own prefabs/.
    ASSERT_TRUE(rt.loadSceneNow("oyun"));
    EXPECT_TRUE(rt.activeScene()->find("Lamp"));

    // Written after the first library scanned the folder, so a new library is needed to see both
    // files.
    write("other/giris.json", R"({"objects": []})");
    SceneLibrary dup;
    dup.addFolder(dir.string());
    // The message starts with the second file found and names the first one after "also in".
    EXPECT_EQ(dup.errors(),
              std::vector<std::string>{(dir / "other/giris.json").generic_string() +
                                       ": -: name: expected a unique scene name, found \"giris\" also in " +
                                       (dir / "menu/giris.json").generic_string()});
    SceneLibrary missing;
    missing.addFolder((dir / "nowhere").string());
    EXPECT_EQ(missing.errors().size(), 1u);
}

// A scene file that is a link out of the scene folders is not read (its first bytes would
// show in the parse error); a link within them is a scene like any other.
TEST_F(LibraryTest, ASceneLinkedFromOutsideTheSceneFoldersIsNotRead) {
    fs::path outside =
        fs::temp_directory_path() / ("hy-outside-scene-" + std::to_string(::getpid()) + ".json");
    std::ofstream(outside) << "secret text";
    write("real.json", R"({"objects": [{"name": "R"}]})");
    fs::create_symlink(outside, dir / "linked.json");
    fs::create_symlink(dir / "real.json", dir / "inner.json");
    SceneLibrary lib;
    lib.addFolder(dir.string());
    fs::remove(outside);
    EXPECT_EQ(lib.find("linked"), nullptr);
    EXPECT_NE(lib.find("inner"), nullptr);
    EXPECT_TRUE(lib.errors().empty());
    ASSERT_EQ(log::lines().size(), 1u);
    EXPECT_EQ(log::lines()[0].text,
              (dir / "linked.json").generic_string() +
                  ": -: file: expected a scene file inside the scene folders, found a link "
                  "to a file outside them; it is not read");
}

// Tries links, a folder and an oversized file in places where a plain JSON file belongs, first as
// prefabs and then as scenes given to the loader directly.
TEST_F(LibraryTest, OnlyRegularFilesOfBoundedSizeAreRead) {
    write("prefabs/lamp.json", R"({"objects": [{"name": "Lamp"}]})");
    write("uses_zero.json", R"({"objects": [{"name": "Z", "prefab": "zero"}]})");
    write("uses_outside.json", R"({"objects": [{"name": "O", "prefab": "outside"}]})");
    write("uses_folder.json", R"({"objects": [{"name": "F", "prefab": "folder"}]})");
    write("uses_lamp.json", R"({"objects": [{"name": "L", "prefab": "inner"}]})");
    // A folder whose name ends in .json, so the name alone would pass for a prefab.
    fs::create_directories(dir / "prefabs/folder.json");
    fs::create_symlink("/dev/zero", dir / "prefabs/zero.json");
    // Lies beside the test folder and not in it. Its content is a valid prefab, so a refusal can
    // be due only to its place.
    fs::path outside =
        fs::temp_directory_path() / ("hy-outside-prefab-" + std::to_string(::getpid()) + ".json");
    std::ofstream(outside) << R"({"objects": [{"name": "Out"}]})";
    fs::create_symlink(outside, dir / "prefabs/outside.json");
    // A link that stays inside the scene folder is fine.
    fs::create_symlink(dir / "prefabs/lamp.json", dir / "prefabs/inner.json");

    SceneLibrary lib;
    lib.addFolder(dir.string());
    Runtime rt;
    lib.registerWith(rt);
    struct Case {
        const char* scene;
        std::string line; // "" when the scene loads
    };
    // The text starts after the scene file's name. The link to /dev/zero is reported for pointing
    // outside the folders and not for its kind, so the place is checked first.
    const Case cases[] = {
        {"uses_zero",
         ": Z: prefab: expected a prefab file, found \"zero.json\" which names a file outside the "
         "scene folders"},
        {"uses_outside",
         ": O: prefab: expected a prefab file, found \"outside.json\" which names a file outside "
         "the scene folders"},
        {"uses_folder", ": F: prefab: expected a prefab file, found \"folder.json\" which names a folder"},
        {"uses_lamp", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        log::clearLines();
        // An empty line marks the case that must load, so one comparison covers both outcomes.
        EXPECT_EQ(rt.loadSceneNow(c.scene), c.line.empty());
        if (c.line.empty()) continue;
        ASSERT_FALSE(log::lines().empty());
        // The scene's path is put together again from its name: the folder, "uses_zero", ".json"
        // and then the expected text.
        EXPECT_EQ(log::lines().back().text, (dir / c.scene).generic_string() + ".json" + c.line);
    }
    // TearDown removes only the test's own folder, and this file is not in it.
    fs::remove(outside);

    // Without a library there are no scene folders to be outside of, so /dev/zero is refused here
    // for not being a regular file.
    SceneLoader loader;
    Scene scene("s");
    EXPECT_FALSE(loader.loadFile("/dev/zero", scene));
    EXPECT_EQ(loader.errors(), std::vector<std::string>{"/dev/zero: -: file: expected a readable scene file, "
                                                        "found a file that is not a regular file"});
    // One byte over the limit is refused without being parsed.
    fs::resize_file(dir / "uses_lamp.json", (64u << 20) + 1);
    // The limit is 64 << 20 = 67108864 bytes and the file was stretched to 67108865. The same
    // loader is used again and lists just the new error, so a load does not keep the errors of the
    // one before.
    EXPECT_FALSE(loader.loadFile((dir / "uses_lamp.json").string(), scene));
    EXPECT_EQ(loader.errors(), std::vector<std::string>{(dir / "uses_lamp.json").string() +
                                                        ": -: file: expected a readable scene file, found a "
                                                        "file larger than 64 MiB"});
}

// Two folders may not normally share a scene name, but one folder added by the player may take the
// place of a scene that came with the game.
TEST_F(LibraryTest, APlayersFolderMayReplaceAShippedSceneAndAFolderCountsOnce) {
    write("giris.json", R"({"objects": [{"name": "Mine"}]})");
    SceneLibrary lib;
    lib.addShippedFolder();
    const SceneLibrary::Entry* shipped = lib.find("giris");
    ASSERT_TRUE(shipped) << "the game's own folder is found beside the executable";
    EXPECT_TRUE(shipped->shipped);
    // Copied as a string because `shipped` points into the library, whose entry for this name
    // changes when the folder is added.
    const std::string shippedFile = shipped->file;
    const size_t count = lib.scenes().size();
    lib.addFolder(dir.string());
    // The same folder again, spelled with a trailing slash here and reached through a link below.
    // Counted as a new folder, it would clash with itself over "giris".
    lib.addFolder(dir.string() + "/");
    fs::create_directory_symlink(dir, dir.string() + "-link");
    lib.addFolder(dir.string() + "-link");
    // Removes the link and not the folder behind it. The link lies outside the folder, so TearDown
    // would not reach it.
    fs::remove(dir.string() + "-link");
    EXPECT_TRUE(lib.errors().empty());
    // The count is unchanged because the player's file took over the existing entry and was not
    // added next to it.
    EXPECT_EQ(lib.scenes().size(), count);
    EXPECT_EQ(lib.find("giris")->file, (dir / "giris.json").generic_string());
    ASSERT_FALSE(log::lines().empty());
    // The replacement is not an error, but it is logged with both files named, so a player can see
    // why the shipped scene is not shown.
    EXPECT_EQ(log::lines().back().text, "Scene 'giris' from " + (dir / "giris.json").generic_string() +
                                            " replaces the game's own " + shippedFile);
}

// Loads a good scene, then a bad one, and checks that the runtime, the failure count and the store
// file show no effect beyond one error.
TEST_F(LibraryTest, AFailedLoadLeavesTheSceneAndTheStoreAsTheyWere) {
    write("good.json",
          R"({"objects": [{"name": "G", "components": [{"type": "ReplayProbe", "label": "g"}]}]})");
    write("bad.json",
          R"({"objects": [{"name": "B", "components": [{"type": "ReplayProbe", "count": "many"}]}]})");
    const fs::path store = dir / "prefs.sqlite3";
    ASSERT_TRUE(prefs().open(store.string()));
    prefs().setInt("Coins", 1500);
    prefs().setFloat("Volume", 0.5f);
    // Written out now, so that the bytes read on the next line already hold both values.
    prefs().saveNow();
    const std::string before = readAll(store);

    SceneLibrary lib;
    lib.addFolder(dir.string());
    Runtime rt;
    lib.registerWith(rt);
    ASSERT_TRUE(rt.loadSceneNow("good"));
    // Kept as a pointer to compare later: finding an object called G would not be enough, as a
    // rebuilt scene would have one too.
    SceneObject* g = rt.activeScene()->find("G");
    // The count is static and includes failures from other tests in this process, so only the
    // difference is checked.
    const int failed = SceneLibrary::failedLoads();

    EXPECT_FALSE(rt.loadSceneNow("bad"));
    EXPECT_EQ(SceneLibrary::failedLoads(), failed + 1);
    EXPECT_EQ(rt.activeSceneName(), "good");
    // The same address means that the old scene was kept and not loaded again.
    EXPECT_EQ(rt.activeScene()->find("G"), g);
    ASSERT_FALSE(log::lines().empty());
    EXPECT_EQ(log::lines().back().channel, LogChannel::Error);
    EXPECT_EQ(log::lines().back().text, (dir / "bad.json").generic_string() +
                                            ": B: ReplayProbe.count: expected an integer, found \"many\"");
    // Frames go on in the old scene.
    rt.frame(1.0 / 60);
    EXPECT_EQ(rt.activeSceneName(), "good");

    // Closed first, so that a write still pending would reach the file and show up as a
    // difference.
    prefs().close();
    EXPECT_EQ(readAll(store), before);
    ASSERT_TRUE(prefs().open(store.string()));
    EXPECT_EQ(prefs().getInt("Coins"), 1500);
    EXPECT_FLOAT_EQ(prefs().getFloat("Volume"), 0.5f);
    // Two entries, Coins and Volume, so neither the failed load nor the frame after it added one.
    EXPECT_EQ(prefs().size(), 2u);
}

// The game's own scenes load whole, with every needed wire set.
TEST(ShippedScenes, EachLoadsWithNoErrorLine) {
    SceneLibrary lib;
    lib.addFolder(std::string(HY_SOURCE_DIR) + "/scenes");
    ASSERT_TRUE(lib.errors().empty());
    Runtime rt;
    lib.registerWith(rt);
    for (auto& e : lib.scenes()) {
        SCOPED_TRACE(e.file);
        log::clearLines();
        EXPECT_TRUE(rt.loadSceneNow(e.name));
        for (auto& l : log::lines())
            EXPECT_NE(l.channel, LogChannel::Error) << l.text;
    }
}

// Covers the scene files the other tests lean on: a scene added to the folder is picked up here
// without a change to the code.
TEST(TestScenes, EveryTestSceneButTheBrokenOnesLoads) {
    SceneLibrary lib;
    lib.addFolder(std::string(HY_SOURCE_DIR) + "/tests/scenes");
    // Fatal, because a clash of names in the folder would make the results below hard to read.
    ASSERT_TRUE(lib.errors().empty());
    Runtime rt;
    lib.registerWith(rt);
    for (auto& e : lib.scenes()) {
        SCOPED_TRACE(e.file);
        // The folder decides what is expected: a scene beneath broken/ must fail and the others
        // must load. A broken scene that starts to load is therefore reported too.
        bool broken = e.file.find("/broken/") != std::string::npos;
        EXPECT_EQ(rt.loadSceneNow(e.name), !broken);
    }
}

// Values no machine has are refused with the file, the object and the field, not loaded to
// put a body at y = -inf or fold an object inside out.
TEST_F(LoaderTest, AbsurdSizesMassesAndScalesAreErrors) {
    struct Case {
        const char* object;
        const char* error;
    } cases[] = {
        {R"("components": [{"type": "RigidBody", "mass": 3e38}])",
         "RigidBody.mass: expected a mass above 0 and at most 1e7 kg, found 3e+38"},
        {R"("components": [{"type": "RigidBody", "mass": -5}])",
         "RigidBody.mass: expected a mass above 0 and at most 1e7 kg, found -5"},
        {R"("components": [{"type": "RigidBody", "mass": 0}])",
         "RigidBody.mass: expected a mass above 0 and at most 1e7 kg, found 0"},
        {R"("components": [{"type": "BoxCollider", "size": [1, -2, 1]}])",
         "BoxCollider.size: expected sizes from 0 to 1e5 m, found [1,-2,1]"},
        {R"("components": [{"type": "SphereCollider", "radius": -0.5}])",
         "SphereCollider.radius: expected a radius from 0 to 1e5 m, found -0.5"},
        {R"("components": [{"type": "CapsuleCollider", "height": -1}])",
         "CapsuleCollider.height: expected a height from 0 to 1e5 m, found -1"},
        {R"("components": [{"type": "PhysicsWheel", "radius": 0}])",
         "PhysicsWheel.radius: expected a radius above 0 and at most 100 m, found 0"},
        {R"("scale": [0, 1, 1])",
         "scale: expected a scale above 0 and at most 1e6 on each axis, found [0,1,1]"},
        {R"("scale": [1, -1, 1])",
         "scale: expected a scale above 0 and at most 1e6 on each axis, found [1,-1,1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        EXPECT_FALSE(load(std::string(R"({"objects": [{"name": "A", )") + c.object + "}]}"));
        EXPECT_EQ(errors, std::vector<std::string>{std::string("s.json: A: ") + c.error});
    }
    EXPECT_TRUE(load(
        R"({"objects": [{"name": "A", "scale": [0.01, 2, 1], "components": [{"type": "RigidBody", "mass": 48000}]}]})"))
        << (errors.empty() ? "" : errors[0]);
}

// Loading is linear in the keys of one object and in the components of one object: four
// times as many take about four times as long, not sixteen (as they did).
TEST_F(LoaderTest, ManyKeysOrComponentsInOneObjectLoadInLinearTime) {
    // The best of three runs, so a busy machine's pause does not count.
    auto seconds = [&](const std::string& text) {
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            auto start = std::chrono::steady_clock::now();
            load(text);
            best = std::min(best,
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    };
    auto keys = [](int n) {
        std::string t = R"({"objects": [{"name": "A")";
        for (int i = 0; i < n; ++i)
            t += ", \"k" + std::to_string(i) + "\": 1";
        return t + "}]}";
    };
    auto components = [](int n) {
        std::string t = R"({"objects": [{"name": "A", "components": [{"type": "Light"})";
        for (int i = 1; i < n; ++i)
            t += R"(, {"type": "Light"})";
        return t + "]}]}";
    };
    for (auto [what, make] : {std::pair{"keys", +keys}, std::pair{"components", +components}}) {
        const double small = seconds(make(20000)), large = seconds(make(80000));
        // Quadratic, 80k took over 3 s here (16 times 20k); linear, a tenth of that. Either
        // figure alone shows the fault, so a noisy one of them does not fail the test.
        EXPECT_TRUE(large < 9 * small + 0.02 || large < 1.0)
            << what << ": " << small << " s for 20k, " << large << " s for 80k";
    }
}

} // namespace
