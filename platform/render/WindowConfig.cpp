#include "platform/render/WindowConfig.h"

#include "platform/core/ConfigDir.h"
#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace hy {

std::string windowConfigPath() {
    std::string dir = configDir();
    return dir.empty() ? std::string() : dir + "/window.json";
}

bool windowSizeAllowed(int w, int h) {
    return w >= 320 && h >= 200 && w <= 16384 && h <= 16384;
}

std::optional<WindowConfig> loadWindowConfig(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    WindowConfig c;
    auto num = [&](const char* k, int& out) {
        if (j.contains(k) && j[k].is_number_integer()) out = j[k].get<int>();
    };
    num("width", c.width);
    num("height", c.height);
    if (j.contains("fullscreen") && j["fullscreen"].is_boolean()) c.fullscreen = j["fullscreen"].get<bool>();
    if (!windowSizeAllowed(c.width, c.height)) return std::nullopt;
    return c;
}

bool saveWindowConfig(const std::string& path, const WindowConfig& c) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Written beside and renamed, so a crash mid-write never leaves half a file.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) {
            log::error("window: cannot write " + path);
            return false;
        }
        out << nlohmann::json{{"width", c.width}, {"height", c.height}, {"fullscreen", c.fullscreen}}.dump(2)
            << "\n";
        // Closed before the check: a full disk shows only when the last of it is flushed, and
        // a short file must never replace the good one.
        out.close();
        if (!out) {
            std::filesystem::remove(tmp, ec);
            log::error("window: cannot write " + path);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) log::error("window: cannot write " + path + ": " + ec.message());
    return !ec;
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
