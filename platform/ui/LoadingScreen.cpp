#include "platform/ui/LoadingScreen.h"

#include "platform/core/Log.h"

namespace hy {

HY_REGISTER(LoadingScreen) {
    t.field("panel", &LoadingScreen::panel).field("bar", &LoadingScreen::bar);
}

LoadingScreen& LoadingScreen::instance() {
    Scene& keep = runtime().persistentScene();
    if (SceneObject* o = keep.find("LoadingScreen"))
        if (auto* ls = o->get<LoadingScreen>()) return *ls;
    // The root stays active so the load routine lives on; only the panel is switched.
    SceneObject& root = keep.createObject("LoadingScreen");
    SceneObject& panel = keep.createObject("Panel", &root);
    Image& back = panel.add<Image>();
    back.color = Color(0, 0, 0, 0.85f);
    back.size = Vec2(1920, 1080);
    back.position = Vec3(960, 540, 0);
    SceneObject& barObj = keep.createObject("Bar", &panel);
    Image& bar = barObj.add<Image>();
    bar.color = Color(1, 0.75f, 0.1f, 1);
    bar.size = Vec2(1200, 40);
    bar.position = Vec3(960, 200, 0);
    bar.fillAmount = 0;
    panel.setActive(false);
    LoadingScreen& ls = root.add<LoadingScreen>();
    ls.panel = &panel;
    ls.bar = &bar;
    return ls;
}

void LoadingScreen::begin(const std::string& scene) {
    // A newer request replaces one still running.
    stopRoutine("load");
    target_ = scene;
    startRoutine("load", load(scene));
}

Routine LoadingScreen::load(std::string scene) {
    if (panel) panel->setActive(true);
    if (bar) bar->fillAmount = 0;
    // The panel is drawn at least once before the old scene goes away.
    co_await nextFrame();
    if (bar) bar->fillAmount = 0.5f;
    runtime().requestLoad(scene);
    // The load takes effect at the start of the next frame.
    co_await nextFrame();
    if (bar) bar->fillAmount = 1;
    if (panel) panel->setActive(false);
}

bool loadSceneWithLoadingScreen(const std::string& scene) {
    if (!runtime().hasScene(scene)) {
        log::error("Loading screen: '" + scene + "' is not a scene of this build");
        return false;
    }
    LoadingScreen::instance().begin(scene);
    return true;
}

} // namespace hy
