#pragma once
// The icons the on-screen layer draws by name (Button.icon, Image.sprite), as vector
// shapes in the element's colour, so they stay sharp at every window size.
//
// A name is a glyph, optionally followed by a direction that adds an arrow (beside the
// glyph in a wide box, at its corner in a square one): "boom_up", "rope_down",
// "slew_left", "arrow_right". Glyphs, by use:
//   machine controls  engine, lights, hook, tie, cut, outriggers, slew, boom, telescope,
//                     rope, forks, blade, bucket, arm, crane_mode, horn, indicator, trailer;
//                     bucket_tip, bucket_curl (the loader bucket turning), dig_open,
//                     dig_curl (the digging bucket turning), dipper (with _out or _in a
//                     turning arrow at the boom's end instead of a straight one)
//   driving           steer, pedal_gas, pedal_brake, arrow, camera, gauge, needle
//   machines          truck, crane, tractor, forklift, dozer, backhoe
//   menus and panels  pause, play, retry, home, next, close, check, star, coin, lock,
//                     settings, music, map, garage, trophy, more, controls
//   instruments       crane_top and carrier_top (seen from above, front to the top), dial
//                     (a ring of ticks), scale (a rail with ticks along the box's long side)
// Directions: _up, _down, _left, _right, _in, _out.

#include <string>
#include <string_view>
#include <vector>

namespace hy {

const std::vector<std::string>& iconGlyphs();
// True for a glyph, or a glyph and a direction.
bool isIconName(std::string_view name);

} // namespace hy
