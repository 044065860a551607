#pragma once
// The extension point of the replay runner: every command, the built-in ones included, is
// a family registered at static start-up, and its lines are checked in the same up-front
// pass as all the others.
//
//   static const bool reg = [] {
//       hy::replay::registerCommand("service", [](hy::ReplayArgs& a) -> hy::replay::Action {
//           std::string what = a.oneOf("service", {"ads", "consent"});
//           ...                          // throw hy::ReplayLineError on a wrong argument
//           return [=] { ...; return std::string(); };
//       });
//       return true;
//   }();
//
// A family named "service" takes the lines "service ..."; an expectation family named
// "service" takes "expect service ...". The parser reads the words after the family name.
// A parser that needs the run itself (its runtime, frame time, log mark) takes the
// Session as its second argument; the action may keep the reference, which outlives it.

#include "platform/input/Input.h"
#include "platform/scene_io/ReplayArgs.h"

#include <functional>
#include <string>
#include <vector>

namespace hy {

class Runtime;
class SceneObject;
class Component;
struct TypeInfo;

namespace replay {

// The state of one replay run that commands share.
struct Session {
    explicit Session(Runtime& rt) : runtime(rt) {}
    Runtime& runtime;
    std::function<void(const std::string&)> echo; // the run's echo output
    double frameTime = 1.0 / 60.0;
    double parsedFrameTime = 1.0 / 60.0; // the frame time in force at the line being parsed
    long parsedFrames = 0;               // frames the lines parsed so far run
    size_t logMark = 0;                  // log expectations look at the lines from here on
    std::vector<Key> taps;               // keys held for the next frame only
    bool sceneFailed = false;            // a "scene" line failed to load
    bool stopped = false;                // the frame driver asked to stop (a viewer closed the window)
    // Runs one frame instead of the runtime's own frame call (watching in a window);
    // false stops the run.
    std::function<bool(double frameTime)> frameDriver;
    int failedLoadsAtStart = 0; // the scene library's failed loads when the run began

    // Runs up to n frames, fewer when a scene fails to load on the way.
    void runFrames(long n);
    // True once a scene failed to load during the run.
    bool aborted() const;
};

// Runs one parsed line. Returns "" when the command did its work or the expectation
// holds, otherwise the failure text ("expected X, got Y"), which ends the run with exit 1.
using Action = std::function<std::string()>;
// Parses a line's arguments (throwing ReplayLineError when they are wrong) into its action.
using Parser = std::function<Action(ReplayArgs&, Session&)>;
using PlainParser = std::function<Action(ReplayArgs&)>;

// A family registered twice is a programmer error: the later one is ignored and an error
// line says so.
void registerCommand(const std::string& family, Parser parser);
void registerCommand(const std::string& family, PlainParser parser);
void registerExpectation(const std::string& family, Parser parser);
void registerExpectation(const std::string& family, PlainParser parser);
// Null when nothing registered that family.
const Parser* findCommand(std::string_view family);
const Parser* findExpectation(std::string_view family);

// What a path names at run time, or the failure text when it names nothing fitting.
template <class T> struct Found {
    T* got = nullptr;
    std::string failure;
    explicit operator bool() const { return got != nullptr; }
};
// "expected an object at "PATH", got none"
Found<SceneObject> objectAt(const std::string& path);
// The first live component of type t (or a type derived from it) on the object at path:
// "expected a TYPE on "PATH", got none".
Found<Component> componentAt(const std::string& path, const TypeInfo& t);
// The same for a C++ type; `name` is the type's name in the failure text.
template <class T> Found<T> componentAt(const std::string& path, const char* name);

// A text as failure lines quote it (a JSON string).
std::string quote(const std::string& s);

} // namespace replay
} // namespace hy

#include "platform/core/Object.h"

template <class T> hy::replay::Found<T> hy::replay::componentAt(const std::string& path, const char* name) {
    Found<SceneObject> o = objectAt(path);
    if (!o) return {nullptr, o.failure};
    if (T* c = o.got->get<T>()) return {c, {}};
    return {nullptr, "expected a " + std::string(name) + " on " + quote(path) + ", got none"};
}
