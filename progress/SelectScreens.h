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
