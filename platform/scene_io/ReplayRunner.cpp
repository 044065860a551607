#include "platform/scene_io/ReplayRunner.h"

#include "platform/audio/Audio.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Render.h"
#include "platform/scene_io/AppState.h"
#include "platform/scene_io/SceneLibrary.h"
#include "platform/ui/Ui.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

namespace hy {

namespace {

using replay::Action;
using Tol = std::optional<double>;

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

bool matches(const Json& a, const Json& e, Tol tol, bool angle = false) {
    if (a.is_number() && e.is_number()) return numClose(a.get<double>(), e.get<double>(), tol, angle);
    if (a.is_array() && e.is_array()) {
        if (a.size() != e.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!matches(a[i], e[i], tol, angle)) return false;
        return true;
    }
    if (a.is_object() && e.is_object()) {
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
std::string quote(const std::string& s) {
    return Json(s).dump();
}

Component* firstOf(const SceneObject& o, const TypeInfo* t) {
    for (auto& c : o.components())
        if (!c->destroyed() && c->type() && c->type()->isA(t)) return c.get();
    return nullptr;
}

const TypeInfo* typeArg(ReplayArgs& a) {
    std::string type = a.word("TYPE");
    const TypeInfo* t = registry::find(type);
    if (!t) throw ReplayLineError("TYPE: expected a registered type, found \"" + type + "\"");
    return t;
}

Key keyArg(ReplayArgs& a) {
    std::string k = a.word("KEY");
    auto key = keyFromName(k);
    if (!key || *key == Key::None) throw ReplayLineError("KEY: expected a key name, found \"" + k + "\"");
    return *key;
}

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
    return ValueTraits<Color>::write(c);
}

void checkArg(const HandlerInfo& h, const Json& v) {
    bool ok = true;
    switch (h.arg) {
    case ArgKind::Bool:
        ok = v.is_boolean();
        break;
    case ArgKind::Int:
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

struct Found {
    SceneObject* object = nullptr;
    std::string failure;
};
Found objectAt(const std::string& path) {
    Found f;
    f.object = findObject(path);
    if (!f.object) f.failure = "expected an object at " + quote(path) + ", got none";
    return f;
}

Material* materialNamed(Runtime& rt, const std::string& name) {
    if (Scene* s = rt.activeScene())
        if (Material* m = s->findMaterial(name)) return m;
    return rt.persistentScene().findMaterial(name);
}

Json materialField(const Material& m, const std::string& f) {
    if (f == "color") return ValueTraits<Color>::write(m.color);
    if (f == "emission") return m.emission();
    if (f == "textureOffset") return ValueTraits<Vec2>::write(m.textureOffset);
    if (f == "texture") return m.texture;
    return ValueTraits<Color>::write(m.emissionColor);
}

} // namespace

ReplayRunner::ReplayRunner(Runtime& rt, Output output) : rt_(rt), output_(std::move(output)) {
    if (!output_.out)
        output_.out = [](const std::string& s) {
            std::fputs((s + "\n").c_str(), stdout);
            std::fflush(stdout);
        };
    if (!output_.err)
        output_.err = [](const std::string& s) {
            std::fputs((s + "\n").c_str(), stderr);
            std::fflush(stderr);
        };
}

bool ReplayRunner::parseFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        file_ = path;
        parseError_ = path + ":0: cannot read the replay file";
        output_.err(parseError_);
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), path);
}

bool ReplayRunner::parse(const std::string& text, const std::string& file) {
    file_ = file;
    steps_.clear();
    parseError_.clear();
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        ReplayArgs args(line);
        try {
            Action a = parseLine(args);
            steps_.push_back({n, std::move(a)});
        } catch (const std::exception& e) {
            parseError_ = file + ":" + std::to_string(n) + ": " + e.what();
            output_.err(parseError_);
            steps_.clear();
            return false;
        }
    }
    return true;
}

bool ReplayRunner::aborted() const {
    return sceneFailed_ || SceneLibrary::failedLoads() != failedLoadsAtStart_;
}

void ReplayRunner::runFrames(long n) {
    for (long i = 0; i < n && !aborted(); ++i) {
        rt_.frame(frameTime_);
        // A tapped key is held for one frame only.
        for (Key k : taps_)
            input().keyUp(k);
        taps_.clear();
    }
}

int ReplayRunner::run() {
    failedLoadsAtStart_ = SceneLibrary::failedLoads();
    sceneFailed_ = false;
    mark_ = log::lines().size();
    for (auto& s : steps_) {
        std::string msg;
        try {
            msg = s.action();
        } catch (const std::exception& e) {
            msg = std::string("expected the command to run, got an error: ") + e.what();
        }
        if (!msg.empty()) {
            output_.err(file_ + ":" + std::to_string(s.line) + ": " + msg);
            return 1;
        }
        // The loader has written its error lines.
        if (aborted()) return 1;
    }
    return 0;
}

Action ReplayRunner::parseLine(ReplayArgs& a) {
    const std::string cmd = a.word("command");
    if (cmd == "expect") return parseExpect(a);
    if (cmd == "scene") {
        std::string name = a.word("NAME");
        a.end();
        return [this, name] {
            if (!rt_.loadSceneNow(name)) sceneFailed_ = true;
            return std::string();
        };
    }
    if (cmd == "frametime") {
        double t = a.number("SECONDS");
        a.end();
        if (!(t > 0)) throw ReplayLineError("SECONDS: expected a frame time above 0, found " + num(t));
        return [this, t] {
            frameTime_ = t;
            return std::string();
        };
    }
    if (cmd == "frames") {
        long n = a.integer("N");
        a.end();
        if (n < 0)
            throw ReplayLineError("N: expected a frame count of 0 or more, found " + std::to_string(n));
        return [this, n] {
            runFrames(n);
            return std::string();
        };
    }
    if (cmd == "seconds") {
        double t = a.number("T");
        a.end();
        if (t < 0 || t > 1e7) throw ReplayLineError("T: expected seconds from 0 to 1e7, found " + num(t));
        return [this, t] {
            // The least frames whose times add up to T (a rounding error does not add one).
            double sum = 0;
            long n = 0;
            while (sum < t - 1e-9) {
                sum += frameTime_;
                ++n;
            }
            runFrames(n);
            return std::string();
        };
    }
    if (cmd == "key") {
        std::string how = a.oneOf("key", {"down", "up", "tap"});
        Key k = keyArg(a);
        a.end();
        return [this, how, k] {
            if (how == "up")
                input().keyUp(k);
            else
                input().keyDown(k);
            if (how == "tap") taps_.push_back(k);
            return std::string();
        };
    }
    if (cmd == "axis") {
        std::string name = a.word("NAME");
        double v = numberValue(a, "VALUE");
        return [name, v] {
            input().setAxis(name, float(v));
            return std::string();
        };
    }
    if (cmd == "press" || cmd == "release" || cmd == "click") {
        std::string path = a.word("PATH");
        a.end();
        return [cmd, path] {
            Found f = objectAt(path);
            if (!f.object) return f.failure;
            Button* b = f.object->get<Button>();
            if (!b) return "expected a Button on " + quote(path) + ", got none";
            if (cmd == "press")
                b->queuePress();
            else if (cmd == "release")
                b->queueRelease();
            else
                b->queueClick();
            return std::string();
        };
    }
    if (cmd == "slider") {
        std::string path = a.word("PATH");
        double v = numberValue(a, "VALUE");
        return [path, v] {
            Found f = objectAt(path);
            if (!f.object) return f.failure;
            Slider* s = f.object->get<Slider>();
            if (!s) return "expected a Slider on " + quote(path) + ", got none";
            s->queueValue(float(v));
            return std::string();
        };
    }
    if (cmd == "call") {
        std::string path = a.word("PATH");
        const TypeInfo* t = typeArg(a);
        std::string hname = a.word("HANDLER");
        const HandlerInfo* h = t->handler(hname);
        if (!h)
            throw ReplayLineError("HANDLER: expected a handler of " + t->name + ", found \"" + hname + "\"");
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
            Found f = objectAt(path);
            if (!f.object) return f.failure;
            Component* c = firstOf(*f.object, t);
            if (!c) return "expected a " + t->name + " on " + quote(path) + ", got none";
            std::string err = callHandler(*c, hname, arg, activeContext());
            return err.empty() ? err : t->name + "." + hname + ": " + err;
        };
    }
    if (cmd == "set") {
        std::string path = a.word("PATH");
        const TypeInfo* t = typeArg(a);
        std::string field = a.word("FIELD");
        const FieldInfo* f = t->field(field);
        if (field == "enabled") {
            bool on = a.boolean("VALUE");
            a.end();
            return [path, t, on] {
                Found fo = objectAt(path);
                if (!fo.object) return fo.failure;
                Component* c = firstOf(*fo.object, t);
                if (!c) return "expected a " + t->name + " on " + quote(path) + ", got none";
                c->setEnabled(on);
                return std::string();
            };
        }
        if (!f) throw ReplayLineError("FIELD: expected a field of " + t->name + ", found \"" + field + "\"");
        if (f->readOnly) throw ReplayLineError("FIELD: " + t->name + "." + field + " is read-only");
        Json v = a.value("VALUE", false).json;
        return [path, t, field, v] {
            Found fo = objectAt(path);
            if (!fo.object) return fo.failure;
            Component* c = firstOf(*fo.object, t);
            if (!c) return "expected a " + t->name + " on " + quote(path) + ", got none";
            std::string err = setField(*c, field, v, activeContext());
            return err.empty() ? err : t->name + "." + field + ": " + err;
        };
    }
    if (cmd == "activate") {
        std::string path = a.word("PATH");
        bool on = a.boolean("true|false");
        a.end();
        return [path, on] {
            Found f = objectAt(path);
            if (!f.object) return f.failure;
            f.object->setActive(on);
            return std::string();
        };
    }
    if (cmd == "prefs") {
        std::string what = a.oneOf("prefs", {"int", "float", "delete", "clear"});
        if (what == "clear") {
            a.end();
            return [] {
                prefs().clear();
                return std::string();
            };
        }
        std::string key = a.word("KEY");
        if (what == "delete") {
            a.end();
            return [key] {
                prefs().remove(key);
                return std::string();
            };
        }
        if (what == "int") {
            long n = a.integer("N");
            a.end();
            return [key, n] {
                prefs().setInt(key, int(n));
                return std::string();
            };
        }
        double x = a.number("X");
        a.end();
        return [key, x] {
            prefs().setFloat(key, float(x));
            return std::string();
        };
    }
    if (cmd == "background" || cmd == "foreground") {
        a.end();
        bool bg = cmd == "background";
        return [bg] {
            appState().setBackground(bg);
            return std::string();
        };
    }
    if (cmd == "clock") {
        double s = a.number("SECONDS");
        a.end();
        return [s] {
            wallClock().advance(s);
            return std::string();
        };
    }
    if (cmd == "log") {
        a.oneOf("log", {"mark"});
        a.end();
        return [this] {
            mark_ = log::lines().size();
            return std::string();
        };
    }
    if (cmd == "echo") {
        std::string text = a.rest();
        if (!text.empty() && text[0] == '"') {
            try {
                Json j = Json::parse(text);
                if (j.is_string()) text = j.get<std::string>();
            } catch (const std::exception&) {
            }
        }
        return [this, text] {
            output_.out(text);
            return std::string();
        };
    }
    if (const replay::Parser* p = replay::findCommand(cmd)) {
        Action act = (*p)(a);
        if (!act) throw ReplayLineError("the " + cmd + " command gave nothing to run");
        return act;
    }
    throw ReplayLineError("unknown command \"" + cmd + "\"");
}

Action ReplayRunner::parseExpect(ReplayArgs& a) {
    const std::string what = a.word("expectation");
    if (what == "active") {
        std::string path = a.word("PATH");
        bool on = a.boolean("true|false");
        a.end();
        return [path, on] {
            Found f = objectAt(path);
            if (!f.object) return f.failure;
            if (f.object->activeSelf() == on) return std::string();
            return "expected " + path + " active " + toText(on) + ", got " + toText(!on);
        };
    }
    if (what == "enabled") {
        std::string path = a.word("PATH");
        const TypeInfo* t = typeArg(a);
        bool on = a.boolean("true|false");
        a.end();
        return [path, t, on] {
            Found f = objectAt(path);
            if (!f.object) return f.failure;
            Component* c = firstOf(*f.object, t);
            if (!c) return "expected a " + t->name + " on " + quote(path) + ", got none";
            if (c->enabled() == on) return std::string();
            return "expected " + path + " " + t->name + " enabled " + toText(on) + ", got " + toText(!on);
        };
    }
    if (what == "field") {
        std::string path = a.word("PATH");
        const TypeInfo* t = typeArg(a);
        std::string field = a.word("FIELD");
        const FieldInfo* f = t->field(field);
        if (!f && field != "enabled")
            throw ReplayLineError("FIELD: expected a field of " + t->name + ", found \"" + field + "\"");
        auto v = a.value("VALUE");
        if (!f) {
            if (!v.json.is_boolean())
                throw ReplayLineError("VALUE: expected true or false, found " + show(v.json));
            bool on = v.json.get<bool>();
            return [path, t, on] {
                Found fo = objectAt(path);
                if (!fo.object) return fo.failure;
                Component* c = firstOf(*fo.object, t);
                if (!c) return "expected a " + t->name + " on " + quote(path) + ", got none";
                if (c->enabled() == on) return std::string();
                return "expected " + path + " " + t->name + ".enabled " + toText(on) + ", got " + toText(!on);
            };
        }
        Json e = f->kind == ValueTraits<Color>::kind() ? normaliseColour(v.json) : v.json;
        bool angle = f->kind == ValueTraits<Quat>::kind();
        Tol tol = v.tolerance;
        return [path, t, field, e, angle, tol] {
            Found fo = objectAt(path);
            if (!fo.object) return fo.failure;
            Component* c = firstOf(*fo.object, t);
            if (!c) return "expected a " + t->name + " on " + quote(path) + ", got none";
            Json got = getField(*c, field).value_or(Json());
            if (matches(got, e, tol, angle)) return std::string();
            return "expected " + path + " " + t->name + "." + field + " " + show(e) + ", got " + show(got);
        };
    }
    if (what == "text") {
        std::string path = a.word("PATH");
        std::string text = a.text("TEXT").json.get<std::string>();
        return [path, text] {
            Found f = objectAt(path);
            if (!f.object) return f.failure;
            Text* t = f.object->get<Text>();
            if (!t) return "expected a Text on " + quote(path) + ", got none";
            if (t->text == text) return std::string();
            return "expected " + path + " text " + quote(text) + ", got " + quote(t->text);
        };
    }
    if (what == "pref") {
        std::string kind = a.oneOf("pref", {"int", "float", "missing"});
        std::string key = a.word("KEY");
        if (kind == "missing") {
            a.end();
            return [key] {
                if (!prefs().has(key)) return std::string();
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
            if (numClose(got, x, tol, false)) return std::string();
            return "expected pref " + key + " " + num(x) + ", got " + num(got);
        };
    }
    if (what == "position" || what == "localposition" || what == "rotation") {
        std::string path = a.word("PATH");
        auto v = a.value("[x, y, z]");
        Vec3 e;
        if (!ValueTraits<Vec3>::read(v.json, e, {}).empty())
            throw ReplayLineError("VALUE: expected [x, y, z], found " + show(v.json));
        bool angle = what == "rotation";
        Tol tol = v.tolerance ? v.tolerance : Tol(angle ? 1e-3 : 1e-4);
        return [what, path, e, angle, tol] {
            Found f = objectAt(path);
            if (!f.object) return f.failure;
            Transform& tr = f.object->transform();
            Vec3 got = what == "position"        ? tr.position()
                       : what == "localposition" ? tr.localPosition()
                                                 : tr.euler();
            Json g = ValueTraits<Vec3>::write(got), ej = ValueTraits<Vec3>::write(e);
            if (matches(g, ej, tol, angle)) return std::string();
            return "expected " + path + " " + what + " " + show(ej) + ", got " + show(g);
        };
    }
    if (what == "log" || what == "logcontains" || what == "error" || what == "nolog") {
        auto v = a.text(what == "nolog" ? "TEXT" : "LINE", what != "nolog");
        std::string text = v.json.get<std::string>();
        std::optional<long> count = v.count;
        return [this, what, text, count] {
            const auto& lines = log::lines();
            long n = 0;
            std::string firstHit;
            for (size_t i = std::min(mark_, lines.size()); i < lines.size(); ++i) {
                const LogLine& l = lines[i];
                bool hit = what == "log"     ? l.text == text
                           : what == "error" ? l.channel == LogChannel::Error && l.text == text
                                             : l.text.find(text) != std::string::npos;
                if (hit && n++ == 0) firstHit = l.text;
            }
            if (what == "nolog") {
                if (n == 0) return std::string();
                return "expected no line containing " + quote(text) + ", got " + quote(firstHit);
            }
            std::string subject = what == "logcontains" ? "a line containing "
                                  : what == "error"     ? "error "
                                                        : "log ";
            if (count ? n == *count : n > 0) return std::string();
            return "expected " + subject + quote(text) + (count ? " x" + std::to_string(*count) : "") +
                   ", got " + (n == 0 ? std::string("none") : "x" + std::to_string(n));
        };
    }
    if (what == "noerror") {
        a.end();
        return [this] {
            const auto& lines = log::lines();
            for (size_t i = std::min(mark_, lines.size()); i < lines.size(); ++i)
                if (lines[i].channel == LogChannel::Error)
                    return "expected no error line, got " + quote(lines[i].text);
            return std::string();
        };
    }
    if (what == "scene") {
        std::string name = a.word("NAME");
        a.end();
        return [this, name] {
            std::string got = rt_.activeSceneName();
            if (got == name) return std::string();
            return "expected scene " + quote(name) + ", got " + quote(got);
        };
    }
    if (what == "timescale" || what == "listenervolume") {
        Tol tol;
        double x = numberValue(a, "X", &tol);
        return [this, what, x, tol] {
            double got = what == "timescale" ? rt_.time().scale() : listenerVolume();
            if (numClose(got, x, tol, false)) return std::string();
            return "expected " + what + " " + num(x) + ", got " + num(got);
        };
    }
    if (what == "quality") {
        long n = a.integer("N");
        a.end();
        return [n] {
            if (qualityLevel() == n) return std::string();
            return "expected quality " + std::to_string(n) + ", got " + std::to_string(qualityLevel());
        };
    }
    if (what == "material") {
        std::string name = a.word("NAME");
        std::string field =
            a.oneOf("FIELD", {"color", "emission", "textureOffset", "texture", "emissionColor"});
        auto v = a.value("VALUE");
        Json e = field == "color" || field == "emissionColor" ? normaliseColour(v.json) : v.json;
        Tol tol = v.tolerance;
        return [this, name, field, e, tol] {
            Material* m = materialNamed(rt_, name);
            if (!m) return "expected a material " + quote(name) + ", got none";
            Json got = materialField(*m, field);
            if (matches(got, e, tol)) return std::string();
            return "expected material " + name + " " + field + " " + show(e) + ", got " + show(got);
        };
    }
    if (what == "sky") {
        std::string name = a.word("NAME");
        a.end();
        return [name] {
            Material* sky = renderSettings().sky;
            if (sky && sky->name() == name) return std::string();
            return "expected sky " + quote(name) + ", got " +
                   (sky ? quote(sky->name()) : std::string("none"));
        };
    }
    if (what == "cursor") {
        bool locked = a.oneOf("cursor", {"locked", "free"}) == "locked";
        a.end();
        return [locked] {
            if (input().cursorLocked() == locked) return std::string();
            return std::string("expected cursor ") + (locked ? "locked, got free" : "free, got locked");
        };
    }
    if (what == "quit") {
        a.end();
        return
            [this] { return rt_.quitRequested() ? std::string() : std::string("expected quit, got none"); };
    }
    if (what == "url") {
        std::string url = a.text("URL").json.get<std::string>();
        return [this, url] {
            const auto& urls = rt_.urlsOpened();
            for (auto& u : urls)
                if (u == url) return std::string();
            return "expected url " + quote(url) + ", got " +
                   (urls.empty() ? std::string("none") : quote(urls.back()));
        };
    }
    if (const replay::Parser* p = replay::findExpectation(what)) {
        Action act = (*p)(a);
        if (!act) throw ReplayLineError("the expect " + what + " command gave nothing to run");
        return act;
    }
    throw ReplayLineError("unknown expectation \"" + what + "\"");
}

} // namespace hy
