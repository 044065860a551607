#pragma once
// What the window remembers between runs (its size and whether it was fullscreen), in
// $XDG_CONFIG_HOME/heavyyard/window.json ($HOME/.config when that is unset), and which
// URLs a script may have the desktop open.

#include <optional>
#include <string>

namespace hy {

struct WindowConfig {
    int width = 1280, height = 720; // window points
    bool fullscreen = false;
};

// "" when neither XDG_CONFIG_HOME nor HOME is set.
std::string windowConfigPath();
// nullopt when the file is missing or unusable (a damaged file is ignored, not fatal).
std::optional<WindowConfig> loadWindowConfig(const std::string& path);
// Creates the folder when needed; false (with an error line) when it cannot write.
bool saveWindowConfig(const std::string& path, const WindowConfig& c);

// Sizes a window may take: 320 x 200 up to 16384 on a side.
bool windowSizeAllowed(int w, int h);

// Only web and store links leave the game: a scene's URL never opens a local file or
// starts a program through the desktop's handler.
bool urlMayOpen(const std::string& url);

} // namespace hy
