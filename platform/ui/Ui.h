#pragma once
// The on-screen layer: images, text labels, buttons and sliders. Positions are the element's
// centre in pixels of a 1920 x 1080 reference canvas, origin at the bottom left, y up; the
// canvas scales uniformly with the window and each element keeps its distance to the edges
// its anchor names (platform/ui/UiLayout.h). Elements are drawn in scene order, and a later
// one covers and blocks what is under it.

#include "platform/core/Registry.h"

#include <functional>
#include <string>
#include <vector>

namespace hy {

// One bound handler: `handler` of the first `component` on `target`, with `arg` when it takes one.
struct EventBinding {
    SceneObject* target = nullptr;
    std::string component;
    std::string handler;
    JsonBox arg;
};
// Sees every on-screen control event as it is queued (the recorder): "press", "release"
// (with `click` false when a finger slid off), "click" or "slider" with its value.
struct UiEvent {
    const char* kind;
    std::string path;
    bool click = true;
    float value = 0;
};
void setUiTap(std::function<void(const UiEvent&)> tap);

// Calls every binding in order; `value` replaces the argument when given (sliders).
// Returns how many ran without an error.
int invokeBindings(const std::vector<EventBinding>& bindings, const Json* value = nullptr);

// Which window edges an element keeps its reference distance to. Auto takes the anchor of
// the nearest ancestor that has an on-screen element, else Center.
enum class Anchor { Auto, Center, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

class Image : public Component {
    HY_TYPE(Image)
  public:
    Anchor anchor = Anchor::Auto;
    bool shown = true;
    Color color{1, 1, 1, 1};
    Vec3 position;      // on-screen
    float rotation = 0; // degrees about the screen normal, counter-clockwise
    Vec2 size{100, 100};
    std::string sprite; // an icon name (platform/ui/Icons.h) drawn in `color`; "" for a rectangle
    // A picture the build made (previews/NAME.png beside the scenes: the shop's still of
    // the second map), drawn as made (`color`'s alpha fades it); the rectangle in `color`
    // stands in while there is none.
    std::string picture;
    float fillAmount = 1;    // 0 to 1, for bars
    float cornerRadius = 0;  // reference pixels; panels round their corners
    bool blocksInput = true; // a shown image over a control takes its touches
    // Laid out on the whole window, the reserved top strip included (the services' own
    // panels: the banner in the strip, full-screen ads over everything); its children too.
    bool overlay = false;
};

class Text : public Component {
    HY_TYPE(Text)
  public:
    Anchor anchor = Anchor::Auto;
    std::string text;
    bool shown = true;
    Color color{1, 1, 1, 1};
    Vec3 position;
    float fontSize = 32; // reference pixels (28 / 40 / 64 are the layout's sizes)
    bool shadow = true;  // a soft dark shadow so white text reads over the world
};

class Button : public Component {
    HY_TYPE(Button)
  public:
    ~Button() override;
    bool interactable = true;
    std::vector<EventBinding> onClick, onPress, onRelease;
    Anchor anchor = Anchor::Auto;
    std::string label;                          // drawn under the icon, or centred when there is none
    std::string icon;                           // an icon name (platform/ui/Icons.h), "" for none
    Color color{0.118f, 0.149f, 0.188f, 0.75f}; // the rounded square behind; alpha 0 draws none
    float fontSize = 28;
    Vec3 position;
    Vec2 size{160, 80};
    // A hold button: while held, `axisValue` is added to the named input axis
    // ("Horizontal", "Vertical"), so on-screen steering and pedals drive like the keys.
    std::string axis;
    float axisValue = 1;

    // Queued for the next frame's input stage (replays, the window). A release with
    // `click` false (a finger slid off the button) fires the release bindings only.
    void queuePress();
    void queueRelease(bool click = true);
    void queueClick();
    // Immediate: fire the bindings now (the input stage calls these).
    void press();
    void release(bool click = true);
    bool held() const { return held_; }

  protected:
    void onLiveChanged(bool live) override;

  private:
    void dropAxis();
    bool held_ = false;
    bool axisHeld_ = false;
    std::string heldAxis_;
    float heldValue_ = 0;
};

// Told of every press of an interactable button that is not a hold control (the window
// plays its click); nobody listens headless.
void setButtonPressObserver(std::function<void(Button&)> observer);
// When on, every control event that reaches a live control is a debug log line,
// "control: press PATH handlers N" (likewise release, click, slider; a hold button adds
// "axis NAME"), so a test outside the process can see what a click reached. Off by default.
void setControlLog(bool on);

class Slider : public Component {
    HY_TYPE(Slider)
  public:
    float minValue = 0, maxValue = 1;
    std::vector<EventBinding> onValueChanged;
    bool interactable = true;
    Anchor anchor = Anchor::Auto;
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
    static void write(const EventBinding& v, Json& out);
};

} // namespace hy

HY_ENUM(hy::Anchor, {"Auto", hy::Anchor::Auto}, {"Center", hy::Anchor::Center}, {"Left", hy::Anchor::Left},
        {"Right", hy::Anchor::Right}, {"Top", hy::Anchor::Top}, {"Bottom", hy::Anchor::Bottom},
        {"TopLeft", hy::Anchor::TopLeft}, {"TopRight", hy::Anchor::TopRight},
        {"BottomLeft", hy::Anchor::BottomLeft}, {"BottomRight", hy::Anchor::BottomRight})
