#pragma once
// Shared steps of the level select screens: hiding the locks of unlocked levels, and the
// stars and best times of the tractor and crane screens.

#include "platform/core/Object.h"
#include "platform/ui/Ui.h"
#include "progress/Keys.h"

#include <string>
#include <vector>

// Reads the unlocked count N and hides the locks at positions 0 to N - 1; returns N.
// Locks at N and beyond are left as they are: a refresh never shows a lock again.
int refreshLocks(const std::vector<hy::SceneObject*>& locks, const keys::IntKey& count);

// The truck and forklift counts are the number of open levels (1 after the first run: level
// 0 open). A win of level `won` opens the level after it: the count rises to at least
// won + 2 and never shrinks, so winning an old level again, or a bay whose judge already
// opened the next level, opens nothing more. A level beyond the open ones (the yard's
// levels 6 to 8, reached through the shop with only a few truck levels won) opens
// nothing: raising the count past it would open levels the player has not won.
void openNextLevel(const keys::IntKey& count, int won);

// A skip offer moves the player from the level being played (`index`, i) to i + 1 and opens
// that level as a win of i would (openNextLevel): skipping the newest open level opens the
// next one; skipping an old level, one already won, or one beyond the open ones opens
// nothing more. A lost level may be skipped: that is what the failure panel's offer is for.
// Returns the skipped level.
int skipLevel(const keys::IntKey& index, const keys::IntKey& count);
// The truck and forklift skips as every offer grants them: the keys above, then a reload of
// the active scene; the truck's also logs "levelsuan" and the new count.
void skipTruckLevel();
void skipForkliftLevel();

// "05:07" from minutes 5 and seconds 7.9: minutes in general number form, seconds rounded
// down, each with a "0" in front when below 10.
std::string bestTimeText(float minutes, float seconds);

// For every best-time label i: its text from "TruckMinutes" + i and "TruckSeconds" + i,
// and the three stars of level i from "Star" + i.
void showRecords(const std::vector<hy::Text*>& bestTime, const std::vector<hy::SceneObject*>& star1,
                 const std::vector<hy::SceneObject*>& star2, const std::vector<hy::SceneObject*>& star3);

// The same from any three key prefixes: stars under starKey + i, the best time under
// minutesKey + i and secondsKey + i.
struct RecordKeys {
    keys::ComposedIntKey star{keys::Star};
    keys::ComposedFloatKey minutes{keys::TruckMinutes};
    keys::ComposedFloatKey seconds{keys::TruckSeconds};
    int first = 0; // label i shows the record numbered first + i
};
void showRecords(const std::vector<hy::Text*>& bestTime, const std::vector<hy::SceneObject*>& star1,
                 const std::vector<hy::SceneObject*>& star2, const std::vector<hy::SceneObject*>& star3,
                 const RecordKeys& keys);
