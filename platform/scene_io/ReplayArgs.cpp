#include "platform/scene_io/ReplayArgs.h"

#include "platform/core/Log.h"
#include "platform/scene_io/JsonDepth.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace hy {

namespace {
bool blank(char c) {
    return c == ' ' || c == '\t';
}

std::string trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a]))
        ++a;
    while (b > a && blank(s[b - 1]))
        --b;
    return std::string(s.substr(a, b - a));
}

bool parseNumber(const std::string& s, double& out) {
    // strtod would skip leading blanks by itself, so they are refused here. The return line also
    // demands that the whole text was used ("12abc" fails) and that the result neither left the
    // range of a double nor is infinite or NaN.
    if (s.empty() || blank(s[0])) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == 0 && errno == 0 && std::isfinite(out);
}

Json parseJson(const std::string& s, const char* what) {
    // Has to come before the parse, since it is what limits the nesting the parser meets.
    if (jsonDepthExceeds(s, 64))
        throw ReplayLineError(std::string(what) + ": expected a value nested at most 64 deep");
    try {
        return Json::parse(s);
    } catch (const std::exception&) {
        throw ReplayLineError(std::string(what) + ": expected a JSON value, found " + s);
    }
}

// Splits a final blank-separated token off `s` when `test` accepts it.
template <class F> bool splitLast(std::string& s, F test) {
    // With "5 x3" the token is "x3" and s becomes "5". A lone token is never split off, so a line
    // holding only "x3" keeps it as the value. s changes only when test accepts the token.
    size_t b = s.size();
    while (b > 0 && !blank(s[b - 1]))
        --b;
    if (b == 0) return false;
    if (!test(s.substr(b))) return false;
    s = trim(s.substr(0, b));
    return true;
}
} // namespace

void ReplayArgs::skipBlanks() {
    while (pos_ < text_.size() && blank(text_[pos_]))
        ++pos_;
}

bool ReplayArgs::atEnd() const {
    for (size_t i = pos_; i < text_.size(); ++i)
        if (!blank(text_[i])) return false;
    return true;
}

std::string ReplayArgs::word(const char* what) {
    skipBlanks();
    if (pos_ >= text_.size()) throw ReplayLineError(std::string("missing ") + what);
    if (text_[pos_] == '"') {
        // Finds the closing quote, stepping over escaped characters so that \" does not end the
        // string. The text with its quotes then goes to the JSON parser, which decodes the
        // escapes.
        size_t i = pos_ + 1;
        bool escape = false;
        for (; i < text_.size(); ++i) {
            if (escape)
                escape = false;
            else if (text_[i] == '\\')
                escape = true;
            else if (text_[i] == '"')
                break;
        }
        if (i >= text_.size()) throw ReplayLineError(std::string(what) + ": unterminated string");
        std::string raw(text_.substr(pos_, i + 1 - pos_));
        pos_ = i + 1;
        // Without this, "a"b would be read as two arguments with nothing between them.
        if (pos_ < text_.size() && !blank(text_[pos_]))
            throw ReplayLineError(std::string(what) + ": expected a blank after " + raw);
        try {
            return Json::parse(raw).get<std::string>();
        } catch (const std::exception&) {
            throw ReplayLineError(std::string(what) + ": bad string " + raw);
        }
    }
    size_t start = pos_;
    while (pos_ < text_.size() && !blank(text_[pos_]))
        ++pos_;
    return std::string(text_.substr(start, pos_ - start));
}

std::string ReplayArgs::oneOf(const char* what, std::initializer_list<const char*> choices) {
    std::string w = word(what);
    std::string list;
    for (const char* c : choices) {
        if (w == c) return w;
        // The list grows while matching, so by the time nothing has matched the message can show
        // them all, as in "true|false".
        list += list.empty() ? "" : "|";
        list += c;
    }
    throw ReplayLineError(std::string(what) + ": expected " + list + ", found " + w);
}

bool ReplayArgs::boolean(const char* what) {
    return oneOf(what, {"true", "false"}) == "true";
}

double ReplayArgs::number(const char* what) {
    std::string w = word(what);
    double d = 0;
    if (!parseNumber(w, d)) throw ReplayLineError(std::string(what) + ": expected a number, found " + w);
    return d;
}

long ReplayArgs::integer(const char* what) {
    std::string w = word(what);
    double d = 0;
    // Going through a double lets "1e3" mean 1000, while "2.5" fails the floor test. The bound
    // keeps the cast in range even where long has 32 bits.
    if (!parseNumber(w, d) || std::floor(d) != d || std::fabs(d) > 2147483647.0)
        throw ReplayLineError(std::string(what) + ": expected an integer, found " + w);
    return long(d);
}

void ReplayArgs::end() {
    if (!atEnd()) throw ReplayLineError("unexpected \"" + rest() + "\" at the end of the line");
}

std::string ReplayArgs::rest() {
    // Clamped because substr throws when the start lies past the end.
    std::string r = trim(text_.substr(std::min(pos_, text_.size())));
    pos_ = text_.size();
    return r;
}

ReplayArgs::Value ReplayArgs::value(const char* what, bool allowTolerance, bool allowCount) {
    std::string s = rest();
    Value v;
    // The count is taken off first because it stands last: "1.5 ~0.1 x3" gives count 3, then
    // tolerance 0.1, and leaves 1.5 to parse. In the order "1.5 x3 ~0.1" the remainder "1.5 x3" is
    // not valid JSON and throws.
    if (allowCount)
        splitLast(s, [&](const std::string& t) {
            double n = 0;
            if (t.size() < 2 || t[0] != 'x' || !parseNumber(t.substr(1), n) || n < 0 || std::floor(n) != n ||
                n > 2147483647.0)
                return false;
            v.count = long(n);
            return true;
        });
    if (allowTolerance)
        splitLast(s, [&](const std::string& t) {
            double n = 0;
            if (t.size() < 2 || t[0] != '~' || !parseNumber(t.substr(1), n) || n < 0) return false;
            v.tolerance = n;
            return true;
        });
    if (s.empty()) throw ReplayLineError(std::string("missing ") + what);
    v.json = parseJson(s, what);
    return v;
}

ReplayArgs::Value ReplayArgs::text(const char* what, bool allowCount) {
    // rest() moves the cursor to the end, so it is put back after this look ahead, and the
    // branches below read the same text again.
    size_t save = pos_;
    std::string s = rest();
    pos_ = save;
    if (!s.empty() && s[0] == '"') {
        Value v = value(what, false, allowCount);
        if (!v.json.is_string()) throw ReplayLineError(std::string(what) + ": expected a string");
        return v;
    }
    Value v;
    // A bare word is kept as a string without JSON parsing, so 42 becomes "42". Only an xN count
    // may follow it, and only when allowCount is set.
    v.json = word(what);
    if (allowCount && !atEnd()) {
        std::string c = word("count");
        double n = 0;
        if (c.size() < 2 || c[0] != 'x' || !parseNumber(c.substr(1), n) || n < 0 || std::floor(n) != n)
            throw ReplayLineError("expected xN after " + std::string(what) + ", found " + c);
        v.count = long(n);
    }
    end();
    return v;
}

std::string replayArg(const std::string& s) {
    // The counterpart of word(): text stays bare only if it would be read back unchanged as one
    // token. Empty text, a leading #, blanks, quotes, backslashes and control characters call for
    // a quoted JSON string, so a b is written as "a b".
    bool bare = !s.empty() && s[0] != '#';
    for (char c : s)
        if (blank(c) || c == '"' || c == '\\' || (unsigned char)c < 0x20) bare = false;
    return bare ? s : Json(s).dump();
}

std::string replayValueText(const Json& j) {
    // Calling itself for each element sends floats at every depth through num(), which a dump() of
    // the whole array or object would bypass. Integers, strings, booleans and null end at the
    // dump() below.
    if (j.is_number_float()) return num(j.get<double>());
    if (j.is_array()) {
        std::string s = "[";
        for (size_t i = 0; i < j.size(); ++i)
            s += (i ? ", " : "") + replayValueText(j[i]);
        return s + "]";
    }
    if (j.is_object()) {
        std::string s = "{";
        bool first = true;
        for (auto& [k, v] : j.items()) {
            s += (first ? "" : ", ") + Json(k).dump() + ": " + replayValueText(v);
            first = false;
        }
        return s + "}";
    }
    return j.dump();
}

} // namespace hy
