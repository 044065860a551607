#include "platform/audio/Audio.h"

#include "platform/core/Log.h"

#include <set>

namespace hy {

namespace {
float g_listener = 1;
} // namespace

float listenerVolume() {
    return g_listener;
}
void setListenerVolume(float v) {
    g_listener = clamp01(v);
}

void AudioSource::play() {
    playing_ = true;
    paused_ = false;
    ++playCount_;
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
}

void AudioSource::playOneShot(const AudioClip& c, float volumeScale) {
    ++oneShotCount_;
    lastOneShot_ = c;
    lastOneShotVolume_ = volumeScale;
}

void AudioSource::onLiveChanged(bool live) {
    if (!live) {
        playing_ = false;
    } else if (playOnStart && !startedOnce_) {
        startedOnce_ = true;
        play();
    }
}

std::string ValueTraits<AudioClip>::read(const Json& j, AudioClip& v, const ResolveContext&) {
    if (j.is_null()) {
        v = {};
        return {};
    }
    if (!j.is_string()) return "expected a clip name, found " + describeJson(j);
    v.name = j.get<std::string>();
    return {};
}

HY_REGISTER(AudioSource) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnStart", &AudioSource::playOnStart)
        .field("spatial", &AudioSource::spatial)
        .property<bool>("playing", [](const AudioSource& s) { return s.playing(); })
        .property<int>("playCount", [](const AudioSource& s) { return s.playCount(); })
        .property<int>("oneShotCount", [](const AudioSource& s) { return s.oneShotCount(); })
        .handler("play", &AudioSource::play)
        .handler("stop", &AudioSource::stop);
}

} // namespace hy
