#pragma once
// The gamepad: its raw state (set by the window from the device, or by a replay's "pad"
// lines), a dead zone, and the layouts that turn it into the game's own input. Buttons and
// the d-pad hold the keys of the scene's bindings (a button may need a shoulder held with
// it, as the keyboard's modifier groups do); the left stick and the triggers drive the
// "Horizontal" and "Vertical" axes, the right stick the camera ("Mouse X", "Mouse Y").
// Layouts name bindings as "Type.field" (a key field of the first such component of the
// scene), so a key the player remaps moves the pad with it.

#include "platform/core/Math.h"
#include "platform/input/Input.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hy {

class Scene;

enum class PadButton : int {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Count
};
enum class PadAxis : int { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

const char* padButtonName(PadButton b);
std::optional<PadButton> padButtonFromName(std::string_view name);
const char* padAxisName(PadAxis a);
std::optional<PadAxis> padAxisFromName(std::string_view name);

// One line of a layout: while `button` (and `with`, when set) is held, the keys of
// `bindings` are held. An entry with `with` set wins over a plain one on the same button.
struct PadEntry {
    PadButton button;
    std::optional<PadButton> with;
    std::vector<std::string> bindings; // "Type.field", or "key:NAME" for a fixed key
    std::string label;                 // what it does, for the controls screen
};

struct PadLayout {
    std::string name;               // "drive", "crane", "forklift", "backhoe"
    std::vector<std::string> needs; // component types the scene must hold for it to apply
    std::vector<PadEntry> entries;
    std::vector<std::string> unless; // component types that keep it from applying
};

// The layouts the game ships, in the order they are tried.
const std::vector<PadLayout>& padLayouts();

class Gamepad {
  public:
    // Sticks: x right, y up, -1 to 1; triggers 0 to 1.
    void setConnected(bool on);
    bool connected() const { return connected_; }
    void setButton(PadButton b, bool down);
    void setAxis(PadAxis a, float v);
    bool button(PadButton b) const { return buttons_[size_t(b)]; }
    float rawAxis(PadAxis a) const { return axes_[size_t(a)]; }

    // With the dead zone applied: 0 exactly inside it, rising smoothly to 1 at the edge.
    Vec2 leftStick() const;
    Vec2 rightStick() const;
    float trigger(PadAxis a) const;

    // Raw changes as they are made (the recorder); empty for none.
    std::function<void(const std::string& line)> onChange;

    // The frame's input stage: the layouts that apply to `scene` hold their keys and the
    // pad's axes are added to the input's own. Nothing at all while disconnected.
    void feed(Input& in, const Scene* scene);

    // The layouts that apply to a scene, in order.
    static std::vector<const PadLayout*> layoutsFor(const Scene* scene);
    // The key a binding names in `scene` (Key::None when it names nothing there).
    static Key resolve(const std::string& binding, const Scene* scene);

    static constexpr float kStickDeadZone = 0.2f;
    static constexpr float kTriggerDeadZone = 0.05f;
    // Camera speed of a full right stick, in "Mouse X" units a frame.
    static constexpr float kLookSpeed = 1.5f;

  private:
    bool connected_ = false;
    std::array<bool, size_t(PadButton::Count)> buttons_{};
    std::array<float, size_t(PadAxis::Count)> axes_{};
};

// The one pad of the process (the first one plugged in).
Gamepad& gamepad();

} // namespace hy
