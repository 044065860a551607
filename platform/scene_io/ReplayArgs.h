#pragma once
// The arguments of one replay line, read left to right. Arguments are blank-separated
// words or JSON strings; VALUE is everything left, one JSON value, optionally followed by
// "~TOL" (and for log expectations "xN"). A problem throws ReplayLineError, which the
// runner reports as "FILE:LINE: what is wrong" before any frame runs.

#include "platform/core/Registry.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hy {

struct ReplayLineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ReplayArgs {
  public:
    explicit ReplayArgs(std::string_view text) : text_(text) {}

    // True when only blanks are left.
    bool atEnd() const;
    // The next argument (a bare word or a JSON string); `what` names it in errors.
    std::string word(const char* what);
    // The next argument, which must be one of `choices`.
    std::string oneOf(const char* what, std::initializer_list<const char*> choices);
    bool boolean(const char* what);
    double number(const char* what);
    long integer(const char* what);
    // Fails when anything is left.
    void end();

    struct Value {
        Json json;
        std::optional<double> tolerance; // "~TOL"
        std::optional<long> count;       // "xN"
    };
    // Everything left as one JSON value.
    Value value(const char* what, bool allowTolerance = true, bool allowCount = false);
    // Everything left as a text: a JSON string, or a single bare word.
    Value text(const char* what, bool allowCount = false);
    // Everything left, raw, blanks trimmed at both ends.
    std::string rest();

  private:
    void skipBlanks();
    std::string_view text_;
    size_t pos_ = 0;
};

// Writes `s` as one replay argument: bare when it can be, else as a JSON string.
std::string replayArg(const std::string& s);
// A value as replay lines and failure messages show it: numbers in the general number
// form, strings quoted, lists as "[1, 2]".
std::string replayValueText(const Json& j);

} // namespace hy
