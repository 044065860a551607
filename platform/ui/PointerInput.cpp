#include "platform/ui/PointerInput.h"

#include "platform/core/Scene.h"
#include "platform/input/Input.h"

namespace hy {

namespace {
int g_routing = 0;
struct Routing {
    Routing() { ++g_routing; }
    ~Routing() { --g_routing; }
};
} // namespace

bool PointerInput::routing() {
    return g_routing > 0;
}

void PointerInput::setWindowSize(float w, float h) {
    canvas_ = UiCanvas::forWindow(w, h);
}

const UiList& PointerInput::layer() {
    // The layer as last drawn: the state after the previous frame.
    if (Runtime::exists()) list_.update(Runtime::current());
    return list_;
}

void PointerInput::tell(Event::Kind k, long id, Vec2 p, bool right) {
    if (onEvent) onEvent(Event{k, id, p, right});
}

bool PointerInput::dragging() const {
    for (auto& [id, ptr] : pointers_)
        if (!ptr.control) return true;
    return false;
}

Vec2 PointerInput::position(long id) const {
    auto it = pointers_.find(id);
    if (it != pointers_.end()) return it->second.at;
    return id == kMouse ? mouseAt_ : Vec2{};
}

void PointerInput::down(long id, Vec2 p, bool right) {
    Routing r;
    auto it = pointers_.find(id);
    if (it != pointers_.end()) {
        // The mouse's second button while the first is down: the press it already has decides.
        Pointer& ptr = it->second;
        if (p.x != ptr.at.x || p.y != ptr.at.y) moveTo(id, p);
        if (id != kMouse || (right ? ptr.right : ptr.left)) return;
        tell(Event::Down, id, p, right);
        (right ? ptr.right : ptr.left) = true;
        return;
    }
    tell(Event::Down, id, p, right);
    Pointer ptr;
    ptr.at = p;
    (right ? ptr.right : ptr.left) = true;
    // The right button only turns the view; a left press or a finger lands on the layer.
    if (!right) ptr.control = controls_.down(id, p, layer(), canvas_);
    pointers_[id] = ptr;
    if (id == kMouse) mouseAt_ = p;
    input().setPointer(p);
}

void PointerInput::moveTo(long id, Vec2 p) {
    auto it = pointers_.find(id);
    if (id == kMouse) mouseAt_ = p;
    input().setPointer(p);
    if (it == pointers_.end()) return; // hovering: nothing to do
    Pointer& ptr = it->second;
    tell(Event::Move, id, p, false);
    if (ptr.control)
        controls_.move(id, p, layer(), canvas_);
    else
        moved_ = moved_ + (p - ptr.at);
    ptr.at = p;
}

void PointerInput::move(long id, Vec2 p) {
    Routing r;
    moveTo(id, p);
}

void PointerInput::up(long id, Vec2 p, bool right) {
    Routing r;
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    if (p.x != it->second.at.x || p.y != it->second.at.y) moveTo(id, p);
    Pointer& ptr = it->second;
    if (id == kMouse) {
        bool& b = right ? ptr.right : ptr.left;
        if (!b) return;
        b = false;
    }
    tell(Event::Up, id, p, right);
    if (id == kMouse && (ptr.left || ptr.right)) return; // the other button still holds it
    if (ptr.control) controls_.up(id, p, layer(), canvas_);
    pointers_.erase(it);
}

void PointerInput::look(Vec2 pixels) {
    moved_ = moved_ + pixels;
}

void PointerInput::cancelAll() {
    Routing r;
    controls_.cancelAll();
    pointers_.clear();
    moved_ = {};
}

void PointerInput::beginFrame() {
    Routing r;
    // Written when there is news only, so a replay's own "axis" lines stand.
    if (moved_.x == 0 && moved_.y == 0 && !axesSet_) return;
    input().setAxis("Mouse X", moved_.x * kLookPerPixel);
    input().setAxis("Mouse Y", -moved_.y * kLookPerPixel);
    axesSet_ = moved_.x != 0 || moved_.y != 0;
    moved_ = {};
}

void PointerInput::reset() {
    pointers_.clear();
    controls_ = UiPointers();
    list_ = UiList();
    canvas_ = UiCanvas::forWindow(1280, 720);
    mouseAt_ = {};
    moved_ = {};
    axesSet_ = false;
}

PointerInput& pointerInput() {
    static PointerInput p;
    return p;
}

namespace {
const bool installed = [] {
    registerRuntimeInstaller(kRankPointer, [](Runtime& rt) {
        pointerInput().reset();
        rt.addStageHook(Stage::Input, [] { pointerInput().beginFrame(); });
    });
    return true;
}();
} // namespace

} // namespace hy
