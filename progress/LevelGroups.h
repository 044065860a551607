#pragma once
// What every level loader does at start: hide all level groups, then show the one that the
// series' level index names.

#include "platform/core/Object.h"
#include "progress/Keys.h"

#include <vector>

// Hides every entry of `levels`, reads `key` and shows that entry. An index one past the
// list or further (a Continue from the series' last level stores one) means the series is
// done: it writes one line naming `loader` and goes back to the menu "giris" instead of
// leaving the player in an empty yard. A negative index, or a scene with no level groups,
// shows nothing and writes one error line.
void showLevelGroup(const std::vector<hy::SceneObject*>& levels, const keys::IntKey& key, const char* loader);
