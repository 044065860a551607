#pragma once
// The local wall clock (seconds since the Unix epoch). Windowed runs read the system
// clock; headless runs use a simulated clock that starts at a fixed moment and moves on
// with each frame's unscaled time, so replays repeat exactly. Replays can move it on.

namespace hy {

class WallClock {
  public:
    double now() const;
    // Headless: a simulated clock from `start` seconds since the epoch.
    void simulate(double start = 1767225600.0); // 2026-01-01 00:00:00 UTC
    void useSystem() { simulated_ = false; }
    bool simulated() const { return simulated_; }
    // Moves the clock on (both modes: an offset on the system clock).
    void advance(double seconds) { offset_ += seconds; }

  private:
    bool simulated_ = false;
    double start_ = 0;
    double offset_ = 0;
};

WallClock& wallClock();

} // namespace hy
