#include "platform/harness/CommandLine.h"

#include "platform/scene_io/ReplayArgs.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/stat.h>

namespace hy {

namespace {

struct Option {
    const char* name;
    const char* value; // the value's name in the usage line; null for a switch
    // Sets the option; returns "" or what is wrong with the value.
    std::function<std::string(CommandLine&, const std::string&)> apply;
};

// Numbers follow the replay files' rules, so "--frames 1e3" means what "frames 1e3" does.
std::string positiveInteger(const std::string& v, long& out) {
    try {
        ReplayArgs a(v);
        long n = a.integer("N");
        a.end();
        if (n > 0) {
            out = n;
            return {};
        }
    } catch (const ReplayLineError&) {
    }
    return "expected a whole number above 0, found \"" + v + "\"";
}

// A frame time the physics and the clocks can step: a tenth of a millisecond to a second.
std::string frameTime(const std::string& v, double& out) {
    try {
        ReplayArgs a(v);
        double x = a.number("SECONDS");
        a.end();
        if (x >= 1e-4 && x <= 1) {
            out = x;
            return {};
        }
    } catch (const ReplayLineError&) {
    }
    return "expected seconds from 0.0001 to 1, found \"" + v + "\"";
}

// "1280x720": a window of 320 x 200 up to 16384 on a side.
std::string windowSize(const std::string& v, int& w, int& h) {
    size_t x = v.find('x');
    auto digits = [](const std::string& s) {
        return !s.empty() && s.size() <= 5 && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (x != std::string::npos && digits(v.substr(0, x)) && digits(v.substr(x + 1))) {
        int a = std::stoi(v.substr(0, x)), b = std::stoi(v.substr(x + 1));
        if (a >= 320 && b >= 200 && a <= 16384 && b <= 16384) {
            w = a, h = b;
            return {};
        }
    }
    return "expected WIDTHxHEIGHT from 320x200 to 16384x16384, found \"" + v + "\"";
}

std::string text(const std::string& v, std::string& out) {
    if (v.empty()) return "expected a value, found an empty one";
    out = v;
    return {};
}

const std::vector<Option>& options() {
    static const std::vector<Option> rows = {
        {"--headless", nullptr,
         [](CommandLine& c, const std::string&) { return c.headless = true, std::string(); }},
        {"--replay", "FILE", [](CommandLine& c, const std::string& v) { return text(v, c.replay); }},
        {"--scenes", "DIR",
         [](CommandLine& c, const std::string& v) {
             std::string dir;
             std::string err = text(v, dir);
             if (err.empty()) c.sceneDirs.push_back(dir);
             return err;
         }},
        {"--data-dir", "DIR", [](CommandLine& c, const std::string& v) { return text(v, c.dataDir); }},
        {"--frames", "N", [](CommandLine& c, const std::string& v) { return positiveInteger(v, c.frames); }},
        {"--frametime", "SECONDS",
         [](CommandLine& c, const std::string& v) { return frameTime(v, c.frameTime); }},
        {"--scene", "NAME", [](CommandLine& c, const std::string& v) { return text(v, c.scene); }},
        {"--screenshot", "FILE.png",
         [](CommandLine& c, const std::string& v) { return text(v, c.screenshot); }},
        {"--record", "FILE", [](CommandLine& c, const std::string& v) { return text(v, c.record); }},
        {"--print-hash", nullptr,
         [](CommandLine& c, const std::string&) { return c.printHash = true, std::string(); }},
        {"--controls-report", "FILE",
         [](CommandLine& c, const std::string& v) { return text(v, c.controlsReport); }},
        {"--mute", nullptr, [](CommandLine& c, const std::string&) { return c.mute = true, std::string(); }},
        {"--developer", nullptr,
         [](CommandLine& c, const std::string&) { return c.developer = true, std::string(); }},
        {"--no-overlay", nullptr,
         [](CommandLine& c, const std::string&) { return c.noOverlay = true, std::string(); }},
        {"--size", "WxH",
         [](CommandLine& c, const std::string& v) { return windowSize(v, c.width, c.height); }},
        {"--fullscreen", nullptr,
         [](CommandLine& c, const std::string&) { return c.fullscreen = true, std::string(); }},
        {"--quality", "0-2",
         [](CommandLine& c, const std::string& v) {
             if (v == "0" || v == "1" || v == "2") {
                 c.quality = v[0] - '0';
                 return std::string();
             }
             return "expected 0, 1 or 2, found \"" + v + "\"";
         }},
    };
    return rows;
}

// Rules about options together.
std::string checkCombined(const CommandLine& c) {
    if (c.headless && (c.width || c.fullscreen))
        return std::string(c.width ? "--size" : "--fullscreen") +
               " needs the window; it cannot be used with --headless";
    if (c.printHash && c.replay.empty()) return "--print-hash needs --replay FILE";
    if (!c.controlsReport.empty() && (c.headless || !c.replay.empty()))
        return "--controls-report needs the game in the window, without --headless or --replay";
    if (!c.record.empty() && !c.replay.empty())
        return "--record cannot be used with --replay: a replay is already written";
    if (!c.screenshot.empty()) {
        if (c.headless) return "--screenshot needs the window; it cannot be used with --headless";
        if (c.frames < 0) return "--screenshot needs --frames N: the picture is taken after frame N";
    }
    return {};
}

// A picture that cannot be written is found before the game starts, not after it ran.
std::string checkWritable(const std::string& path) {
    struct stat st {};
    bool existed = ::stat(path.c_str(), &st) == 0;
    if (existed && !S_ISREG(st.st_mode)) return "screenshot: cannot write " + path + ": it is not a file";
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return "screenshot: cannot write " + path;
    std::fclose(f);
    if (!existed) std::remove(path.c_str());
    return {};
}

} // namespace

CommandLineResult parseCommandLine(const std::vector<std::string>& args) {
    CommandLineResult r;
    auto fail = [&](std::string msg) {
        r.error = std::move(msg);
        r.exitCode = 2;
        return r;
    };
    std::vector<std::string> seen;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            r.options.help = true;
            return r;
        }
        const Option* opt = nullptr;
        for (const Option& o : options())
            if (a == o.name) opt = &o;
        if (!opt) return fail("unknown option " + a);
        // Only --scenes adds up; a second value of any other option would silently win.
        if (a != "--scenes" && std::find(seen.begin(), seen.end(), a) != seen.end())
            return fail(a + " is given twice; give it once");
        seen.push_back(a);
        std::string value;
        if (opt->value) {
            if (i + 1 >= args.size()) return fail(a + " needs a value (" + opt->value + ")");
            value = args[++i];
        }
        if (std::string err = opt->apply(r.options, value); !err.empty()) return fail(a + ": " + err);
    }
    if (std::string err = checkCombined(r.options); !err.empty()) return fail(err);
    if (!r.options.screenshot.empty())
        if (std::string err = checkWritable(r.options.screenshot); !err.empty()) {
            r.error = err;
            r.exitCode = 1;
        }
    return r;
}

std::string commandLineUsage() {
    const std::string lead = "usage: heavyyard";
    std::string out = lead, line = lead;
    for (const Option& o : options()) {
        std::string item = std::string(" [") + o.name + (o.value ? std::string(" ") + o.value : "") + "]";
        if (o.name == std::string("--scenes")) item += "...";
        if (line.size() + item.size() > 90) {
            out += "\n" + std::string(lead.size(), ' ');
            line = std::string(lead.size(), ' ');
        }
        out += item;
        line += item;
    }
    return out +
           "\nWithout --headless the game opens a window (and runs headless when no display can be had).";
}

} // namespace hy
