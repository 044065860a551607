#pragma once
// The on-screen layer: images, text labels, buttons and sliders. Positions are in screen
// pixels of a 1920 x 1080 reference canvas, origin at the bottom left, y up.

#include "platform/core/Registry.h"

#include <string>
#include <vector>

namespace hy {

// One bound handler: `handler` of the first `component` on `target`, with `arg` when it takes one.
struct EventBinding {
    SceneObject* target = nullptr;
    std::string component;
    std::string handler;
    Json arg;
};
// Calls every binding in order; `value` replaces the argument when given (sliders).
void invokeBindings(const std::vector<EventBinding>& bindings, const Json* value = nullptr);

class Image : public Component {
    HY_TYPE(Image)
public:
    bool shown = true;
    Color color{1, 1, 1, 1};
    Vec3 position;       // on-screen
    float rotation = 0;  // degrees about the screen normal, counter-clockwise
    Vec2 size{100, 100};
    std::string sprite;  // picture name, "" for a plain rectangle
    float fillAmount = 1; // 0 to 1, for bars
};

class Text : public Component {
    HY_TYPE(Text)
public:
    std::string text;
    bool shown = true;
    Color color{1, 1, 1, 1};
    Vec3 position;
    float fontSize = 32;
};

class Button : public Component {
    HY_TYPE(Button)
public:
    bool interactable = true;
    std::vector<EventBinding> onClick, onPress, onRelease;
    std::string label;
    Vec3 position;
    Vec2 size{160, 80};

    // Queued for the next frame's input stage (replays, the window).
    void queuePress();
    void queueRelease();
    void queueClick();
    // Immediate: fire the bindings now (the input stage calls these).
    void press();
    void release();
    bool held() const { return held_; }

private:
    bool held_ = false;
};

class Slider : public Component {
    HY_TYPE(Slider)
public:
    float minValue = 0, maxValue = 1;
    std::vector<EventBinding> onValueChanged;
    bool interactable = true;
    Vec3 position;
    Vec2 size{300, 40};

    float value() const { return value_; }
    // Clamps, stores and fires the value-changed bindings when it changed.
    void setValue(float v);
    // Stores without firing.
    void setValueSilently(float v) { value_ = clamp(v, minValue, maxValue); }
    void queueValue(float v);

private:
    float value_ = 0;
};

template <> struct ValueTraits<EventBinding> {
    static std::string kind() { return "a binding {target, component, handler, arg}"; }
    static std::string read(const Json& j, EventBinding& v, const ResolveContext& ctx);
    static Json write(const EventBinding& v);
};

} // namespace hy
