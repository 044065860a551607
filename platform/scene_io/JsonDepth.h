#pragma once
// A guard run before parsing outside text: deeply nested JSON would make the recursive
// parts of parsing and printing use too much stack.

#include <string_view>

namespace hy {

// Whether brackets in `text` (outside strings) nest deeper than `limit`.
inline bool jsonDepthExceeds(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escape = false;
    for (char ch : text) {
        if (inString) {
            if (escape)
                escape = false;
            else if (ch == '\\')
                escape = true;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > limit) return true;
        } else if (ch == ']' || ch == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace hy
