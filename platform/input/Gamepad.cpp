#include "platform/input/Gamepad.h"

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hy {

namespace {

// Indexed by PadButton, so the order must follow the enum. The assert below checks only the number
// of names: two swapped entries would still build.
const char* const kButtonNames[] = {"A",
                                    "B",
                                    "X",
                                    "Y",
                                    "Back",
                                    "Guide",
                                    "Start",
                                    "LeftStick",
                                    "RightStick",
                                    "LeftShoulder",
                                    "RightShoulder",
                                    "DPadUp",
                                    "DPadDown",
                                    "DPadLeft",
                                    "DPadRight"};
static_assert(sizeof(kButtonNames) / sizeof(kButtonNames[0]) == size_t(PadButton::Count));
const char* const kAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "TriggerLeft", "TriggerRight"};
static_assert(sizeof(kAxisNames) / sizeof(kAxisNames[0]) == size_t(PadAxis::Count));

using B = PadButton;

PadEntry plain(B b, std::vector<std::string> bindings, std::string label) {
    return {b, std::nullopt, std::move(bindings), std::move(label)};
}
PadEntry chord(B with, B b, std::vector<std::string> bindings, std::string label) {
    return {b, with, std::move(bindings), std::move(label)};
}

// Scales what lies beyond the dead zone back to 0..1, so small moves stay fine-grained.
float beyond(float v, float zone) {
    // The part beyond the zone is stretched over the full range and keeps its sign: with a zone of
    // 0.05, 0.525 gives (0.525 - 0.05) / 0.95 = 0.5.
    float a = std::fabs(v);
    if (a <= zone) return 0.0f;
    return std::copysign(std::min(1.0f, (a - zone) / (1.0f - zone)), v);
}

Vec2 radial(float x, float y, float zone) {
    // The zone is a circle, measured on the stick's length and not on each axis, so the direction
    // is kept. With a zone of 0.2, (0.6, 0) gives (0.5, 0); a corner reading of (1, 1) is cut to
    // length 1, about 0.71 on each axis.
    float len = std::sqrt(x * x + y * y);
    // Also keeps a centred stick, length 0, away from the division below.
    if (len <= zone) return {0, 0};
    float scaled = std::min(1.0f, (len - zone) / (1.0f - zone));
    return {x / len * scaled, y / len * scaled};
}

// Depth first: the object itself, then each child's whole subtree in order. This order decides
// which component a binding means when the scene has several of the type.
const Component* firstOfType(const SceneObject& o, std::string_view type) {
    if (const Component* c = o.getByTypeName(type)) return c;
    for (auto& ch : o.children())
        if (const Component* c = firstOfType(*ch, type)) return c;
    return nullptr;
}

const Component* firstOfType(const Scene* scene, std::string_view type) {
    // With no scene nothing is found, so layouts with `needs` drop out and those with only
    // `unless` still apply: "menu" alone is left.
    if (!scene) return nullptr;
    for (auto& o : scene->roots())
        if (const Component* c = firstOfType(*o, type)) return c;
    return nullptr;
}

} // namespace

const char* padButtonName(PadButton b) {
    // A negative value becomes a huge size_t, so this one comparison covers both ends of the
    // range.
    size_t i = size_t(b);
    return i < size_t(PadButton::Count) ? kButtonNames[i] : "None";
}
// Exact, case-sensitive match. "None", which padButtonName gives for a bad value, does not come
// back as a button.
std::optional<PadButton> padButtonFromName(std::string_view name) {
    for (size_t i = 0; i < size_t(PadButton::Count); ++i)
        if (name == kButtonNames[i]) return PadButton(i);
    return std::nullopt;
}
const char* padAxisName(PadAxis a) {
    size_t i = size_t(a);
    return i < size_t(PadAxis::Count) ? kAxisNames[i] : "None";
}
std::optional<PadAxis> padAxisFromName(std::string_view name) {
    for (size_t i = 0; i < size_t(PadAxis::Count); ++i)
        if (name == kAxisNames[i]) return PadAxis(i);
    return std::nullopt;
}

// Layouts are not exclusive: "drive" and "crane" both need KeyController and so apply together,
// which means their buttons must be planned as one set. Entries with two bindings hold both keys
// at once, a group key and a direction key. The strings must match the component type and field
// names letter for letter, since a binding that resolve cannot find holds no key and gives no
// error.
const std::vector<PadLayout>& padLayouts() {
    static const std::vector<PadLayout> layouts = {
        {"drive",
         {"KeyController"},
         {
             plain(B::A, {"KeyController.handBrake"}, "hand brake"),
             plain(B::B, {"KeyController.beepSound"}, "horn"),
             plain(B::X, {"KeyController.headlinghts"}, "lights"),
             plain(B::Y, {"KeyController.cameraCraneA_B"}, "camera"),
             plain(B::Back, {"KeyController.onOffCrane"}, "crane mode"),
             plain(B::LeftStick, {"KeyController.joinTrailer"}, "couple the trailer"),
             plain(B::RightStick, {"KeyController.turning"}, "indicators"),
             chord(B::LeftShoulder, B::Y, {"KeyController.openTrailer"}, "trailer covers"),
             chord(B::LeftShoulder, B::X, {"KeyController.uPTruckLift"}, "ride height up"),
             chord(B::LeftShoulder, B::B, {"KeyController.downTruckLift"}, "ride height down"),
         }},
        // The truck scene's one binding table carries the crane's keys too.
        {"crane",
         {"KeyController"},
         {
             plain(B::DPadLeft, {"KeyController.rotationCraneLeft"}, "slew left"),
             plain(B::DPadRight, {"KeyController.rotationCraneRight"}, "slew right"),
             plain(B::DPadUp, {"KeyController.arrowUp"}, "boom up"),
             plain(B::DPadDown, {"KeyController.arrowDown"}, "boom down"),
             chord(B::RightShoulder, B::DPadUp, {"KeyController.arrow_AB", "KeyController.arrowForward_A"},
                   "telescope out"),
             chord(B::RightShoulder, B::DPadDown, {"KeyController.arrow_AB", "KeyController.arrowBack_B"},
                   "telescope in"),
             chord(B::LeftShoulder, B::DPadDown, {"KeyController.hook_AB", "KeyController.hookUp_A"},
                   "rope out (hook down)"),
             chord(B::LeftShoulder, B::DPadUp, {"KeyController.hook_AB", "KeyController.hookDown_B"},
                   "rope in (hook up)"),
             chord(B::RightShoulder, B::A, {"KeyController.cargoCapture"}, "tie or let go of the load"),
             chord(B::RightShoulder, B::B, {"KeyController.onOffHook"}, "release or stow the hook"),
         }},
        {"forklift",
         {"Moveliftcar"},
         {
             plain(B::A, {"VehicleController.handBrake"}, "hand brake"),
             plain(B::DPadUp, {"Moveliftcar.Key2"}, "forks up"),
             plain(B::DPadDown, {"Moveliftcar.Key1"}, "forks down"),
         }},
        {"backhoe",
         {"FrontArrow"},
         {
             // The loader arm's FOR key lowers it and its bucket's FOR key tips it.
             plain(B::DPadUp, {"FrontArrow.KeyAB1", "FrontArrow.KeyBAK1"}, "loader arm up"),
             plain(B::DPadDown, {"FrontArrow.KeyAB1", "FrontArrow.KeyFOR1"}, "loader arm down"),
             plain(B::DPadLeft, {"FrontArrow.KeyAB2", "FrontArrow.KeyBAK2"}, "bucket in"),
             plain(B::DPadRight, {"FrontArrow.KeyAB2", "FrontArrow.KeyFOR2"}, "bucket out"),
             // The digging arm's boom (group 5) and dipper (group 6); FOR raises the boom,
             // swings the dipper out and lifts a leg.
             chord(B::RightShoulder, B::DPadUp, {"RearArron.KeyAB_Arrow2", "RearArron.KeyFOR_Arrow2"},
                   "digging arm up"),
             chord(B::RightShoulder, B::DPadDown, {"RearArron.KeyAB_Arrow2", "RearArron.KeyBAK_Arrow2"},
                   "digging arm down"),
             chord(B::RightShoulder, B::DPadLeft, {"RearArron.KeyAB_Arrow3", "RearArron.KeyBAK_Arrow3"},
                   "dipper in"),
             chord(B::RightShoulder, B::DPadRight, {"RearArron.KeyAB_Arrow3", "RearArron.KeyFOR_Arrow3"},
                   "dipper out"),
             chord(B::LeftShoulder, B::DPadLeft, {"RearArron.KeyAB_L", "RearArron.KeyBAK_L"},
                   "left leg down"),
             chord(B::LeftShoulder, B::DPadRight, {"RearArron.KeyAB_R", "RearArron.KeyBAK_R"},
                   "right leg down"),
             chord(B::LeftShoulder, B::DPadUp, {"RearArron.KeyAB_L", "RearArron.KeyFOR_L"}, "left leg up"),
             chord(B::LeftShoulder, B::DPadDown, {"RearArron.KeyAB_R", "RearArron.KeyFOR_R"}, "right leg up"),
         }},
        // Start is the level's pause key; elsewhere (the menu) it is Escape.
        {"pause", {"PauseMenu"}, {plain(B::Start, {"PauseMenu.pauseKey"}, "pause")}},
        {"menu", {}, {plain(B::Start, {"key:Escape"}, "back")}, {"PauseMenu"}},
    };
    return layouts;
}

void Gamepad::setConnected(bool on) {
    if (on == connected_) return;
    connected_ = on;
    // Unplugging clears everything, so a button held at that moment is not still down on
    // reconnecting. The cleared buttons get no lines of their own; "pad disconnect" stands for
    // them all.
    if (!on) {
        buttons_.fill(false);
        axes_.fill(0.0f);
    }
    if (onChange) onChange(on ? "pad connect" : "pad disconnect");
}

void Gamepad::setButton(PadButton b, bool down) {
    // Repeats of the same state stop here, so onChange sees real changes only.
    if (b >= PadButton::Count || buttons_[size_t(b)] == down) return;
    buttons_[size_t(b)] = down;
    if (onChange) onChange(std::string("pad button ") + padButtonName(b) + (down ? " down" : " up"));
}

void Gamepad::setAxis(PadAxis a, float v) {
    if (a >= PadAxis::Count) return;
    // Relies on the two triggers being last in PadAxis: they are held to 0..1, the sticks to
    // -1..1. Clamping comes before the comparison, so 1.2 after 1.0 is no change.
    v = std::clamp(v, a >= PadAxis::TriggerLeft ? 0.0f : -1.0f, 1.0f);
    if (axes_[size_t(a)] == v) return;
    axes_[size_t(a)] = v;
    if (onChange) {
        char buf[64];
        // Nine significant digits are enough to read a float back exactly, so a recorded line can
        // restore the same value.
        std::snprintf(buf, sizeof buf, "pad axis %s %.9g", padAxisName(a), double(v));
        onChange(buf);
    }
}

Vec2 Gamepad::leftStick() const {
    return radial(rawAxis(PadAxis::LeftX), rawAxis(PadAxis::LeftY), kStickDeadZone);
}
Vec2 Gamepad::rightStick() const {
    return radial(rawAxis(PadAxis::RightX), rawAxis(PadAxis::RightY), kStickDeadZone);
}
float Gamepad::trigger(PadAxis a) const {
    // The floor at 0 matters only if a stick axis is passed in; setAxis already keeps triggers
    // from going negative.
    return std::max(0.0f, beyond(rawAxis(a), kTriggerDeadZone));
}

// A layout applies when every type in `needs` is present and none in `unless` is. The pointers
// lead into the static table of padLayouts and stay valid after the call.
std::vector<const PadLayout*> Gamepad::layoutsFor(const Scene* scene) {
    std::vector<const PadLayout*> out;
    for (const PadLayout& l : padLayouts()) {
        bool ok = true;
        for (const std::string& t : l.needs)
            ok = ok && firstOfType(scene, t);
        for (const std::string& t : l.unless)
            ok = ok && !firstOfType(scene, t);
        if (ok) out.push_back(&l);
    }
    return out;
}

Key Gamepad::resolve(const std::string& binding, const Scene* scene) {
    // The fixed form is tested first: "key:Escape" skips four characters and looks up "Escape"
    // without needing a scene.
    if (binding.rfind("key:", 0) == 0) return keyFromName(binding.substr(4)).value_or(Key::None);
    size_t dot = binding.find('.');
    if (dot == std::string::npos) return Key::None;
    // "KeyController.handBrake" splits at the first dot into type and field. Only the first
    // component of the type is asked, even if a later one has another key.
    const Component* c = firstOfType(scene, std::string_view(binding).substr(0, dot));
    if (!c) return Key::None;
    std::optional<Json> v = getField(*c, std::string_view(binding).substr(dot + 1));
    // A Key field is written to Json as its name, so any other kind of value is not a key binding.
    if (!v || !v->is_string()) return Key::None;
    return keyFromName(v->get<std::string>()).value_or(Key::None);
}

void Gamepad::feed(Input& in, const Scene* scene) {
    // Built from empty on each call: a button let go simply leaves its keys out, and no release
    // has to be tracked here.
    std::array<bool, size_t(Key::Count)> keys{};
    if (!connected_) {
        // The empty table and zero axes are still handed over, so whatever the pad held when it
        // was unplugged is released.
        in.setPadKeys(keys);
        for (const char* a : {"Horizontal", "Vertical", "Mouse X", "Mouse Y"})
            in.setPadAxis(a, 0.0f);
        return;
    }
    for (const PadLayout* l : layoutsFor(scene)) {
        for (const PadEntry& e : l->entries) {
            if (!button(e.button)) continue;
            if (e.with) {
                if (!button(*e.with)) continue;
            } else {
                // A held shoulder turns the plain meaning of a button into its chord's.
                bool shadowed = false;
                // Chords are searched in all applying layouts, not just this one: RightShoulder
                // with A ties the load in "crane" and silences the hand brake on A in "drive".
                // LeftShoulder with A has no chord, so the hand brake still works. Chords do not
                // silence each other: with both shoulders held, DPadUp drives the telescope and
                // the rope.
                for (const PadLayout* l2 : layoutsFor(scene))
                    for (const PadEntry& c : l2->entries)
                        if (c.button == e.button && c.with && button(*c.with)) shadowed = true;
                if (shadowed) continue;
            }
            for (const std::string& b : e.bindings) {
                Key k = resolve(b, scene);
                // Entries only ever add keys, so several may share a group key such as arrow_AB,
                // and the order of entries does not matter.
                if (k != Key::None) keys[size_t(k)] = true;
            }
        }
    }
    in.setPadKeys(keys);
    Vec2 left = leftStick(), right = rightStick();
    in.setPadAxis("Horizontal", left.x);
    // The right trigger adds and the left one subtracts, so both fully pulled cancel out. Stick
    // 0.5 with a full right trigger makes 1.5, cut to 1.
    in.setPadAxis(
        "Vertical",
        std::clamp(left.y + trigger(PadAxis::TriggerRight) - trigger(PadAxis::TriggerLeft), -1.0f, 1.0f));
    // The look axes are left unbounded, as a full stick gives 1.5, beyond the range of the driving
    // axes.
    in.setPadAxis("Mouse X", right.x * kLookSpeed);
    in.setPadAxis("Mouse Y", right.y * kLookSpeed);
}

Gamepad& gamepad() {
    static Gamepad pad;
    return pad;
}

} // namespace hy
