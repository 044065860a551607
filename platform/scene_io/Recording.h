#pragma once
// "heavyyard --record FILE": writes what the player does as a replay that the headless
// runner plays back to the same state. The recording starts with the store as it was
// (so playback begins from the same progress), the frame time and the first scene; then
// every key change, axis value, pointer press, move and lift (by window pixel, after a
// "window W H" line), other on-screen control event and going to the background,
// each in the frame it reached the game, and the frames between them. The game runs on
// the fixed frame time while it records, so playback steps exactly as the run did.

#include "platform/core/Math.h"
#include "platform/scene_io/ReplayRecorder.h"

#include <map>
#include <string>

namespace hy {

class Runtime;

class Recording {
  public:
    Recording() = default;
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // Starts recording `rt` from now; `scene` is the scene the run starts in.
    void start(Runtime& rt, const std::string& path, double frameTime, const std::string& scene);
    // Ends the recording and writes the file (also done by the destructor). False, with an
    // error line, when the file cannot be written.
    bool finish();
    bool active() const { return rt_ != nullptr; }
    std::string text() const { return rec_.text(); }

  private:
    Runtime* rt_ = nullptr;
    int hook_ = 0;
    std::string path_;
    ReplayRecorder rec_;
    std::map<std::string, float, std::less<>> axes_; // the last value written per axis
    bool background_ = false;
    Vec2 windowSize_;            // the window the pointer lines' pixels are in
    bool windowWritten_ = false; // a "window" line has been written
};

} // namespace hy
