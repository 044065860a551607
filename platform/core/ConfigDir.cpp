/*
 * Works out the path from the environment on each call, and neither creates the folder nor checks
 * that it exists.
 */
#include "platform/core/ConfigDir.h"

#include <cstdlib>

namespace hy {

std::string configDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    if (base.empty()) return {};
    return base + "/heavyyard";
}

} // namespace hy
