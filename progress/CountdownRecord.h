#pragma once
// The record of a level won against its countdown, shared by the completion screens and
// judges of the series that judge by time: stars by the seconds left on the countdown, the
// better of the stored and the new stars, and the longest time left as the best time.

#include "platform/core/Object.h"
#include "platform/ui/Ui.h"
#include "progress/SelectScreens.h"

class TimeDown;

struct CountdownWin {
    int stars = 0;                          // 1 to 3: a win always earns one
    float minutes = 0, seconds = 0;         // left on the countdown, whole seconds
    float bestMinutes = 0, bestSeconds = 0; // the level's record after this win
};

// The time left on `clock` (none without one), never below zero, seconds rounded down.
CountdownWin timeLeft(const TimeDown* clock);

// Stars for `left`: 3 with at least threeStars seconds left, 2 with at least twoStars,
// otherwise 1. Records the win of level `level` under the slot keys.first + level:
// the stars when better than the stored ones, the time when longer than the stored one.
CountdownWin recordCountdownWin(CountdownWin left, const RecordKeys& keys, int level, float threeStars,
                                float twoStars);

// The finish panel: the picture of exactly the stars won, and "Time left 2:31   Best 2:40".
void showCountdownWin(const CountdownWin& win, hy::SceneObject* star1, hy::SceneObject* star2,
                      hy::SceneObject* star3, hy::Text* summary);
