#pragma once
// The sound card behind the audio state, on OpenAL Soft. Each frame it makes the device
// play what the live sources say: their clips, volumes, pitches and places, heard from the
// listener (or the view's camera), with the pause and listener volume applied. It only
// reads the state, so a game with sound and one without run the same.

#include <functional>
#include <memory>
#include <string>

namespace hy {

class Runtime;

struct AudioOutputOptions {
    // Renders into memory on demand (render()) instead of a sound card: for tests.
    bool loopback = false;
    int loopbackRate = 44100;
    // At most this many sounds at once; beyond it the quietest and farthest wait.
    int maxVoices = 32;
    // The file of a clip name ("" for none); the built-in clips need none.
    std::function<std::string(const std::string&)> clipFile;
};

class AudioOutput {
  public:
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // False (with one log line) when no device can be had; the game then plays silent.
    bool open(const AudioOutputOptions& o = {});
    bool isOpen() const;
    void close();

    // Runs update() after the frame's updates of every frame of `rt`, until close().
    void attach(Runtime& rt);
    // Makes the device follow the state; `frameTime` is the frame's unscaled seconds.
    void update(Runtime& rt, double frameTime);

    // Plays a clip once, flat, over everything (the window's button clicks).
    void playFlat(const std::string& clip, float volume = 1);

    // Loopback only: the next `frames` frames of the mix, stereo interleaved, -1 to 1.
    void render(float* out, int frames);

    int voiceCount() const;
    // Sounds holding a voice now (sources and one-shots).
    int voicesInUse() const;
    // Built-in clips are made on a worker as the device opens; this waits for them.
    void waitForClips();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace hy
