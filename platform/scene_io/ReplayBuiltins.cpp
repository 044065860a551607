// The replay commands and expectations that every run has, one handler per family,
// registered through the same extension point as the families other modules add.

#include "platform/audio/Audio.h"
#include "platform/core/AppState.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Render.h"
#include "platform/scene_io/ReplayCommands.h"
#include "platform/ui/Ui.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

namespace hy {

namespace {

using replay::Action;
using replay::componentAt;
using replay::objectAt;
using replay::quote;
using replay::Session;
using Tol = std::optional<double>;

// The most frames one "seconds" line may run: a tiny frame time would otherwise run it
// for ever. A whole replay runs no more either.
constexpr long kMaxSecondsFrames = 10'000'000;
constexpr long kMaxReplayFrames = kMaxSecondsFrames;

// Counts a line's frames into the replay's, refusing the line that would pass the bound.
void countFrames(Session& s, long n, const char* arg) {
    if (n > kMaxReplayFrames - s.parsedFrames)
        throw ReplayLineError(std::string(arg) + ": expected a replay of at most " +
                              std::to_string(kMaxReplayFrames) + " frames, found " + std::to_string(n) +
                              " more after " + std::to_string(s.parsedFrames));
    s.parsedFrames += n;
}

// Compares two numbers under one of three rules. Angles are compared the short way round the
// circle: 359.9995 against 0 gives d = 359.9995, then min(359.9995, 0.0005) = 0.0005, which is
// within the default 1e-3. With a tolerance the limit is inclusive. Without one the float casts
// matter: a field holding 0.1f widens to 0.10000000149, which differs from the double 0.1 but is
// the same float.
bool numClose(double a, double e, Tol tol, bool angle) {
    if (angle) {
        double d = std::fmod(std::fabs(a - e), 360.0);
        d = std::min(d, 360.0 - d);
        return d <= tol.value_or(1e-3);
    }
    if (tol) return std::fabs(a - e) <= *tol;
    // Fields are 32-bit floats: a value matches when it is the same float.
    return a == e || float(a) == float(e);
}

// Walks both values together and hands the same tolerance and angle rule to every nested number.
// Numbers go first, so an integer 1 matches 1.0. Whatever is neither a pair of numbers, lists nor
// objects (strings, booleans, null, mixed kinds) falls through to plain equality, where the
// tolerance plays no part.
bool matches(const Json& a, const Json& e, Tol tol, bool angle = false) {
    if (a.is_number() && e.is_number()) return numClose(a.get<double>(), e.get<double>(), tol, angle);
    if (a.is_array() && e.is_array()) {
        if (a.size() != e.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!matches(a[i], e[i], tol, angle)) return false;
        return true;
    }
    if (a.is_object() && e.is_object()) {
        // Equal sizes plus every expected key being present means the key sets are the same, so an
        // extra key in the actual value also fails the match.
        if (a.size() != e.size()) return false;
        for (auto& [k, v] : e.items())
            if (!a.contains(k) || !matches(a[k], v, tol, angle)) return false;
        return true;
    }
    return a == e;
}

std::string show(const Json& j) {
    return replayValueText(j);
}

// Resolves the type while the line is parsed, so a misspelt type stops the run before its first
// frame. The actions keep the returned pointer, so the registry's entry has to stay in place until
// they have run.
const TypeInfo* typeArg(ReplayArgs& a) {
    std::string type = a.word("TYPE");
    const TypeInfo* t = registry::find(type);
    if (!t) throw ReplayLineError("TYPE: expected a registered type, found \"" + type + "\"");
    return t;
}

Key keyArg(ReplayArgs& a) {
    std::string k = a.word("KEY");
    auto key = keyFromName(k);
    // Key::None is refused as well as unknown names, since it stands for no key that could be
    // pressed.
    if (!key || *key == Key::None) throw ReplayLineError("KEY: expected a key name, found \"" + k + "\"");
    return *key;
}

// The tol pointer is also the switch for the syntax: with null, value() is told not to allow
// "~TOL"; with a pointer, the tolerance is allowed and handed back, empty when the line gave none.
// value() takes everything left on the line, so callers need no end() after it.
double numberValue(ReplayArgs& a, const char* what, Tol* tol = nullptr) {
    auto v = a.value(what, tol != nullptr);
    if (!v.json.is_number())
        throw ReplayLineError(std::string(what) + ": expected a number, found " + show(v.json));
    if (tol) *tol = v.tolerance;
    return v.json.get<double>();
}

// "#RRGGBBAA" reads as the list that a colour field gives.
Json normaliseColour(const Json& e) {
    if (!e.is_string()) return e;
    Color c;
    if (!ValueTraits<Color>::read(e, c, {}).empty())
        throw ReplayLineError("VALUE: expected a colour, found " + show(e));
    return toJson(c);
}

// Checks the kind of a handler's argument at parse time. ArgKind::None does not get this far with
// a value, because callCommand refuses that first; kinds without a case of their own accept any
// JSON value.
void checkArg(const HandlerInfo& h, const Json& v) {
    bool ok = true;
    switch (h.arg) {
    case ArgKind::Bool:
        ok = v.is_boolean();
        break;
    case ArgKind::Int:
        // Any string passes here, so whether it names a member of the enum is not settled by this
        // check.
        ok = v.is_number_integer() || v.is_string();
        break; // enums by name
    case ArgKind::Float:
        ok = v.is_number();
        break;
    case ArgKind::String:
        ok = v.is_string();
        break;
    default:
        break;
    }
    if (!ok) throw ReplayLineError("VALUE: " + h.name + " cannot take " + show(v));
}

// Looks in the active scene first and in the persistent scene second, so a material of the active
// scene hides a persistent one of the same name. There may be no active scene, hence the guard.
// The result is null when neither has it.
Material* materialNamed(Runtime& rt, const std::string& name) {
    if (Scene* s = rt.activeScene())
        if (Material* m = s->findMaterial(name)) return m;
    return rt.persistentScene().findMaterial(name);
}

Json materialField(const Material& m, const std::string& f) {
    if (f == "color") return toJson(m.color);
    if (f == "emission") return m.emission();
    if (f == "textureOffset") return toJson(m.textureOffset);
    if (f == "texture") return m.texture;
    return toJson(m.emissionColor);
}

// Adapts work that has no failure to report into an Action: the empty string it returns means
// success. Commands that can fail on a missing object or component build their Action themselves.
Action done(std::function<void()> f) {
    return [f = std::move(f)] {
        f();
        return std::string();
    };
}

// ---- commands

Action sceneCommand(ReplayArgs& a, Session& s) {
    std::string name = a.word("NAME");
    a.end();
    // A failed load is not returned as failure text. It is recorded in the session, where
    // aborted() sees it and keeps later lines from running frames.
    return done([&s, name] {
        if (!s.runtime.loadSceneNow(name)) s.sceneFailed = true;
    });
}

Action frametimeCommand(ReplayArgs& a, Session& s) {
    double t = a.number("SECONDS");
    a.end();
    // Written as !(t > 0) rather than t <= 0 so that NaN is refused too.
    if (!(t > 0)) throw ReplayLineError("SECONDS: expected a frame time above 0, found " + num(t));
    // The time is stored twice because parsing and running are separate passes: parsedFrameTime
    // changes now, for checking the "seconds" lines that follow, and frameTime changes when this
    // line runs.
    s.parsedFrameTime = t;
    return done([&s, t] { s.frameTime = t; });
}

Action framesCommand(ReplayArgs& a, Session& s) {
    long n = a.integer("N");
    a.end();
    if (n < 0) throw ReplayLineError("N: expected a frame count of 0 or more, found " + std::to_string(n));
    countFrames(s, n, "N");
    return done([&s, n] { s.runFrames(n); });
}

// The least frames whose times add up to t (a rounding error does not add one), or none
// when that is more than one line may run.
std::optional<long> framesFor(double t, double frameTime) {
    double sum = 0;
    long n = 0;
    // The slack of 1e-9 absorbs rounding. Ten additions of 0.1 give 0.9999999999999999, so for t =
    // 1 a plain sum < t would ask for an eleventh frame; with the slack the result is 10. For t =
    // 0 the loop does not start and the result is 0.
    while (sum < t - 1e-9) {
        // Tested before the next frame is added, so exactly kMaxSecondsFrames frames are still
        // allowed and only a need for one more gives none.
        if (n == kMaxSecondsFrames) return std::nullopt;
        sum += frameTime;
        ++n;
    }
    return n;
}

Action secondsCommand(ReplayArgs& a, Session& s) {
    double t = a.number("T");
    a.end();
    if (t < 0 || t > 1e7) throw ReplayLineError("T: expected seconds from 0 to 1e7, found " + num(t));
    // Lines run in the order they are read, so the frame time in force is known here.
    if (!framesFor(t, s.parsedFrameTime))
        throw ReplayLineError("T: expected at most " + std::to_string(kMaxSecondsFrames) + " frames, found " +
                              num(t) + " seconds at frame time " + num(s.parsedFrameTime));
    countFrames(s, *framesFor(t, s.parsedFrameTime), "T");
    return done([&s, t] { s.runFrames(framesFor(t, s.frameTime).value_or(0)); });
}

// "down" and "tap" both press the key at once. They differ in that a tap is also noted in s.taps,
// from which runFrames releases it after the next frame. A tap with no frame after it therefore
// leaves the key down, and a "down" key stays held until an "up" line.
Action keyCommand(ReplayArgs& a, Session& s) {
    std::string how = a.oneOf("key", {"down", "up", "tap"});
    Key k = keyArg(a);
    a.end();
    return done([&s, how, k] {
        if (how == "up")
            input().keyUp(k);
        else
            input().keyDown(k);
        if (how == "tap") s.taps.push_back(k);
    });
}

Action axisCommand(ReplayArgs& a) {
    std::string name = a.word("NAME");
    double v = numberValue(a, "VALUE");
    return done([name, v] { input().setAxis(name, float(v)); });
}

// Builds the parser for one of three families that differ only in the final call. The action keeps
// its own copies of the command and path, because the ReplayArgs it was parsed from need not exist
// when it runs.
replay::PlainParser buttonCommand(const std::string& cmd) {
    return [cmd](ReplayArgs& a) -> Action {
        std::string path = a.word("PATH");
        a.end();
        return [cmd, path] {
            // The button is looked up when the line runs, not when it is parsed, since earlier
            // lines may load the scene or create the object that the path names.
            auto b = componentAt<Button>(path, "Button");
            if (!b) return b.failure;
            if (cmd == "press")
                b.got->queuePress();
            else if (cmd == "release")
                b.got->queueRelease();
            else
                b.got->queueClick();
            return std::string();
        };
    };
}

Action sliderCommand(ReplayArgs& a) {
    std::string path = a.word("PATH");
    double v = numberValue(a, "VALUE");
    return [path, v] {
        auto s = componentAt<Slider>(path, "Slider");
        if (!s) return s.failure;
        s.got->queueValue(float(v));
        return std::string();
    };
}

// Resolves the type and handler and checks the argument up front, leaving only the path for run
// time. A value must be present exactly when the handler takes one: too many and too few are both
// parse errors.
Action callCommand(ReplayArgs& a) {
    std::string path = a.word("PATH");
    const TypeInfo* t = typeArg(a);
    std::string hname = a.word("HANDLER");
    const HandlerInfo* h = t->handler(hname);
    if (!h) throw ReplayLineError("HANDLER: expected a handler of " + t->name + ", found \"" + hname + "\"");
    // Stays a null JSON value for a handler that takes no argument, and is passed on as such.
    Json arg;
    if (!a.atEnd()) {
        if (h->arg == ArgKind::None)
            throw ReplayLineError("VALUE: " + t->name + "." + hname + " takes no value");
        arg = a.value("VALUE", false).json;
        checkArg(*h, arg);
    } else if (h->arg != ArgKind::None) {
        throw ReplayLineError("missing VALUE: " + t->name + "." + hname + " takes one");
    }
    return [path, t, hname, arg] {
        auto c = componentAt(path, *t);
        if (!c) return c.failure;
        std::string err = callHandler(*c.got, hname, arg, activeContext());
        // An empty error is passed through as success; other text gets the type and handler in
        // front, so that the failure says which call went wrong.
        return err.empty() ? err : t->name + "." + hname + ": " + err;
    };
}

Action setCommand(ReplayArgs& a) {
    std::string path = a.word("PATH");
    const TypeInfo* t = typeArg(a);
    std::string field = a.word("FIELD");
    // "enabled" is handled before the field lookup because it is the component's own switch, set
    // through setEnabled, and need not be among the type's registered fields.
    if (field == "enabled") {
        bool on = a.boolean("VALUE");
        a.end();
        return [path, t, on] {
            auto c = componentAt(path, *t);
            if (!c) return c.failure;
            c.got->setEnabled(on);
            return std::string();
        };
    }
    const FieldInfo* f = t->field(field);
    if (!f) throw ReplayLineError("FIELD: expected a field of " + t->name + ", found \"" + field + "\"");
    if (f->readOnly) throw ReplayLineError("FIELD: " + t->name + "." + field + " is read-only");
    // Only the JSON syntax is checked here. Whether the value suits the field is reported by
    // setField when the line runs, and its error text becomes the line's failure.
    Json v = a.value("VALUE", false).json;
    return [path, t, field, v] {
        auto c = componentAt(path, *t);
        if (!c) return c.failure;
        std::string err = setField(*c.got, field, v, activeContext());
        return err.empty() ? err : t->name + "." + field + ": " + err;
    };
}

Action activateCommand(ReplayArgs& a) {
    std::string path = a.word("PATH");
    bool on = a.boolean("true|false");
    a.end();
    return [path, on] {
        auto o = objectAt(path);
        if (!o) return o.failure;
        o.got->setActive(on);
        return std::string();
    };
}

Action prefsCommand(ReplayArgs& a) {
    std::string what = a.oneOf("prefs", {"int", "float", "delete", "clear"});
    // "clear" is settled before the key is read because it is the one form without a KEY; a key
    // written after it fails in end().
    if (what == "clear") {
        a.end();
        return done([] { prefs().clear(); });
    }
    std::string key = a.word("KEY");
    if (what == "delete") {
        a.end();
        return done([key] { prefs().remove(key); });
    }
    if (what == "int") {
        long n = a.integer("N");
        a.end();
        return done([key, n] { prefs().setInt(key, int(n)); });
    }
    double x = a.number("X");
    a.end();
    return done([key, x] { prefs().setFloat(key, float(x)); });
}

// Serves both "background" and "foreground": the flag is fixed at registration, and the lines
// themselves take no arguments.
replay::PlainParser appStateCommand(bool background) {
    return [background](ReplayArgs& a) {
        a.end();
        return done([background] { appState().setBackground(background); });
    };
}

Action clockCommand(ReplayArgs& a) {
    double s = a.number("SECONDS");
    a.end();
    return done([s] { wallClock().advance(s); });
}

Action logCommand(ReplayArgs& a, Session& s) {
    // With a single choice, oneOf acts as a check: any word other than "mark" is a parse error.
    a.oneOf("log", {"mark"});
    a.end();
    // Stores the number of lines logged so far, which is the index of the next one. With 12 lines
    // in the log the mark is 12, and log expectations start at lines[12], skipping all that came
    // before.
    return done([&s] { s.logMark = log::lines().size(); });
}

Action echoCommand(ReplayArgs& a, Session& s) {
    std::string text = a.rest();
    // Only text that opens with a quote is decoded, so that echo 42 or echo true comes out as
    // written. If the parse throws, as for a quoted word followed by more words, the raw text is
    // kept and the line is still valid.
    if (!text.empty() && text[0] == '"') {
        try {
            Json j = Json::parse(text);
            if (j.is_string()) text = j.get<std::string>();
        } catch (const std::exception&) {
        }
    }
    return done([&s, text] { s.echo(text); });
}

// ---- expectations

Action activeExpectation(ReplayArgs& a) {
    std::string path = a.word("PATH");
    bool on = a.boolean("true|false");
    a.end();
    return [path, on] {
        auto o = objectAt(path);
        if (!o) return o.failure;
        if (o.got->activeSelf() == on) return std::string();
        // A boolean that is not the expected one must be its opposite, so !on is the actual value
        // without asking again.
        return "expected " + path + " active " + toText(on) + ", got " + toText(!on);
    };
}

// `dot` is what joins the type and "enabled" in the failure text.
Action enabledIs(const std::string& path, const TypeInfo* t, bool on, const char* dot) {
    return [path, t, on, dot] {
        auto c = componentAt(path, *t);
        if (!c) return c.failure;
        if (c.got->enabled() == on) return std::string();
        return "expected " + path + " " + t->name + dot + "enabled " + toText(on) + ", got " + toText(!on);
    };
}

Action enabledExpectation(ReplayArgs& a) {
    std::string path = a.word("PATH");
    const TypeInfo* t = typeArg(a);
    bool on = a.boolean("true|false");
    a.end();
    return enabledIs(path, t, on, " ");
}

Action fieldExpectation(ReplayArgs& a) {
    std::string path = a.word("PATH");
    const TypeInfo* t = typeArg(a);
    std::string field = a.word("FIELD");
    // A registered field named "enabled" wins; only when the type has none does the word mean the
    // component's own switch. Any other unknown name is a parse error.
    const FieldInfo* f = t->field(field);
    if (!f && field != "enabled")
        throw ReplayLineError("FIELD: expected a field of " + t->name + ", found \"" + field + "\"");
    auto v = a.value("VALUE");
    if (!f) {
        if (!v.json.is_boolean())
            throw ReplayLineError("VALUE: expected true or false, found " + show(v.json));
        return enabledIs(path, t, v.json.get<bool>(), ".");
    }
    // Colours are converted at parse time, so a malformed colour string is reported before any
    // frame runs. For fields of other kinds a string stays a string.
    Json e = f->kind == ValueTraits<Color>::kind() ? normaliseColour(v.json) : v.json;
    // The numbers of a rotation field are compared as angles, so a turn of 360 degrees makes no
    // difference.
    bool angle = f->kind == ValueTraits<Quat>::kind();
    Tol tol = v.tolerance;
    return [path, t, field, e, angle, tol] {
        auto c = componentAt(path, *t);
        if (!c) return c.failure;
        // When getField gives no value, null takes its place, so the comparison still works and
        // the failure text has something to show.
        Json got = getField(*c.got, field).value_or(Json());
        if (matches(got, e, tol, angle)) return std::string();
        return "expected " + path + " " + t->name + "." + field + " " + show(e) + ", got " + show(got);
    };
}

Action textExpectation(ReplayArgs& a) {
    std::string path = a.word("PATH");
    std::string text = a.text("TEXT").json.get<std::string>();
    return [path, text] {
        auto t = componentAt<Text>(path, "Text");
        if (!t) return t.failure;
        // The whole text must be equal, including case and blanks; there is no partial match.
        if (t.got->text == text) return std::string();
        return "expected " + path + " text " + quote(text) + ", got " + quote(t.got->text);
    };
}

Action prefExpectation(ReplayArgs& a) {
    std::string kind = a.oneOf("pref", {"int", "float", "missing"});
    std::string key = a.word("KEY");
    if (kind == "missing") {
        a.end();
        return [key] {
            if (!prefs().has(key)) return std::string();
            // The getter is chosen by the stored kind, so the failure shows the value as a float
            // or an integer according to how it was set.
            std::string v =
                prefs().isFloat(key) ? num(prefs().getFloat(key)) : std::to_string(prefs().getInt(key));
            return "expected pref " + key + " missing, got " + v;
        };
    }
    if (kind == "int") {
        long n = a.integer("N");
        a.end();
        return [key, n] {
            int got = prefs().getInt(key);
            if (got == n) return std::string();
            return "expected pref " + key + " " + std::to_string(n) + ", got " + std::to_string(got);
        };
    }
    Tol tol;
    double x = numberValue(a, "X", &tol);
    return [key, x, tol] {
        float got = prefs().getFloat(key);
        // Without "~TOL" an expected 0.1 matches a stored 0.1f, through the float comparison in
        // numClose.
        if (numClose(got, x, tol, false)) return std::string();
        return "expected pref " + key + " " + num(x) + ", got " + num(got);
    };
}

replay::PlainParser poseExpectation(const std::string& what) {
    return [what](ReplayArgs& a) -> Action {
        std::string path = a.word("PATH");
        auto v = a.value("[x, y, z]");
        Vec3 e;
        if (!ValueTraits<Vec3>::read(v.json, e, {}).empty())
            throw ReplayLineError("VALUE: expected [x, y, z], found " + show(v.json));
        bool angle = what == "rotation";
        Tol tol = v.tolerance ? v.tolerance : Tol(angle ? 1e-3 : 1e-4);
        return [what, path, e, angle, tol] {
            auto o = objectAt(path);
            if (!o) return o.failure;
            Transform& tr = o.got->transform();
            Vec3 got = what == "position"        ? tr.position()
                       : what == "localposition" ? tr.localPosition()
                                                 : tr.euler();
            Json g = toJson(got), ej = toJson(e);
            if (matches(g, ej, tol, angle)) return std::string();
            return "expected " + path + " " + what + " " + show(ej) + ", got " + show(g);
        };
    };
}

replay::Parser logExpectation(const std::string& what) {
    return [what](ReplayArgs& a, Session& s) -> Action {
        // Only the three positive forms accept "xN"; "nolog" already means a count of zero.
        auto v = a.text(what == "nolog" ? "TEXT" : "LINE", what != "nolog");
        std::string text = v.json.get<std::string>();
        std::optional<long> count = v.count;
        return [&s, what, text, count] {
            const auto& lines = log::lines();
            long n = 0;
            std::string firstHit;
            // The min keeps the start inside the log if it now holds fewer lines than when the
            // mark was set; the loop then finds nothing.
            for (size_t i = std::min(s.logMark, lines.size()); i < lines.size(); ++i) {
                const LogLine& l = lines[i];
                // "log" wants the exact text on any channel and "error" the exact text on the
                // error channel; "logcontains" and "nolog" share the last branch, a substring
                // search.
                bool hit = what == "log"     ? l.text == text
                           : what == "error" ? l.channel == LogChannel::Error && l.text == text
                                             : l.text.find(text) != std::string::npos;
                // Every hit is counted, but only the first is kept for the "nolog" failure text.
                if (hit && n++ == 0) firstHit = l.text;
            }
            if (what == "nolog") {
                if (n == 0) return std::string();
                return "expected no line containing " + quote(text) + ", got " + quote(firstHit);
            }
            std::string subject = what == "logcontains" ? "a line containing "
                                  : what == "error"     ? "error "
                                                        : "log ";
            // With "xN" the count must be exact, so x2 fails on three hits as well as on one.
            // Without it a single hit is enough.
            if (count ? n == *count : n > 0) return std::string();
            return "expected " + subject + quote(text) + (count ? " x" + std::to_string(*count) : "") +
                   ", got " + (n == 0 ? std::string("none") : "x" + std::to_string(n));
        };
    };
}

Action noerrorExpectation(ReplayArgs& a, Session& s) {
    a.end();
    // Searches from the log mark and fails on the first error line, so errors logged before the
    // last "log mark" line do not count.
    return [&s] {
        const auto& lines = log::lines();
        for (size_t i = std::min(s.logMark, lines.size()); i < lines.size(); ++i)
            if (lines[i].channel == LogChannel::Error)
                return "expected no error line, got " + quote(lines[i].text);
        return std::string();
    };
}

Action sceneExpectation(ReplayArgs& a, Session& s) {
    std::string name = a.word("NAME");
    a.end();
    return [&s, name] {
        std::string got = s.runtime.activeSceneName();
        if (got == name) return std::string();
        return "expected scene " + quote(name) + ", got " + quote(got);
    };
}

replay::Parser levelExpectation(const std::string& what) {
    return [what](ReplayArgs& a, Session& s) -> Action {
        Tol tol;
        double x = numberValue(a, "X", &tol);
        return [&s, what, x, tol] {
            // Any name other than "timescale" reads the listener volume, so a third family in the
            // registration loop would need its own branch here.
            double got = what == "timescale" ? s.runtime.time().scale() : listenerVolume();
            if (numClose(got, x, tol, false)) return std::string();
            return "expected " + what + " " + num(x) + ", got " + num(got);
        };
    };
}

Action qualityExpectation(ReplayArgs& a) {
    long n = a.integer("N");
    a.end();
    return [n] {
        if (qualityLevel() == n) return std::string();
        return "expected quality " + std::to_string(n) + ", got " + std::to_string(qualityLevel());
    };
}

Action materialExpectation(ReplayArgs& a, Session& s) {
    std::string name = a.word("NAME");
    std::string field = a.oneOf("FIELD", {"color", "emission", "textureOffset", "texture", "emissionColor"});
    auto v = a.value("VALUE");
    // Only the two colour fields accept a colour string. For "texture" a string is the expected
    // value itself and must not be converted.
    Json e = field == "color" || field == "emissionColor" ? normaliseColour(v.json) : v.json;
    Tol tol = v.tolerance;
    return [&s, name, field, e, tol] {
        // Looked up on every run of the line, as the active scene may have changed since parsing.
        Material* m = materialNamed(s.runtime, name);
        if (!m) return "expected a material " + quote(name) + ", got none";
        Json got = materialField(*m, field);
        if (matches(got, e, tol)) return std::string();
        return "expected material " + name + " " + field + " " + show(e) + ", got " + show(got);
    };
}

Action skyExpectation(ReplayArgs& a) {
    std::string name = a.word("NAME");
    a.end();
    return [name] {
        Material* sky = renderSettings().sky;
        // With no sky set the expectation fails whatever the name, and the failure says "none".
        if (sky && sky->name() == name) return std::string();
        return "expected sky " + quote(name) + ", got " + (sky ? quote(sky->name()) : std::string("none"));
    };
}

Action cursorExpectation(ReplayArgs& a) {
    bool locked = a.oneOf("cursor", {"locked", "free"}) == "locked";
    a.end();
    return [locked] {
        if (input().cursorLocked() == locked) return std::string();
        return std::string("expected cursor ") + (locked ? "locked, got free" : "free, got locked");
    };
}

Action quitExpectation(ReplayArgs& a, Session& s) {
    a.end();
    return
        [&s] { return s.runtime.quitRequested() ? std::string() : std::string("expected quit, got none"); };
}

Action urlExpectation(ReplayArgs& a, Session& s) {
    std::string url = a.text("URL").json.get<std::string>();
    return [&s, url] {
        const auto& urls = s.runtime.urlsOpened();
        // Passes when the address was opened at any point in the run, not just last. The failure
        // shows only the most recent one.
        for (auto& u : urls)
            if (u == url) return std::string();
        return "expected url " + quote(url) + ", got " +
               (urls.empty() ? std::string("none") : quote(urls.back()));
    };
}

// The variable exists so that its initialiser runs during static start-up, filling the tables
// before main begins. Each wrapper names the signature: Parser for functions that need the
// Session, PlainParser for those that read only their arguments.
const bool registered = [] {
    using namespace replay;
    registerCommand("scene", Parser(sceneCommand));
    registerCommand("frametime", Parser(frametimeCommand));
    registerCommand("frames", Parser(framesCommand));
    registerCommand("seconds", Parser(secondsCommand));
    registerCommand("key", Parser(keyCommand));
    registerCommand("axis", PlainParser(axisCommand));
    // The name is used twice, as the family and as the word the parser compares against, so the
    // two cannot drift apart. The same holds for the expectation loops below.
    for (const char* f : {"press", "release", "click"})
        registerCommand(f, buttonCommand(f));
    registerCommand("slider", PlainParser(sliderCommand));
    registerCommand("call", PlainParser(callCommand));
    registerCommand("set", PlainParser(setCommand));
    registerCommand("activate", PlainParser(activateCommand));
    registerCommand("prefs", PlainParser(prefsCommand));
    registerCommand("background", appStateCommand(true));
    registerCommand("foreground", appStateCommand(false));
    registerCommand("clock", PlainParser(clockCommand));
    registerCommand("log", Parser(logCommand));
    registerCommand("echo", Parser(echoCommand));

    // Expectations live in a table of their own, which is why "scene" and "log" can be both a
    // command and an expectation.
    registerExpectation("active", PlainParser(activeExpectation));
    registerExpectation("enabled", PlainParser(enabledExpectation));
    registerExpectation("field", PlainParser(fieldExpectation));
    registerExpectation("text", PlainParser(textExpectation));
    registerExpectation("pref", PlainParser(prefExpectation));
    for (const char* f : {"position", "localposition", "rotation"})
        registerExpectation(f, poseExpectation(f));
    for (const char* f : {"log", "logcontains", "error", "nolog"})
        registerExpectation(f, logExpectation(f));
    registerExpectation("noerror", Parser(noerrorExpectation));
    registerExpectation("scene", Parser(sceneExpectation));
    for (const char* f : {"timescale", "listenervolume"})
        registerExpectation(f, levelExpectation(f));
    registerExpectation("quality", PlainParser(qualityExpectation));
    registerExpectation("material", Parser(materialExpectation));
    registerExpectation("sky", PlainParser(skyExpectation));
    registerExpectation("cursor", PlainParser(cursorExpectation));
    registerExpectation("quit", Parser(quitExpectation));
    registerExpectation("url", Parser(urlExpectation));
    return true;
}();

} // namespace
} // namespace hy
