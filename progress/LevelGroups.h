#pragma once
// What every level loader does at start: hide all level groups, then show the one that the
// series' level index names.

#include "platform/core/Object.h"
#include "progress/Keys.h"

#include <vector>

// Hides every entry of `levels`, reads `key` and shows that entry. An index outside the
// list shows nothing and writes one error line naming `loader`.
void showLevelGroup(const std::vector<hy::SceneObject*>& levels, const keys::IntKey& key, const char* loader);
