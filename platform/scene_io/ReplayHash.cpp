// "hash" prints the state's fingerprint; "expect hash HEX" checks it, so a recording made
// on one machine can be played back and checked on another.

#include "platform/scene_io/ReplayCommands.h"
#include "platform/scene_io/StateHash.h"

namespace hy {

namespace {

using replay::Action;
using replay::Session;

bool isHashText(const std::string& s) {
    return s.size() == 16 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

Action hashCommand(ReplayArgs& a, Session& s) {
    a.end();
    return [&s] {
        s.echo("hash " + hashText(stateHash(s.runtime)));
        return std::string();
    };
}

Action hashExpectation(ReplayArgs& a, Session& s) {
    std::string want = a.word("HASH");
    a.end();
    if (!isHashText(want))
        throw ReplayLineError("expected HASH as 16 lower-case hex digits, found " + replay::quote(want));
    return [&s, want] {
        std::string got = hashText(stateHash(s.runtime));
        if (got == want) return std::string();
        return "expected hash " + want + ", got " + got;
    };
}

const bool registered = [] {
    replay::registerCommand("hash", replay::Parser(hashCommand));
    replay::registerExpectation("hash", replay::Parser(hashExpectation));
    return true;
}();

} // namespace
} // namespace hy
