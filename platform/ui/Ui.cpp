#include "platform/ui/Ui.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace hy {

namespace {
// Control events wait for the next frame's input stage.
std::vector<std::function<void()>>& queue() {
    static std::vector<std::function<void()>> q;
    return q;
}
const bool installed = [] {
    registerRuntimeInstaller(kRankUi, [](Runtime& rt) {
        // Events left from an earlier runtime must not reach objects of the new one.
        queue().clear();
        rt.addStageHook(Stage::Input, [] {
            // The list is moved out before it runs, so an event queued by a handler waits for the
            // next pass and cannot disturb this loop. The clear leaves the moved-from vector
            // surely empty.
            auto q = std::move(queue());
            queue().clear();
            for (auto& f : q)
                f();
        });
    });
    return true;
}();

std::function<void(const UiEvent&)>& tap() {
    static std::function<void(const UiEvent&)> t;
    return t;
}
void tell(const char* kind, Component& c, bool click = true, float value = 0) {
    if (tap()) tap()(UiEvent{kind, c.object().path(), click, value});
}

// A queued event must not outlive its control: remember the object by path.
void later(Component& c, std::function<void(Component&)> f) {
    std::string path = c.object().path();
    std::string type(c.typeName());
    queue().push_back([path, type, f] {
        SceneObject* o = findObject(path);
        if (!o) return;
        if (Component* cc = o->getByTypeName(type)) f(*cc);
    });
}
} // namespace

void setUiTap(std::function<void(const UiEvent&)> t) {
    tap() = std::move(t);
}

int invokeBindings(const std::vector<EventBinding>& bindings, const Json* value) {
    // Copy: a handler may change the list (or destroy its owner).
    std::vector<EventBinding> copy = bindings;
    int ran = 0;
    ResolveContext ctx = activeContext();
    for (const EventBinding& b : copy) {
        if (!b.target || b.target->destroyed()) continue;
        Component* c = b.target->getByTypeName(b.component);
        if (!c) {
            log::error("binding: no " + b.component + " on " + b.target->path());
            continue;
        }
        std::string err = callHandler(*c, b.handler, value ? *value : *b.arg, ctx);
        if (!err.empty())
            log::error("binding " + b.component + "." + b.handler + ": " + err);
        else
            ++ran;
    }
    return ran;
}

Button::~Button() {
    dropAxis();
}

// Adds the negated amount, so a press that added 1 is cancelled by -1. Release, hiding and
// destruction can all come here for one press; the flag lets only the first take effect.
void Button::dropAxis() {
    if (!axisHeld_) return;
    axisHeld_ = false;
    input().holdAxis(heldAxis_, -heldValue_);
}

// A hidden or destroyed hold button lets go of its axis, so a panel that opens over the
// pedals does not leave the truck driving.
void Button::onLiveChanged(bool isLive) {
    if (!isLive) dropAxis();
}

namespace {
std::function<void(Button&)> g_pressObserver;
bool g_controlLog = false;
// The path is read before the handlers run: one of them may destroy the control.
void logControl(const char* what, const std::string& path, int handlers, const std::string& axis = {}) {
    if (!g_controlLog) return;
    std::string l = std::string("control: ") + what + " " + path + " handlers " + std::to_string(handlers);
    if (!axis.empty()) l += " axis " + axis;
    log::debug(l);
}
} // namespace

void setControlLog(bool on) {
    g_controlLog = on;
}

void setButtonPressObserver(std::function<void(Button&)> observer) {
    g_pressObserver = std::move(observer);
}

void Button::press() {
    if (!interactable || !live()) return;
    held_ = true;
    if (g_pressObserver && axis.empty()) g_pressObserver(*this);
    if (!axis.empty() && !axisHeld_) {
        axisHeld_ = true;
        heldAxis_ = axis;
        heldValue_ = axisValue;
        input().holdAxis(heldAxis_, heldValue_);
    }
    std::string path = g_controlLog ? object().path() : std::string();
    logControl("press", path, invokeBindings(onPress), axis);
}

void Button::release(bool click) {
    dropAxis();
    if (!interactable || !live()) return;
    bool wasHeld = held_;
    held_ = false;
    std::string path = g_controlLog ? object().path() : std::string();
    logControl("release", path, invokeBindings(onRelease));
    if (click && wasHeld && live()) logControl("click", path, invokeBindings(onClick));
}

void Button::queuePress() {
    tell("press", *this);
    later(*this, [](Component& c) { static_cast<Button&>(c).press(); });
}
void Button::queueRelease(bool click) {
    tell("release", *this, click);
    later(*this, [click](Component& c) { static_cast<Button&>(c).release(click); });
}
void Button::queueClick() {
    tell("click", *this);
    // One queued entry does both steps, so press and release run in the same input stage and the
    // tap sees a single "click".
    later(*this, [](Component& c) {
        auto& b = static_cast<Button&>(c);
        b.press();
        b.release();
    });
}

void Slider::setValue(float v) {
    float nv = clamp(v, minValue, maxValue);
    if (nv == value_) return;
    value_ = nv;
    Json j = value_;
    std::string path = g_controlLog ? object().path() : std::string();
    logControl("slider", path, invokeBindings(onValueChanged, &j));
}

void Slider::queueValue(float v) {
    // The tap gets the requested value before clamping. Whether the slider is interactable and
    // live is decided at delivery, not now.
    tell("slider", *this, true, v);
    later(*this, [v](Component& c) {
        auto& s = static_cast<Slider&>(c);
        if (s.interactable && s.live()) s.setValue(v);
    });
}

// Returns "" on success, else a message saying what was expected. The result is built in a local
// binding, so v stays untouched on an error. Component and handler names are checked against the
// registry here, which reports a misspelling at reading time, not at the first press.
std::string ValueTraits<EventBinding>::read(const Json& j, EventBinding& v, const ResolveContext& ctx) {
    if (!j.is_object()) return "expected " + kind() + ", found " + describeJson(j);
    for (auto& [k, val] : j.items())
        if (k != "target" && k != "component" && k != "handler" && k != "arg")
            return "expected a binding key (target, component, handler, arg), found \"" + k + "\"";
    if (!j.contains("target") || !j.contains("component") || !j.contains("handler"))
        return "expected a binding with target, component and handler, found " + describeJson(j);
    EventBinding b;
    std::string e = readObjectRef(j["target"], b.target, ctx);
    if (!e.empty()) return "target: " + e;
    if (!b.target) return "expected a target path, found null";
    if (!j["component"].is_string() || !j["handler"].is_string())
        return "expected component and handler names, found " + describeJson(j);
    b.component = j["component"].get<std::string>();
    b.handler = j["handler"].get<std::string>();
    const TypeInfo* t = registry::find(b.component);
    if (!t) return "expected a registered component type, found \"" + b.component + "\"";
    const HandlerInfo* h = t->handler(b.handler);
    if (!h) return "expected a handler of " + b.component + ", found \"" + b.handler + "\"";
    // An argument for a handler that takes none is an error, even a null one. A missing argument
    // is accepted and stays null.
    if (j.contains("arg")) {
        if (h->arg == ArgKind::None)
            return "expected no arg for " + b.component + "." + b.handler + ", found " +
                   describeJson(j["arg"]);
        b.arg = j["arg"];
    }
    if (!b.target->getByTypeName(b.component) && ctx.scene)
        return "expected an object with a " + b.component + " component, found \"" +
               j["target"].get<std::string>() + "\" without one";
    v = std::move(b);
    return {};
}

void ValueTraits<EventBinding>::write(const EventBinding& v, Json& out) {
    out = {{"target", toJson(v.target)}, {"component", v.component}, {"handler", v.handler}};
    if (!v.arg->is_null()) out["arg"] = *v.arg;
}

HY_REGISTER(Image) {
    t.field("anchor", &Image::anchor)
        .field("shown", &Image::shown)
        .field("color", &Image::color)
        .field("position", &Image::position)
        .field("rotation", &Image::rotation)
        .field("size", &Image::size)
        .field("sprite", &Image::sprite)
        .field("picture", &Image::picture)
        .field("fillAmount", &Image::fillAmount)
        .field("cornerRadius", &Image::cornerRadius)
        .field("blocksInput", &Image::blocksInput)
        .field("overlay", &Image::overlay);
}
HY_REGISTER(Text) {
    t.field("anchor", &Text::anchor)
        .field("text", &Text::text)
        .field("shown", &Text::shown)
        .field("color", &Text::color)
        .field("position", &Text::position)
        .field("fontSize", &Text::fontSize)
        .field("shadow", &Text::shadow);
}
HY_REGISTER(Button) {
    t.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("onPress", &Button::onPress)
        .field("onRelease", &Button::onRelease)
        .field("anchor", &Button::anchor)
        .field("label", &Button::label)
        .field("icon", &Button::icon)
        .field("color", &Button::color)
        .field("fontSize", &Button::fontSize)
        .field("position", &Button::position)
        .field("size", &Button::size)
        .field("axis", &Button::axis)
        .field("axisValue", &Button::axisValue);
}
HY_REGISTER(Slider) {
    t.property<float>(
         "value", [](const Slider& s) { return s.value(); },
         [](Slider& s, const float& v) { s.setValueSilently(v); })
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("onValueChanged", &Slider::onValueChanged)
        .field("interactable", &Slider::interactable)
        .field("anchor", &Slider::anchor)
        .field("position", &Slider::position)
        .field("size", &Slider::size);
}

} // namespace hy
