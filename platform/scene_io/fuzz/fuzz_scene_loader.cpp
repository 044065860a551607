// Feeds arbitrary text to the scene loader as a scene file, builds it as the runtime does
// and runs one frame. Must never crash, hang or leak, whatever the text.

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene_io/SceneLoader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    hy::SceneLoadOptions opt;
    // A few prefabs, one of which includes itself.
    opt.readPrefab = [](const std::string& p, std::string& file) -> std::optional<std::string> {
        file = "prefabs/" + p;
        if (p == "lamp.json")
            return std::string(
                R"({"materials": {"Glass": {"emission": true}}, "objects": [{"name": "Lamp",)"
                R"( "components": [{"type": "Light", "range": 3}, {"type": "ReplayProbe", "target": "Bulb"}],)"
                R"( "children": [{"name": "Bulb", "components": [{"type": "MeshRenderer", "material": "Glass"}]}]}]})");
        if (p == "self.json")
            return std::string(
                R"({"objects": [{"name": "S", "children": [{"name": "I", "prefab": "self"}]}]})");
        return std::nullopt;
    };
    opt.clipExists = [](const std::string& c) { return c == "beep"; };
    {
        hy::Runtime rt;
        rt.registerScene("fuzz", [&](hy::Scene& scene) {
            hy::SceneLoader loader(opt);
            return loader.loadText(text, "fuzz.json", scene);
        });
        if (rt.loadSceneNow("fuzz")) rt.frame(1.0 / 60);
    }
    hy::log::clearLines();
    return 0;
}
