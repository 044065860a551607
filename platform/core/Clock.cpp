/*
 * Tells the time from the system clock or from a simulated start moment, with one offset added in
 * either mode.
 */
#include "platform/core/Clock.h"

#include "platform/core/Scene.h"

#include <chrono>

namespace hy {

double WallClock::now() const {
    if (simulated_) return start_ + offset_;
    auto t = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(t).count() + offset_;
}

// Clears the offset, so the clock reads exactly `start` until it is advanced.
void WallClock::simulate(double start) {
    simulated_ = true;
    start_ = start;
    offset_ = 0;
}

WallClock& wallClock() {
    static WallClock c;
    return c;
}

namespace {
// The hook tests the mode on each run, so a later switch takes effect.
const bool installed = [] {
    registerRuntimeInstaller(kRankClock, [](Runtime& rt) {
        Runtime* r = &rt;
        rt.addStageHook(Stage::Input, [r] {
            if (wallClock().simulated()) wallClock().advance(r->time().unscaledDelta());
        });
    });
    return true;
}();
} // namespace

} // namespace hy
