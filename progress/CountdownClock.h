#pragma once
// The one count both level clocks run (the level countdown and the bay judge's limit):
// minutes and seconds down to 0:00, read as "4:05".

#include "platform/ui/Ui.h"

#include <string>

class CountdownClock {
  public:
    // One frame of `dt` seconds on the clock; writes `label` when the reading changes.
    // True once the clock has run out (0 minutes, 0 seconds).
    static bool step(float& minutes, float& seconds, float dt, hy::Text* label);
    // "4:05": the minutes as they are, the whole seconds in two places.
    static std::string text(float minutes, float seconds);
};
