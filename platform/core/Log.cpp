/*
 * Keeps each logged line in one shared list and hands it to the sinks as it is written, in the
 * order they were added. The rest turns numbers and patterns into text without touching that
 * state.
 */
#include "platform/core/Log.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace hy {

namespace {
struct LogState {
    std::vector<LogLine> lines;
    std::map<int, log::Sink> sinks;
    int nextId = 1;
};
// Built on first use, so logging from another file's static initialiser finds it ready.
LogState& state() {
    static LogState s;
    return s;
}
void write(LogChannel ch, std::string_view text) {
    auto& s = state();
    s.lines.push_back({ch, std::string(text)});
    const LogLine& l = s.lines.back();
    for (auto& [id, sink] : s.sinks)
        sink(l);
}
} // namespace

namespace log {
void debug(std::string_view text) {
    write(LogChannel::Debug, text);
}
void error(std::string_view text) {
    write(LogChannel::Error, text);
}
const std::vector<LogLine>& lines() {
    return state().lines;
}
void clearLines() {
    state().lines.clear();
}
// Ids count up and are not reused, so an old id cannot remove a newer sink.
int addSink(Sink sink) {
    auto& s = state();
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}
void removeSink(int id) {
    state().sinks.erase(id);
}
} // namespace log

std::string num(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0";
    char buf[64];
    // Seven digits hide rounding noise: 0.1 + 0.2 gives "0.3".
    std::snprintf(buf, sizeof buf, "%.7g", v);
    std::string s = buf;
    if (s == "-0") s = "0";
    return s;
}

std::string f0(double v) {
    // -0.4 rounds to negative zero, which would print with its sign.
    double r = std::round(v);
    if (r == 0) r = 0; // no "-0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", r);
    return buf;
}

std::string pad2(int v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// One pass over the pattern: inserted text is not searched again, so an argument holding "{0}"
// stays as it is. A brace that does not open a complete, known index is copied like any other
// character.
std::string formatArgs(std::string_view p, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(p.size() + 16);
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '{') {
            size_t j = i + 1;
            size_t idx = 0;
            bool digits = false;
            while (j < p.size() && p[j] >= '0' && p[j] <= '9') {
                idx = idx * 10 + size_t(p[j] - '0');
                ++j;
                digits = true;
            }
            if (digits && j < p.size() && p[j] == '}' && idx < args.size()) {
                out += args[idx];
                i = j;
                continue;
            }
        }
        out += p[i];
    }
    return out;
}

} // namespace hy
