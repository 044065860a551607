#pragma once
// The clips the game makes itself at start-up, by name. Scenes name them in `clip` fields
// like any clip file; a file in a scenes folder's audio/ of the same name wins.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hy {

// Mono 16-bit samples at `rate` Hz, or stereo interleaved when `channels` is 2.
struct Pcm {
    int rate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;
    double seconds() const { return samples.empty() ? 0 : double(samples.size()) / channels / rate; }
};

// How a clip's loudness and brightness follow the source's pitch: at `idlePitch` and
// below it plays at `idleGain` with its highs at `idleHighs` (0 to 1), at `loadPitch` and
// above at full level and brightness. A diesel under load is louder and rougher more than
// it is higher.
struct ClipLoad {
    float idlePitch = 1, loadPitch = 1;
    float idleGain = 1, idleHighs = 1;
    bool follows() const { return loadPitch > idlePitch; }
};

// Where a clip sits in the mix: the engine leads, machine sounds (hydraulics, the reverse
// alarm) sit above it, the music steps back while a machine works.
enum class MixBus { Effect, Engine, Machine, Music, Ui };

struct BuiltInClip {
    const char* name;
    bool loop;     // made to repeat without a seam
    bool spatial;  // false: heard flat, wherever its source stands (music, stingers, clicks)
    ClipLoad load; // the identity for clips that do not follow the pitch
    const char* madeOf;
    MixBus bus = MixBus::Effect;
};

// Every built-in clip, in a fixed order.
const std::vector<BuiltInClip>& builtInClips();
const BuiltInClip* findBuiltInClip(std::string_view name);
// Synthesises a built-in clip (empty for an unknown name). Same samples on every run.
Pcm makeBuiltInClip(std::string_view name);

} // namespace hy
