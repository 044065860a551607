// Replay lines for input that the built-in commands do not cover: a control released
// without its click ("cancel PATH", a finger that slid off it) and the gamepad ("pad").

#include "platform/input/Gamepad.h"
#include "platform/scene_io/ReplayCommands.h"
#include "platform/ui/Ui.h"

namespace hy {

namespace {

using replay::Action;
using replay::componentAt;

Action cancelCommand(ReplayArgs& a) {
    std::string path = a.word("PATH");
    a.end();
    return [path] {
        auto b = componentAt<Button>(path, "Button");
        if (!b) return b.failure;
        b.got->queueRelease(false);
        return std::string();
    };
}

// pad connect | pad disconnect | pad button NAME down|up | pad axis NAME VALUE
Action padCommand(ReplayArgs& a) {
    std::string what = a.oneOf("WHAT", {"connect", "disconnect", "button", "axis"});
    if (what == "connect" || what == "disconnect") {
        a.end();
        bool on = what == "connect";
        return [on] {
            gamepad().setConnected(on);
            return std::string();
        };
    }
    std::string name = a.word("NAME");
    if (what == "button") {
        auto b = padButtonFromName(name);
        if (!b) throw ReplayLineError("expected a pad button name, found " + replay::quote(name));
        bool down = a.oneOf("STATE", {"down", "up"}) == "down";
        a.end();
        PadButton button = *b;
        return [button, down] {
            gamepad().setButton(button, down);
            return std::string();
        };
    }
    auto ax = padAxisFromName(name);
    if (!ax) throw ReplayLineError("expected a pad axis name, found " + replay::quote(name));
    double v = a.number("VALUE");
    a.end();
    if (v < -1 || v > 1) throw ReplayLineError("expected VALUE from -1 to 1");
    PadAxis axis = *ax;
    return [axis, v] {
        gamepad().setAxis(axis, float(v));
        return std::string();
    };
}

const bool registered = [] {
    replay::registerCommand("cancel", replay::PlainParser(cancelCommand));
    replay::registerCommand("pad", replay::PlainParser(padCommand));
    return true;
}();

} // namespace
} // namespace hy
