#include "platform/sdk/Settings.h"

#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace hy {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kSettingPrefix = "setting:";

// Tries the environment variable, the installed location, the executable's folder and its parents,
// then the working folder; "" means none was found. The variable's path is returned without an
// existence check, so a wrong one fails in load instead of falling through to the next place.
std::string findFile() {
    if (const char* e = std::getenv("HEAVYYARD_SETTINGS"); e && *e) return e;
    std::error_code ec;
    // The game's own settings first: a config folder wherever the game happens to be started
    // must not replace its identifiers and keys.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.is_absolute()) {
        // Installed: <prefix>/bin/heavyyard reads <prefix>/share/heavyyard/config/settings.json.
        fs::path installed =
            exe.parent_path().parent_path() / "share" / "heavyyard" / "config" / "settings.json";
        if (fs::exists(installed, ec)) return installed.string();
        for (fs::path d = exe.parent_path(); !d.empty(); d = d.parent_path()) {
            fs::path p = d / "config" / "settings.json";
            if (fs::exists(p, ec)) return p.string();
            // The parent of "/" is "/" again, so without this break the walk would never end.
            if (d == d.root_path()) break;
        }
    }
    fs::path cwd = fs::current_path(ec) / "config" / "settings.json";
    if (!ec && fs::exists(cwd, ec)) return cwd.string();
    return "";
}
} // namespace

bool Settings::load(const std::string& path) {
    // A regular file of bounded size, as every file the game reads: a pipe never hangs the start.
    std::string found;
    std::optional<std::string> text = readTextFile(path, found, 4u << 20);
    if (!text) {
        log::error("Settings file '" + path + "' cannot be read");
        return false;
    }
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        log::error("Settings file '" + path + "' is not a JSON object");
        return false;
    }
    root_ = std::move(j);
    path_ = path;
    return true;
}

void Settings::loadDefault() {
    std::string p = findFile();
    if (p.empty()) {
        log::error("Settings file config/settings.json not found");
        return;
    }
    load(p);
}

// Walks one object level per dotted part: "ads.bannerUnitId" steps into "ads", then looks up
// "bannerUnitId" there. An empty key gives the root. The pointer refers into root_, so don't keep
// it across load or set.
const nlohmann::json* Settings::find(std::string_view key) const {
    const nlohmann::json* cur = &root_;
    while (!key.empty()) {
        size_t dot = key.find('.');
        std::string part(key.substr(0, dot));
        if (!cur->is_object()) return nullptr;
        auto it = cur->find(part);
        if (it == cur->end()) return nullptr;
        cur = &*it;
        key = dot == std::string_view::npos ? std::string_view() : key.substr(dot + 1);
    }
    return cur;
}

std::string Settings::text(std::string_view key, const std::string& fallback) const {
    const auto* v = find(key);
    // A value of another type counts as missing, here and in the two readers below: a number
    // stored as "5" gives number's fallback.
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

double Settings::number(std::string_view key, double fallback) const {
    const auto* v = find(key);
    return v && v->is_number() ? v->get<double>() : fallback;
}

bool Settings::flag(std::string_view key, bool fallback) const {
    const auto* v = find(key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

void Settings::set(std::string_view key, nlohmann::json value) {
    nlohmann::json* cur = &root_;
    while (true) {
        size_t dot = key.find('.');
        std::string part(key.substr(0, dot));
        // A missing level arrives here as null and becomes an object. A plain value in the way is
        // replaced too: with "ads" holding 3, setting "ads.x" discards the 3.
        if (!cur->is_object()) *cur = nlohmann::json::object();
        if (dot == std::string_view::npos) {
            (*cur)[part] = std::move(value);
            return;
        }
        cur = &(*cur)[part];
        key = key.substr(dot + 1);
    }
}

std::string Settings::resolve(const std::string& value) const {
    if (value.rfind(kSettingPrefix, 0) != 0) return value;
    std::string key = value.substr(kSettingPrefix.size());
    const auto* v = find(key);
    if (!v || !v->is_string()) {
        log::error("Setting '" + key + "' is not set");
        return "";
    }
    return v->get<std::string>();
}

Settings& settings() {
    static Settings s = [] {
        Settings x;
        x.loadDefault();
        return x;
    }();
    return s;
}

} // namespace hy
