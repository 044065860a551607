#include "progress/CountdownClock.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

bool CountdownClock::step(float& minutes, float& seconds, float dt, hy::Text* label) {
    if (seconds > 0) {
        seconds -= dt;
        // The last step of a minute can dip just below zero; it still reads as 0.
        if (label) label->text = text(minutes, seconds);
    } else {
        seconds = 59;
        if (minutes >= 1) {
            minutes -= 1;
        } else {
            minutes = 0;
            seconds = 0;
            if (label) label->text = text(0, 0);
        }
    }
    return minutes <= 0 && seconds <= 0;
}

std::string CountdownClock::text(float minutes, float seconds) {
    const float s = std::floor(std::max(0.0f, seconds));
    return hy::num(minutes) + ":" + (s < 10 ? "0" : "") + hy::num(s);
}
