#pragma once
// Keys read as held, pressed (went down this frame) and released (came up this frame),
// the named axes, the pointer and the cursor. Fed by the window or by a replay or test.

#include "platform/core/Registry.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hy {

enum class Key : int {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Space,
    Enter,
    Escape,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadPlus,
    KeypadMinus,
    KeypadEnter,
    Insert,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    Comma,
    Period,
    Slash,
    Semicolon,
    Quote,
    LeftBracket,
    RightBracket,
    Backslash,
    Minus,
    Equals,
    Backquote,
    Count
};

// The scene-file name of a key ("A", "0", "LeftShift"), and back.
const char* keyName(Key k);
std::optional<Key> keyFromName(std::string_view name);

class Input {
  public:
    bool held(Key k) const { return !captor_ && k != Key::None && held_[size_t(k)]; }
    bool pressed(Key k) const { return !captor_ && k != Key::None && pressed_[size_t(k)]; }
    bool released(Key k) const { return !captor_ && k != Key::None && released_[size_t(k)]; }

    // A screen that takes the next key pressed (the controls screen) holds the keyboard: while
    // it does, held, pressed and released read false for every other reader, so no scene key
    // handler acts on that key, and the screen reads keys through capturedPressed. The hold
    // is renewed every frame; one frame without renewal (the key came, the screen closed or
    // went away) lets go at the next frame's input stage, so the key that ended it does
    // nothing else in its own frame either.
    void captureKeys(const void* owner) {
        captor_ = owner;
        renewed_ = true;
    }
    bool keysCaptured() const { return captor_ != nullptr; }
    bool capturedPressed(const void* owner, Key k) const {
        return captor_ == owner && k != Key::None && pressed_[size_t(k)];
    }
    // A named axis ("Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel"); 0 when unset.
    float axis(std::string_view name) const;

    // Queued changes take effect at the next frame's input stage.
    void keyDown(Key k);
    void keyUp(Key k);
    void setAxis(const std::string& name, float value);
    // On-screen hold buttons add to an axis while held (a press adds `delta`, its release
    // takes it back); the axis reads the sum with its set value, within -1 to 1. Immediate.
    void holdAxis(const std::string& name, float delta);
    void clearAxisHolds() { holds_.clear(); }
    // The gamepad's share (set at the frame's input stage): the keys it holds, merged with
    // the keyboard's (a key is held while either holds it), and what it adds to an axis.
    void setPadKeys(const std::array<bool, size_t(Key::Count)>& keys) { padNext_ = keys; }
    void setPadAxis(const std::string& name, float value);
    // Applies what was queued (the frame's input stage; tests may call it).
    void beginFrame();
    void releaseAll();

    // Pointer, in window pixels from the top left.
    Vec2 pointer() const { return pointer_; }
    void setPointer(Vec2 p) { pointer_ = p; }
    bool cursorLocked() const { return cursorLocked_; }
    void setCursorLocked(bool on) { cursorLocked_ = on; }
    bool cursorVisible() const { return cursorVisible_; }
    void setCursorVisible(bool on) { cursorVisible_ = on; }

    // Sees every queued key change and axis write as it is made (the recorder); empty for none.
    std::function<void(Key, bool down)> onKey;
    std::function<void(const std::string&, float)> onAxis;

  private:
    struct Event {
        Key key;
        bool down;
    };
    void settle(size_t i);
    std::array<bool, size_t(Key::Count)> held_{}, pressed_{}, released_{};
    std::array<bool, size_t(Key::Count)> kb_{}, pad_{}, padNext_{};
    std::vector<Event> queue_;
    std::map<std::string, float, std::less<>> axes_, pendingAxes_, holds_, padAxes_;
    Vec2 pointer_;
    const void* captor_ = nullptr;
    bool renewed_ = false;
    bool cursorLocked_ = false;
    bool cursorVisible_ = true;
};

// The one input state of the process.
Input& input();

template <> struct ValueTraits<Key> {
    static std::string kind() { return "a key name"; }
    static std::string read(const Json& j, Key& v, const ResolveContext&);
    static void write(Key v, Json& out);
};

} // namespace hy
