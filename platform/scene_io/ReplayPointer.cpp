// Replay lines for the pointer as a player has it, by window pixel, through the same path
// as the window's mouse and fingers (PointerInput: the on-screen layer's hit test, the
// view drag):
//   pointer down X Y [finger N | right]
//   pointer move X Y [finger N]
//   pointer up [X Y] [finger N | right]
//   window W H        the notional window the pixels are in (1280 x 720 until told)

#include "platform/scene_io/ReplayCommands.h"
#include "platform/ui/PointerInput.h"

namespace hy {

namespace {

using replay::Action;

struct Who {
    long id = PointerInput::kMouse;
    bool right = false;
};

Who whoArg(ReplayArgs& a, bool rightAllowed) {
    Who w;
    if (a.atEnd()) return w;
    std::string which =
        rightAllowed ? a.oneOf("POINTER", {"finger", "right"}) : a.oneOf("POINTER", {"finger"});
    if (which == "right") {
        w.right = true;
    } else {
        w.id = a.integer("FINGER");
        if (w.id < 0) throw ReplayLineError("FINGER: expected 0 or more, found " + std::to_string(w.id));
    }
    a.end();
    return w;
}

double coordinate(ReplayArgs& a, const char* what) {
    double v = a.number(what);
    if (v < -100000 || v > 100000) throw ReplayLineError(std::string(what) + ": expected a window pixel");
    return v;
}

Action pointerCommand(ReplayArgs& a) {
    std::string what = a.oneOf("WHAT", {"down", "move", "up"});
    bool hasAt = what != "up";
    Vec2 p;
    if (what == "up") {
        // The position is optional: "up" alone lifts where the pointer last was.
        ReplayArgs peek = a;
        std::string first = a.atEnd() ? std::string() : peek.word("X");
        hasAt = !first.empty() && first != "finger" && first != "right";
    }
    if (hasAt) {
        p.x = float(coordinate(a, "X"));
        p.y = float(coordinate(a, "Y"));
    }
    Who w = whoArg(a, what != "move");
    return [what, hasAt, p, w] {
        PointerInput& pi = pointerInput();
        if (what == "down")
            pi.down(w.id, p, w.right);
        else if (what == "move")
            pi.move(w.id, p);
        else
            pi.up(w.id, hasAt ? p : pi.position(w.id), w.right);
        return std::string();
    };
}

Action windowCommand(ReplayArgs& a) {
    double w = a.number("W"), h = a.number("H");
    a.end();
    if (w < 1 || h < 1 || w > 16384 || h > 16384) throw ReplayLineError("expected W and H from 1 to 16384");
    return [w, h] {
        pointerInput().setWindowSize(float(w), float(h));
        return std::string();
    };
}

const bool registered = [] {
    replay::registerCommand("pointer", replay::PlainParser(pointerCommand));
    replay::registerCommand("window", replay::PlainParser(windowCommand));
    return true;
}();

} // namespace
} // namespace hy
