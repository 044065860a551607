#include "platform/scene_io/Recording.h"

#include "platform/core/AppState.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Ui.h"

#include <fstream>

namespace hy {

Recording::~Recording() {
    if (active()) finish();
}

void Recording::start(Runtime& rt, const std::string& path, double frameTime, const std::string& scene) {
    rt_ = &rt;
    path_ = path;
    rec_ = ReplayRecorder();
    rec_.comment("recorded by heavyyard --record");
    // Playback starts from the progress this run started from.
    rec_.comment("the store as it was");
    rec_.prefsClear();
    for (const std::string& k : prefs().keys()) {
        if (prefs().isFloat(k))
            rec_.prefsFloat(k, prefs().getFloat(k));
        else
            rec_.prefsInt(k, prefs().getInt(k));
    }
    rec_.frameTime(frameTime);
    if (!scene.empty()) rec_.scene(scene);

    Input& in = input();
    in.onKey = [this](Key k, bool down) { down ? rec_.keyDown(k) : rec_.keyUp(k); };
    in.onAxis = [this](const std::string& name, float v) {
        // A drag's turn is recorded as the pointer's moves, not as the axes they make.
        if (PointerInput::routing()) return;
        // The window writes every axis every frame; only changes are news.
        auto it = axes_.find(name);
        if (it == axes_.end() ? v == 0.0f : it->second == v) return;
        axes_[name] = v;
        rec_.axis(name, v);
    };
    PointerInput& pi = pointerInput();
    windowSize_ = {pi.width(), pi.height()};
    pi.onEvent = [this](const PointerInput::Event& e) {
        // Pixels mean what they did only in a window of the same size.
        PointerInput& p = pointerInput();
        if (p.width() != windowSize_.x || p.height() != windowSize_.y || !windowWritten_) {
            windowSize_ = {p.width(), p.height()};
            windowWritten_ = true;
            rec_.window(int(windowSize_.x), int(windowSize_.y));
        }
        using K = ReplayRecorder::PointerKind;
        K k = e.kind == PointerInput::Event::Down   ? K::Down
              : e.kind == PointerInput::Event::Move ? K::Move
                                                    : K::Up;
        rec_.pointer(k, e.id, e.p.x, e.p.y, e.right);
    };
    setUiTap([this](const UiEvent& e) {
        // What a pointer pressed plays back from its pointer lines.
        if (PointerInput::routing()) return;
        const std::string kind = e.kind;
        if (kind == "press")
            rec_.press(e.path);
        else if (kind == "release")
            e.click ? rec_.release(e.path) : rec_.cancel(e.path);
        else if (kind == "click")
            rec_.click(e.path);
        else if (kind == "slider")
            rec_.slider(e.path, e.value);
    });
    background_ = appState().background();
    // Counted at the end of each frame, after the events that reached it.
    hook_ = rt.addStageHook(Stage::EndOfFrame, [this] {
        bool bg = appState().background();
        if (bg != background_) {
            background_ = bg;
            rec_.background(bg);
        }
        rec_.frame();
    });
}

bool Recording::finish() {
    if (!rt_) return true;
    Input& in = input();
    in.onKey = nullptr;
    in.onAxis = nullptr;
    pointerInput().onEvent = nullptr;
    setUiTap(nullptr);
    if (Runtime::exists()) rt_->removeStageHook(hook_);
    rt_ = nullptr;
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << rec_.text();
    out.close();
    if (!out) {
        log::error("record: cannot write " + path_);
        return false;
    }
    log::debug("record: wrote " + path_);
    return true;
}

} // namespace hy
