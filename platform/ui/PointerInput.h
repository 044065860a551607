#pragma once
// The pointer as the player has it, one path for the window's mouse and fingers and for a
// replay's pointer lines. A press lands on what is drawn under it: an on-screen control
// takes it (UiPointers), a covering panel swallows it, and anywhere else on the 3D view it
// drags the view, as a finger does on a phone. The right mouse button drags the view
// wherever it is pressed. What the drags moved in a frame becomes the "Mouse X" and
// "Mouse Y" axes of the next frame (0.1 per window pixel, y up). The pointer is never
// locked: the cursor stays where the player put it.

#include "platform/ui/UiLayout.h"
#include "platform/ui/UiPointers.h"

#include <functional>
#include <map>

namespace hy {

class PointerInput {
  public:
    static constexpr long kMouse = -1; // the mouse's pointer id; fingers are 0 and up
    static constexpr float kLookPerPixel = 0.1f;

    // The window the positions are in, in window pixels (a replay's notional window
    // unless told otherwise: 1280 x 720).
    void setWindowSize(float w, float h);
    float width() const { return canvas_.width; }
    float height() const { return canvas_.height; }

    // `p` in window pixels from the top left. `right`: the mouse's right button.
    void down(long id, Vec2 p, bool right = false);
    void move(long id, Vec2 p);
    void up(long id, Vec2 p, bool right = false);
    // A view turn that does not come from a drag (a locked cursor's motion), in pixels.
    void look(Vec2 pixels);
    // Focus lost: every pointer lets go, without clicks or turns.
    void cancelAll();

    bool isDown(long id) const { return pointers_.count(id) != 0; }
    bool dragging() const;
    // Where a pointer last was (the mouse's last position when none is down).
    Vec2 position(long id) const;

    // What the recorder sees: each down, each move of a pointer that is down, each up.
    struct Event {
        enum Kind { Down, Move, Up } kind;
        long id;
        Vec2 p;
        bool right;
    };
    std::function<void(const Event&)> onEvent;
    // True while a pointer event or its frame's axes are being applied: the control
    // events and axis writes it causes are its own, not the recorder's news.
    static bool routing();

    // The frame's input stage: the drags' movement becomes the mouse axes.
    void beginFrame();
    // A new runtime: nothing held, the notional window, an empty layer.
    void reset();

  private:
    struct Pointer {
        Vec2 at;
        bool control = false; // pressed on an on-screen control (or a covering panel)
        bool left = false, right = false;
    };
    const UiList& layer();
    void tell(Event::Kind k, long id, Vec2 p, bool right);
    void moveTo(long id, Vec2 p);
    std::map<long, Pointer> pointers_;
    Vec2 mouseAt_;
    UiPointers controls_;
    UiList list_;
    UiCanvas canvas_ = UiCanvas::forWindow(1280, 720);
    Vec2 moved_;           // view drag this frame, pixels, y down
    bool axesSet_ = false; // the mouse axes were written non-zero last frame
};

// The one pointer of the process.
PointerInput& pointerInput();

} // namespace hy
