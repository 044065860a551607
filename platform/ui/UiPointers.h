#pragma once
// Touches and the mouse on the on-screen layer. Each pointer (a finger, or the mouse)
// presses the control it lands on and releases it when it lifts, so two buttons can be
// held at once (steering and throttle). A release over the button clicks it; a finger
// that slid off releases without a click. Events are queued for the frame's input stage.

#include "platform/ui/UiLayout.h"

#include <map>
#include <string>

namespace hy {

class UiPointers {
  public:
    // `id` names the pointer (a finger id, or -1 for the mouse); `p` in window pixels.
    // Returns whether a control or a covering panel took the touch (so it does not
    // also turn the camera).
    bool down(long id, Vec2 p, const UiList& list, const UiCanvas& c);
    void move(long id, Vec2 p, const UiList& list, const UiCanvas& c);
    void up(long id, Vec2 p, const UiList& list, const UiCanvas& c);
    // Focus lost: everything held lets go, without clicks.
    void cancelAll();
    bool anyHeld() const { return !held_.empty(); }
    bool holds(long id) const { return held_.count(id) != 0; }

  private:
    struct Held {
        std::string path; // the control's object: it may be gone by the next event
        bool slider = false;
    };
    void slide(const Held& h, Vec2 p, const UiList& list, const UiCanvas& c);
    std::map<long, Held> held_;
};

} // namespace hy
