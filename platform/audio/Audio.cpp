#include "platform/audio/Audio.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <set>
#include <vector>

namespace hy {

namespace {
float g_listener = 1;
std::vector<AudioSource*> g_sources;
std::vector<AudioListener*> g_listeners;
AudioSink* g_sink = nullptr;

void dropListener(AudioListener* l) {
    std::erase(g_listeners, l);
}
} // namespace

float listenerVolume() {
    return g_listener;
}
void setListenerVolume(float v) {
    g_listener = clamp01(v);
}
const std::vector<AudioSource*>& liveAudioSources() {
    return g_sources;
}
AudioListener* liveAudioListener() {
    return g_listeners.empty() ? nullptr : g_listeners.back();
}
void setAudioSink(AudioSink* sink) {
    g_sink = sink;
}

AudioSource::~AudioSource() {
    leave();
}

void AudioSource::join() {
    if (registered_ != size_t(-1)) return;
    registered_ = g_sources.size();
    g_sources.push_back(this);
}

// Keeps the others' order, so the back end sees sources in the same order on every run.
void AudioSource::leave() {
    if (registered_ == size_t(-1)) return;
    // Places after the gap move down by one, so each stored index must follow: when B leaves A, B,
    // C, the index of C goes from 2 to 1.
    g_sources.erase(g_sources.begin() + std::ptrdiff_t(registered_));
    for (size_t i = registered_; i < g_sources.size(); ++i)
        g_sources[i]->registered_ = i;
    // Cleared so that a later call, such as the one from the destructor, returns early and the
    // sink hears of the departure once.
    registered_ = size_t(-1);
    if (g_sink) g_sink->sourceLeft(*this);
}

AudioListener::~AudioListener() {
    dropListener(this);
}

void AudioListener::onLiveChanged(bool live) {
    // Removing first prevents a double entry and puts a listener that becomes live again at the
    // back, where liveAudioListener looks.
    dropListener(this);
    if (live) g_listeners.push_back(this);
}

void AudioSource::play() {
    playing_ = true;
    paused_ = false;
    // The count lets a back end notice a restart even when the source was already playing.
    ++playCount_;
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
}

void AudioSource::playOneShot(const AudioClip& c, float volumeScale) {
    // The sink hears only live sources with a named clip; the record below is kept in either case.
    if (g_sink && live() && c) g_sink->oneShot(*this, c, volumeScale);
    ++oneShotCount_;
    lastOneShot_ = c;
    lastOneShotVolume_ = volumeScale;
}

void AudioSource::onLiveChanged(bool live) {
    if (live)
        join();
    else
        leave();
    if (!live) {
        // Going out of life ends playback for good: startedOnce_ stays set, so coming back does
        // not trigger playOnStart again.
        playing_ = false;
    } else if (playOnStart && !startedOnce_) {
        startedOnce_ = true;
        play();
    }
}

void ValueTraits<AudioClip>::write(const AudioClip& v, Json& out) {
    out = v.name.empty() ? Json(nullptr) : Json(v.name);
}

// An empty result means success. Null clears the clip, and a name is taken without checking that
// such a clip exists.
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

HY_REGISTER(AudioListener) {
    (void)t;
}

} // namespace hy
