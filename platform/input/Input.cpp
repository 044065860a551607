#include "platform/input/Input.h"

#include "platform/input/Gamepad.h"

#include "platform/core/Scene.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace hy {

namespace {
// The order must follow Key; the assert checks only the count. Digits are named "0" to "9" here,
// though the enum calls them Num0 to Num9.
const char* const kNames[] = {
    "None",      "A",         "B",          "C",           "D",           "E",
    "F",         "G",         "H",          "I",           "J",           "K",
    "L",         "M",         "N",          "O",           "P",           "Q",
    "R",         "S",         "T",          "U",           "V",           "W",
    "X",         "Y",         "Z",          "0",           "1",           "2",
    "3",         "4",         "5",          "6",           "7",           "8",
    "9",         "Space",     "Enter",      "Escape",      "Tab",         "Backspace",
    "Up",        "Down",      "Left",       "Right",       "LeftShift",   "RightShift",
    "LeftCtrl",  "RightCtrl", "LeftAlt",    "RightAlt",    "F1",          "F2",
    "F3",        "F4",        "F5",         "F6",          "F7",          "F8",
    "F9",        "F10",       "F11",        "F12",         "Keypad0",     "Keypad1",
    "Keypad2",   "Keypad3",   "Keypad4",    "Keypad5",     "Keypad6",     "Keypad7",
    "Keypad8",   "Keypad9",   "KeypadPlus", "KeypadMinus", "KeypadEnter", "Insert",
    "Delete",    "Home",      "End",        "PageUp",      "PageDown",    "Comma",
    "Period",    "Slash",     "Semicolon",  "Quote",       "LeftBracket", "RightBracket",
    "Backslash", "Minus",     "Equals",     "Backquote"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == size_t(Key::Count));
} // namespace

const char* keyName(Key k) {
    size_t i = size_t(k);
    return i < size_t(Key::Count) ? kNames[i] : "None";
}

std::optional<Key> keyFromName(std::string_view name) {
    for (size_t i = 0; i < size_t(Key::Count); ++i)
        if (name == kNames[i]) return Key(i);
    return std::nullopt;
}

void ValueTraits<Key>::write(Key v, Json& out) {
    out = keyName(v);
}

std::string ValueTraits<Key>::read(const Json& j, Key& v, const ResolveContext&) {
    // An empty string means success. On failure v keeps its old value and the message is returned.
    if (j.is_string())
        if (auto k = keyFromName(j.get<std::string>())) {
            v = *k;
            return {};
        }
    return "expected a key name, found " + describeJson(j);
}

float Input::axis(std::string_view name) const {
    auto it = axes_.find(name);
    float v = it == axes_.end() ? 0.0f : it->second;
    auto h = holds_.find(name);
    auto p = padAxes_.find(name);
    // With no hold or pad share the set value is returned as stored; the clamp below applies to
    // sums, so 0.8 set plus 0.5 from the pad reads 1.
    if (h == holds_.end() && p == padAxes_.end()) return v;
    if (h != holds_.end()) v += h->second;
    if (p != padAxes_.end()) v += p->second;
    // The mouse axes are deltas, not positions: only the driving axes are bounded.
    if (name.rfind("Mouse", 0) == 0) return v;
    return std::clamp(v, -1.0f, 1.0f);
}

void Input::setPadAxis(const std::string& name, float value) {
    // Zero is stored as no entry, which lets axis take its early return.
    if (value == 0.0f)
        padAxes_.erase(name);
    else
        padAxes_[name] = value;
}

void Input::holdAxis(const std::string& name, float delta) {
    float& h = holds_[name];
    h += delta;
    // Adding and taking back deltas can leave a tiny rounding remainder; it is treated as zero and
    // the entry dropped.
    if (std::fabs(h) < 1e-6f) holds_.erase(name);
}

void Input::keyDown(Key k) {
    // beginFrame uses the key as an array index, and Count would lie one past the end.
    if (k == Key::None || k == Key::Count) return;
    queue_.push_back({k, true});
    if (onKey) onKey(k, true);
}
void Input::keyUp(Key k) {
    if (k == Key::None || k == Key::Count) return;
    queue_.push_back({k, false});
    if (onKey) onKey(k, false);
}
void Input::setAxis(const std::string& name, float value) {
    // The last write before the frame wins. The value then stays in axes_ until the next write, so
    // a delta must be set back to 0.
    pendingAxes_[name] = value;
    if (onAxis) onAxis(name, value);
}

// A key is held while the keyboard (or a replay) or the pad holds it.
void Input::settle(size_t i) {
    // Edges follow the merged state: letting go of a key on the keyboard while the pad holds it
    // gives no release.
    bool h = kb_[i] || pad_[i];
    if (h && !held_[i]) {
        held_[i] = true;
        pressed_[i] = true;
    } else if (!h && held_[i]) {
        held_[i] = false;
        released_[i] = true;
    }
}

void Input::beginFrame() {
    if (!renewed_) captor_ = nullptr;
    renewed_ = false;
    pressed_.fill(false);
    released_.fill(false);
    if (Runtime::exists()) gamepad().feed(*this, Runtime::current().activeScene());
    for (const Event& e : queue_) {
        size_t i = size_t(e.key);
        kb_[i] = e.down;
        settle(i);
    }
    queue_.clear();
    for (size_t i = 1; i < size_t(Key::Count); ++i)
        if (padNext_[i] != pad_[i]) {
            pad_[i] = padNext_[i];
            settle(i);
        }
    for (auto& [n, v] : pendingAxes_)
        axes_[n] = v;
    pendingAxes_.clear();
}

void Input::releaseAll() {
    // Goes through keyUp, so onKey sees the releases and they take effect at the next beginFrame.
    // Keys held by the pad are untouched.
    for (size_t i = 1; i < size_t(Key::Count); ++i)
        if (kb_[i]) keyUp(Key(i));
}

namespace {
// Runs during static initialisation. The Input outlives any one Runtime, so the installer drops
// holds left over from before.
const bool installed = [] {
    registerRuntimeInstaller(kRankInput, [](Runtime& rt) {
        input().clearAxisHolds();
        rt.addStageHook(Stage::Input, [] { input().beginFrame(); });
    });
    return true;
}();
} // namespace

Input& input() {
    static Input in;
    return in;
}

} // namespace hy
