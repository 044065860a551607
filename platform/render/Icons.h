#pragma once
// The icons the on-screen layer draws by name (Button.icon, Image.sprite), as vector
// shapes in the element's colour, so they stay sharp at every window size.
//
// A name is a glyph, optionally followed by a direction that adds a small arrow:
// "boom_up", "rope_down", "slew_left", "arrow_right". Glyphs: engine, lights, hook,
// outriggers, slew, boom, rope, forks, trailer, arrow, pedal_gas, pedal_brake, steer,
// pause, play, retry, home, next, close, check, star, coin, lock, settings, music,
// camera, cut, horn, indicator. Directions: _up, _down, _left, _right, _in, _out.

#include <string>
#include <string_view>
#include <vector>

namespace hy {

const std::vector<std::string>& iconGlyphs();
// True for a glyph, or a glyph and a direction.
bool isIconName(std::string_view name);

} // namespace hy
