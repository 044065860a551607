#pragma once
// Pictures the build renders from the game's own scenes (previews/NAME.png, found beside
// the scenes from the game's own place), uploaded as GL textures on first use.

#include <string>

namespace hy {

// The folder of the build's pictures: <bin>/previews or <prefix>/share/heavyyard/previews;
// "" when there is none.
std::string picturesFolder();
// The texture of previews/NAME.png, loaded once; 0 (said once in the log) when it cannot be
// read. Needs a current GL context.
unsigned pictureTexture(const std::string& name);

} // namespace hy
