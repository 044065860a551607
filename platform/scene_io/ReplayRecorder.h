#pragma once
// Records what the player does as replay lines, for the windowed game: call the event
// methods as input arrives, frame() once per frame, and text() gives a replay that plays
// back to the same result. Runs of frames with nothing between them become one "frames N".

#include "platform/input/Input.h"

#include <string>

namespace hy {

class ReplayRecorder {
  public:
    void comment(const std::string& text);
    // The store's contents: "prefs clear", then one line per key.
    void prefsClear();
    void prefsInt(const std::string& key, int value);
    void prefsFloat(const std::string& key, float value);
    // The scene the recording starts in.
    void scene(const std::string& name);
    void frameTime(double seconds);
    void keyDown(Key k);
    void keyUp(Key k);
    void axis(const std::string& name, float value);
    void press(const std::string& path);
    void release(const std::string& path);
    void click(const std::string& path);
    // A release without the click: the finger slid off the control.
    void cancel(const std::string& path);
    void slider(const std::string& path, float value);
    void background(bool on);
    // The pointer by window pixel: "pointer down X Y", "pointer move X Y", "pointer up X Y",
    // with "finger N" for a finger (id 0 and up) and "right" for the mouse's right button.
    enum class PointerKind { Down, Move, Up };
    void pointer(PointerKind kind, long id, float x, float y, bool right);
    // The notional window the pointer's pixels are in.
    void window(int width, int height);
    // One frame has run with the events recorded before it.
    void frame();

    // The replay so far (pending frames included).
    std::string text() const;

  private:
    void line(const std::string& l);
    std::string text_;
    long frames_ = 0;
};

} // namespace hy
