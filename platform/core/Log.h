#pragma once
// The debug and error channels, and the one formatter for "{0}" placeholders and the
// number forms the game's texts use.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hy {

enum class LogChannel { Debug, Error };

struct LogLine {
    LogChannel channel;
    std::string text;
};

namespace log {
void debug(std::string_view text);
void error(std::string_view text);
// Every line written since start, in order (tests and replays read this).
const std::vector<LogLine>& lines();
void clearLines();
// Lines also go to every sink (the headless runner prints them).
using Sink = std::function<void(const LogLine&)>;
int addSink(Sink sink);
void removeSink(int id);
} // namespace log

// General number form: a whole number without a point, otherwise up to seven
// significant digits ("3", "2.5", "0.1234568").
std::string num(double v);
// Fixed with no decimals, rounded half away from zero ("f0").
std::string f0(double v);
// At least two digits, zero padded ("05", "12", "123").
std::string pad2(int v);

inline std::string toText(const std::string& s) {
    return s;
}
inline std::string toText(std::string_view s) {
    return std::string(s);
}
inline std::string toText(const char* s) {
    return s;
}
inline std::string toText(bool b) {
    return b ? "True" : "False";
}
inline std::string toText(int v) {
    return std::to_string(v);
}
inline std::string toText(long v) {
    return std::to_string(v);
}
inline std::string toText(long long v) {
    return std::to_string(v);
}
inline std::string toText(unsigned v) {
    return std::to_string(v);
}
inline std::string toText(unsigned long v) {
    return std::to_string(v);
}
inline std::string toText(float v) {
    return num(v);
}
inline std::string toText(double v) {
    return num(v);
}

// Fills "{0}", "{1}" ... with the arguments' texts; an index with no argument stays as written.
std::string formatArgs(std::string_view pattern, const std::vector<std::string>& args);
template <class... A> std::string format(std::string_view pattern, const A&... args) {
    return formatArgs(pattern, std::vector<std::string>{toText(args)...});
}

} // namespace hy
