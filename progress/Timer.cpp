/*
 * Derives the elapsed time afresh each frame from the clock reading taken in onStart, so rounding
 * errors do not build up from frame to frame.
 */
#include "progress/Timer.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

#include <cmath>

void Timer::onStart() {
    starttime = float(hy::time().sinceStart());
}

void Timer::onFrame() {
    // 32-bit floats throughout, as the label has always been computed.
    timecount = float(hy::time().sinceStart()) - starttime;
    // Each part is cut from the same total: 75.25 seconds gives minutes 1, seconds 15 and fraction
    // 25, shown as "01 : 15 : 25".
    minutes = int(std::floor(timecount / 60.0f));
    seconds = int(std::floor(std::fmod(timecount, 60.0f)));
    fraction = int(std::floor(std::fmod(timecount * 100.0f, 100.0f)));
    if (timerLabel)
        timerLabel->text = hy::pad2(minutes) + " : " + hy::pad2(seconds) + " : " + hy::pad2(fraction);
}

HY_REGISTER(Timer) {
    t.field("timerLabel", &Timer::timerLabel)
        .field("timecount", &Timer::timecount)
        .field("time", &Timer::time)
        .field("starttime", &Timer::starttime)
        .field("fraction", &Timer::fraction)
        .field("minutes", &Timer::minutes)
        .field("seconds", &Timer::seconds);
}
