/*
 * Turns the time left on a countdown into stars and a stored best. The result of timeLeft goes
 * through recordCountdownWin, which writes only improvements and returns the win with its record
 * filled in for showCountdownWin.
 */
#include "progress/CountdownRecord.h"

#include "progress/TimeDown.h"

#include <algorithm>
#include <cmath>

CountdownWin timeLeft(const TimeDown* clock) {
    CountdownWin w;
    if (clock) {
        w.minutes = std::max(0.0f, clock->minutes);
        // Rounded down before the clamp: 42.9 gives 42, and -0.2 becomes -1 and then 0.
        w.seconds = std::max(0.0f, std::floor(clock->seconds));
    }
    return w;
}

CountdownWin recordCountdownWin(CountdownWin w, const RecordKeys& keys, int level, float threeStars,
                                float twoStars) {
    const int slot = keys.first + level;
    const float left = w.minutes * 60 + w.seconds;
    w.stars = left >= threeStars ? 3 : left >= twoStars ? 2 : 1;
    if (w.stars > keys.star.get(slot)) keys.star.set(slot, w.stars);
    // Compared as total seconds, so 2:05 (125) beats 1:50 (110); a tie writes nothing.
    if (left > keys.minutes.get(slot) * 60 + keys.seconds.get(slot)) {
        keys.minutes.set(slot, w.minutes);
        keys.seconds.set(slot, w.seconds);
    }
    // Read after the writes, so a new record already counts as the best.
    w.bestMinutes = keys.minutes.get(slot);
    w.bestSeconds = keys.seconds.get(slot);
    return w;
}

void showCountdownWin(const CountdownWin& w, hy::SceneObject* star1, hy::SceneObject* star2,
                      hy::SceneObject* star3, hy::Text* summary) {
    if (star1) star1->setActive(w.stars == 1);
    if (star2) star2->setActive(w.stars == 2);
    if (star3) star3->setActive(w.stars == 3);
    if (summary)
        summary->text = "Time left " + bestTimeText(w.minutes, w.seconds) + "   Best " +
                        bestTimeText(w.bestMinutes, w.bestSeconds);
}
