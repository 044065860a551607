#include "platform/scene_io/ReplayCommands.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/scene_io/SceneLibrary.h"

#include <nlohmann/json.hpp>

#include <map>

namespace hy::replay {

namespace {
using Families = std::map<std::string, Parser, std::less<>>;
// The map is a local static, so it is built on first use. Registrations run from static
// initialisers in other source files, whose order is not fixed, and a global map might not exist
// yet.
Families& commands() {
    static Families m;
    return m;
}
Families& expectations() {
    static Families m;
    return m;
}
void add(Families& m, const char* kind, const std::string& family, Parser parser) {
    if (!m.emplace(family, std::move(parser)).second)
        log::error("replay: the " + std::string(kind) + " family \"" + family +
                   "\" is registered twice; the later one is ignored");
}
Parser plain(PlainParser p) {
    return [p = std::move(p)](ReplayArgs& a, Session&) { return p(a); };
}
const Parser* lookup(const Families& m, std::string_view f) {
    auto it = m.find(f);
    return it == m.end() ? nullptr : &it->second;
}
} // namespace

void registerCommand(const std::string& family, Parser parser) {
    add(commands(), "command", family, std::move(parser));
}
void registerCommand(const std::string& family, PlainParser parser) {
    add(commands(), "command", family, plain(std::move(parser)));
}
void registerExpectation(const std::string& family, Parser parser) {
    add(expectations(), "expectation", family, std::move(parser));
}
void registerExpectation(const std::string& family, PlainParser parser) {
    add(expectations(), "expectation", family, plain(std::move(parser)));
}
const Parser* findCommand(std::string_view family) {
    return lookup(commands(), family);
}
const Parser* findExpectation(std::string_view family) {
    return lookup(expectations(), family);
}

bool Session::aborted() const {
    // Failed loads are compared with the count at the start, so failures from before this run do
    // not abort it, while those caused by scene code during a frame do.
    return sceneFailed || SceneLibrary::failedLoads() != failedLoadsAtStart;
}

void Session::runFrames(long n) {
    // The abort check comes before each frame, so after a failed load not even one more frame
    // runs.
    for (long i = 0; i < n && !aborted(); ++i) {
        if (frameDriver) {
            if (!frameDriver(frameTime)) {
                stopped = true;
                return;
            }
        } else {
            runtime.frame(frameTime);
        }
        // A tapped key is held for one frame only.
        for (Key k : taps)
            input().keyUp(k);
        // Emptied once released; otherwise a later "key down" on the same key would be undone
        // after its first frame.
        taps.clear();
    }
}

std::string quote(const std::string& s) {
    return Json(s).dump();
}

Found<SceneObject> objectAt(const std::string& path) {
    if (SceneObject* o = findObject(path)) return {o, {}};
    return {nullptr, "expected an object at " + quote(path) + ", got none"};
}

Found<Component> componentAt(const std::string& path, const TypeInfo& t) {
    // A missing object is reported as such, so the failure tells a wrong path from an object that
    // lacks the component.
    Found<SceneObject> o = objectAt(path);
    if (!o) return {nullptr, o.failure};
    for (auto& c : o.got->components())
        if (!c->destroyed() && c->type() && c->type()->isA(&t)) return {c.get(), {}};
    return {nullptr, "expected a " + t.name + " on " + quote(path) + ", got none"};
}

} // namespace hy::replay
