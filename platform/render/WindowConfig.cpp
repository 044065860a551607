#include "platform/render/WindowConfig.h"

#include "platform/core/ConfigDir.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <climits>
#include <cstdlib>

namespace hy {

std::string windowConfigPath() {
    std::string dir = configDir();
    return dir.empty() ? std::string() : dir + "/window.json";
}

bool windowSizeAllowed(int w, int h) {
    return w >= 320 && h >= 200 && w <= 16384 && h <= 16384;
}

std::optional<WindowConfig> loadWindowConfig(const std::string& path) {
    const std::string fallback = "the window opens at its default size";
    std::optional<nlohmann::json> read = readJsonFile(path, "window", fallback);
    if (!read) return std::nullopt;
    const nlohmann::json& j = *read;
    WindowConfig c;
    std::string wrong;
    auto num = [&](const char* k, int& out) {
        if (!j.contains(k)) return;
        if (j[k].is_number_integer() && j[k].get<long long>() >= INT_MIN && j[k].get<long long>() <= INT_MAX)
            out = j[k].get<int>();
        else if (wrong.empty())
            wrong = std::string("\"") + k + "\": expected a whole number, found " + j[k].type_name();
    };
    num("width", c.width);
    num("height", c.height);
    if (j.contains("fullscreen")) {
        if (j["fullscreen"].is_boolean())
            c.fullscreen = j["fullscreen"].get<bool>();
        else if (wrong.empty())
            wrong =
                std::string("\"fullscreen\": expected true or false, found ") + j["fullscreen"].type_name();
    }
    // A field of the wrong type keeps its default; the others are used.
    if (!wrong.empty()) refuseJsonFile(path, "window", wrong, "its default is used");
    if (!windowSizeAllowed(c.width, c.height)) {
        refuseJsonFile(path, "window",
                       "expected a size from 320 x 200 to 16384 x 16384, found " + std::to_string(c.width) +
                           " x " + std::to_string(c.height),
                       fallback);
        return std::nullopt;
    }
    return c;
}

bool saveWindowConfig(const std::string& path, const WindowConfig& c) {
    return writeFileWhole(
        path,
        nlohmann::json{{"width", c.width}, {"height", c.height}, {"fullscreen", c.fullscreen}}.dump(2) + "\n",
        "window");
}

bool urlMayOpen(const std::string& url) {
    auto starts = [&](const char* p) {
        std::string s(p);
        if (url.size() <= s.size()) return false;
        for (size_t i = 0; i < s.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != s[i]) return false;
        return true;
    };
    if (!starts("https://") && !starts("http://") && !starts("market://")) return false;
    // No spaces or control characters: the desktop's handler gets exactly one link.
    for (unsigned char ch : url)
        if (ch <= 0x20 || ch == 0x7F) return false;
    return true;
}

} // namespace hy
