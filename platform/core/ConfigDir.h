#pragma once
// The player's settings folder: $XDG_CONFIG_HOME/heavyyard, or $HOME/.config/heavyyard when
// that is unset (a relative XDG_CONFIG_HOME is ignored, as the desktop's rules say). ""
// when neither is set. The window's size and the player's controls live there.

#include <string>

namespace hy {

std::string configDir();

} // namespace hy
