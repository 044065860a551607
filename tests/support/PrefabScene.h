#pragma once
// A scene given as text that builds on the game's own prefabs, registered under `name` and
// loaded at once; every loader error fails the test.

#include "platform/core/Scene.h"
#include "platform/scene_io/SceneLoader.h"

#include <gtest/gtest.h>

#include <string>

namespace test_support {

inline bool loadPrefabScene(hy::Runtime& rt, const std::string& name, const std::string& text) {
    hy::SceneLoadOptions opt;
    opt.prefabDirs = {std::string(HY_SOURCE_DIR) + "/scenes/prefabs"};
    rt.registerScene(name, [opt, text, name](hy::Scene& scene) {
        hy::SceneLoader loader(opt);
        bool ok = loader.loadText(text, name + ".json", scene);
        for (auto& e : loader.errors())
            ADD_FAILURE() << e;
        return ok;
    });
    return rt.loadSceneNow(name);
}

} // namespace test_support
