#include "platform/audio/AudioOutput.h"

#include "platform/audio/Audio.h"
#include "platform/audio/BuiltInClips.h"
#include "platform/audio/ClipFiles.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Render.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace hy {

namespace {

// Distances at which a heavy machine is at full level, and past which it fades no more.
constexpr float kReferenceDistance = 6;
constexpr float kMaxDistance = 250;
constexpr float kMaxSpeed = 60; // m/s: a teleported object gives no wild Doppler

// Game coordinates have z forward; OpenAL's have z toward the listener's back.
void toAl(Vec3 v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// Velocities only feed the Doppler shift, which no one hears change by less than this.
bool movedEnough(Vec3 vel, Vec3 sent) {
    // Compared with the value last sent, not with the last frame's, so slow changes add up until
    // they pass 0.25 m/s.
    return (vel - sent).lengthSquared() > 0.25f * 0.25f;
}

// Maps pitch to a load from 0 to 1: with idle pitch 0.5 and load pitch 1.5, a pitch of 1 gives
// 0.5. A clip that does not follow load counts as fully loaded, which leaves its gain and highs
// unchanged.
float loadOf(const ClipLoad& l, float pitch) {
    if (!l.follows()) return 1;
    return clamp01((pitch - l.idlePitch) / (l.loadPitch - l.idlePitch));
}

// The mix: each bus's gain and the distance out to which it is heard at full level. The
// player's machine is watched from about 20 m, so its engine and hydraulics carry that far;
// the music steps back while an engine runs.
struct BusMix {
    float gain;
    float referenceDistance;
};
BusMix busMix(MixBus b) {
    switch (b) {
    case MixBus::Engine:
        return {1.0f, 22};
    case MixBus::Machine:
        return {1.0f, 22};
    case MixBus::Music:
        return {0.6f, kReferenceDistance};
    case MixBus::Ui:
        return {1.0f, kReferenceDistance};
    case MixBus::Effect:
        break;
    }
    return {1.0f, 12};
}
constexpr float kMusicDucked = 0.35f; // -9 dB while a machine works
constexpr float kDuckSeconds = 0.6f;  // time constant of the duck both ways

struct Clip {
    ALuint buffer = 0;
    double seconds = 0;
    MixBus bus = MixBus::Effect;
    ClipLoad load;
    bool spatial = true;
    bool ready = false;   // uploaded
    bool pending = false; // a built-in clip still being made
};

// An OpenAL source with its low-pass filter. It is busy from freeVoice until release, also while
// the game is paused.
struct Voice {
    ALuint source = 0, filter = 0;
    bool busy = false;
};

// What was last sent to a voice, so unchanged values cost no call.
struct Sent {
    Vec3 pos{1e30f, 0, 0}, vel{1e30f, 0, 0};
    float gain = -1, pitch = -1, highs = -1, reference = -1;
    int flat = -1;
};

// Progress of one source, kept while it is silent, paused or without a voice.
struct Track {
    // Compared with the source's playCount. Starting at 0 means a source that began before this
    // output opened is still picked up.
    int seenPlays = 0;
    bool finished = true;
    bool started = false; // elapsed runs from the frame after the start
    // In seconds of the clip, not of real time: at pitch 2 it runs twice as fast.
    double elapsed = 0;
    int voice = -1;
    std::string clipName;
    Clip* clip = nullptr;
    Vec3 lastPos;
    bool hasPos = false;
    Sent sent;
};

struct OneShot {
    AudioSource* source; // null once the source has gone; it plays on where it was
    Clip* clip;
    std::string clipName;
    float scale;
    Vec3 pos;
    bool flat;
    double elapsed = 0;
    bool started = false;
    bool done = false;
    int voice = -1;
    Sent sent;
};

// One sound that wants a voice this frame, with what it should sound like.
struct Want {
    // Either track or shot is set, never both. A shot pointer leads into the shots vector, which
    // must not grow or shrink until the wants have been used.
    Track* track;
    OneShot* shot;
    float priority;
    Vec3 pos, vel;
    float gain, pitch, highs;
    bool flat, loop;
};

} // namespace

struct AudioOutput::Impl : AudioSink {
    AudioOutputOptions opt;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    LPALGENFILTERS genFilters = nullptr;
    LPALDELETEFILTERS deleteFilters = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;
    std::vector<Voice> voices;
    std::map<std::string, Clip, std::less<>> clips;
    std::unordered_map<AudioSource*, Track> tracks;
    std::vector<OneShot> shots;
    std::vector<Want> wants;
    bool paused = false;
    int hook = 0;
    float duck = 1;           // the music's share now: 1, or down toward kMusicDucked
    bool engineHeard = false; // an engine wanted a voice this frame

    float busGain(MixBus b) const { return busMix(b).gain * (b == MixBus::Music ? duck : 1.0f); }
    Runtime* attached = nullptr;

    // Built-in clips, made on a worker so that start-up does not wait for them.
    std::thread maker;
    std::mutex madeLock;
    std::vector<std::pair<std::string, Pcm>> made;
    std::atomic<bool> stopMaking{false};
    std::atomic<int> left{0};
    bool making = false; // clips may still arrive from the worker
    // The browser build has no threads: the clips are made on the frame, a few at a time.
    std::vector<std::string> toMake;

    // On failure, what was opened so far stays in device and context, and open() calls close() to
    // free it.
    bool openDevice() {
        if (opt.loopback) {
            auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
                alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            renderSamples =
                reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
            if (!openLoopback || !renderSamples) return false;
            device = openLoopback(nullptr);
            if (!device) return false;
            // Pairs of key and value, ended by 0. They fix the stereo float layout that render()
            // writes.
            const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                    ALC_STEREO_SOFT,
                                    ALC_FORMAT_TYPE_SOFT,
                                    ALC_FLOAT_SOFT,
                                    ALC_FREQUENCY,
                                    opt.loopbackRate,
                                    ALC_HRTF_SOFT,
                                    ALC_FALSE,
                                    0};
            context = alcCreateContext(device, attrs);
        } else {
            device = alcOpenDevice(nullptr);
            if (!device) return false;
            context = alcCreateContext(device, nullptr);
        }
        if (!context || !alcMakeContextCurrent(context)) return false;
        return true;
    }

    void openVoices() {
        ALCint mono = 0;
        alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
        // At least one voice is asked for and no more than the device reports: 32 wanted with 16
        // mono sources gives 16.
        int want = std::max(1, opt.maxVoices);
        if (mono > 0) want = std::min(want, int(mono));
        bool efx = alcIsExtensionPresent(device, "ALC_EXT_EFX");
        if (efx) {
            genFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
            deleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
            filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
            filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
            if (!genFilters || !deleteFilters || !filteri || !filterf) genFilters = nullptr;
        }
        // Clears an earlier error, which would otherwise end the loop at its first source.
        alGetError();
        for (int i = 0; i < want; ++i) {
            Voice v;
            alGenSources(1, &v.source);
            // The device may give fewer sources than it reports; the ones already made are kept.
            if (alGetError() != AL_NO_ERROR) break;
            alSourcef(v.source, AL_REFERENCE_DISTANCE, kReferenceDistance);
            alSourcef(v.source, AL_MAX_DISTANCE, kMaxDistance);
            if (genFilters) {
                genFilters(1, &v.filter);
                filteri(v.filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            }
            voices.push_back(v);
        }
        // With rolloff 1 the level is 6 / distance beyond 6 m: a quarter at 24 m, and 0.024 from
        // 250 m on.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }

    void startMaking() {
        std::vector<std::string> names;
        // The menu's music first: it is the first thing heard.
        names.push_back("music_menu");
        for (const BuiltInClip& c : builtInClips())
            if (names.front() != c.name) names.push_back(c.name);
        left = int(names.size());
        making = true;
#ifdef __EMSCRIPTEN__
        toMake.assign(names.rbegin(), names.rend());
        return;
#endif
        maker = std::thread([this, names] {
            for (const std::string& n : names) {
                if (stopMaking) break;
                Pcm p = makeBuiltInClip(n);
                std::lock_guard<std::mutex> g(madeLock);
                made.emplace_back(n, std::move(p));
                --left;
            }
        });
    }

    void upload(Clip& c, const Pcm& p) {
        if (p.samples.empty()) return;
        alGenBuffers(1, &c.buffer);
        // The size is in bytes, two per sample. OpenAL copies the data, so the Pcm can be freed
        // afterwards.
        alBufferData(c.buffer, p.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, p.samples.data(),
                     ALsizei(p.samples.size() * sizeof(int16_t)), p.rate);
        c.seconds = p.seconds();
        c.ready = alGetError() == AL_NO_ERROR;
    }

    void takeMade() {
        // Without a worker: make clips for up to 8 ms of this frame, so frames keep coming.
        for (auto t0 = std::chrono::steady_clock::now();
             !toMake.empty() && std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(8);) {
            Pcm p = makeBuiltInClip(toMake.back());
            std::lock_guard<std::mutex> g(madeLock);
            made.emplace_back(toMake.back(), std::move(p));
            toMake.pop_back();
            --left;
        }
        std::vector<std::pair<std::string, Pcm>> got;
        {
            std::lock_guard<std::mutex> g(madeLock);
            got.swap(made);
            making = left > 0;
        }
        for (auto& [name, pcm] : got) {
            auto it = clips.find(name);
            if (it == clips.end() || !it->second.pending) {
                // Asked for before it was made, or not yet asked for: keep it ready.
                it = clips.emplace(name, Clip{}).first;
                if (it->second.ready) continue; // a file of that name won
            }
            Clip& c = it->second;
            c.pending = false;
            if (const BuiltInClip* b = findBuiltInClip(name)) {
                c.load = b->load;
                c.spatial = b->spatial;
                c.bus = b->bus;
            }
            upload(c, pcm);
        }
    }

    // A clip by name: a file first, then a built-in clip; null for neither.
    Clip* clip(const std::string& name) {
        if (name.empty()) return nullptr;
        auto it = clips.find(name);
        if (it != clips.end()) return &it->second;
        Clip& c = clips[name];
        if (const BuiltInClip* b = findBuiltInClip(name)) c.bus = b->bus; // a file keeps its place
        std::string file = opt.clipFile ? opt.clipFile(name) : std::string();
        if (!file.empty()) {
            Pcm p;
            std::string err;
            if (loadClipFile(file, p, err))
                upload(c, p);
            else
                log::error("audio: " + err);
            return &c;
        }
        if (findBuiltInClip(name)) c.pending = true;
        return &c;
    }

    // Takes the owner's index by reference and sets it to -1, so the owner forgets the voice and a
    // second call does nothing.
    void release(int& voice) {
        if (voice < 0) return;
        Voice& v = voices[size_t(voice)];
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.busy = false;
        voice = -1;
    }

    // AudioSink: the state tells us between frames.
    void sourceLeft(AudioSource& s) override {
        // The source may be in its destructor, so its track goes now and its one-shots lose their
        // pointer to it.
        s.setSinkSlot(nullptr);
        auto it = tracks.find(&s);
        if (it != tracks.end()) {
            release(it->second.voice);
            tracks.erase(it);
        }
        for (OneShot& o : shots)
            if (o.source == &s) o.source = nullptr;
    }

    void oneShot(AudioSource& s, const AudioClip& c, float volumeScale) override {
        // Only queues the sound; the next update gives it a voice. Whether it is flat is settled
        // here, while its position goes on following the source.
        Clip* k = clip(c.name);
        if (!k) return;
        OneShot o{&s, k, c.name, volumeScale, s.transform().position(), !s.spatial};
        shots.push_back(o);
    }

    // The listener's last sent state; a value that has not changed costs no call.
    float sentListenerGain = -1;
    Vec3 sentEar{1e30f, 0, 0}, sentEarVel{1e30f, 0, 0}, lastEar;
    Quat sentEarTurn{0, 0, 0, 0}; // no real turn: the first is always sent
    bool hasEar = false;

    // Where the mix is heard from: the listener component, else the view's camera.
    Transform* ear() const {
        if (AudioListener* l = liveAudioListener()) return &l->transform();
        if (Camera* c = viewCamera()) return &c->transform();
        return nullptr;
    }

    Vec3 placeListener(double dt) {
        if (sentListenerGain != listenerVolume()) alListenerf(AL_GAIN, sentListenerGain = listenerVolume());
        Transform* t = ear();
        // With nothing to hear from, the last place sent stays in force.
        if (!t) return sentEar;
        Vec3 p = t->position();
        ALfloat v[3], o[6];
        if (!(p == sentEar)) {
            toAl(p, v);
            alListenerfv(AL_POSITION, v);
            sentEar = p;
        }
        // The first frame has no earlier position and counts as standing still. So does a jump: 2
        // m in 1/60 s would be 120 m/s and is set to zero.
        Vec3 vel = hasEar && dt > 0 ? (p - lastEar) / float(dt) : Vec3{};
        if (vel.length() > kMaxSpeed) vel = {};
        lastEar = p;
        hasEar = true;
        if (movedEnough(vel, sentEarVel)) {
            toAl(vel, v);
            alListenerfv(AL_VELOCITY, v);
            sentEarVel = vel;
        }
        Quat q = t->rotation();
        if (!(q == sentEarTurn)) {
            // OpenAL takes the orientation as six numbers, forward and then up.
            toAl(q * Vec3::forward(), o);
            toAl(q * Vec3::up(), o + 3);
            alListenerfv(AL_ORIENTATION, o);
            sentEarTurn = q;
        }
        return p;
    }

    // Sends what changed; `start` puts the clip on the voice and plays it from `offset`.
    void apply(int voice, Sent& sent, Clip& c, bool loop, bool flat, Vec3 pos, Vec3 vel, float gain,
               float pitch, float highs, bool start, double offset) {
        ALuint s = voices[size_t(voice)].source;
        if (start) {
            sent = Sent{};
            alSourcei(s, AL_BUFFER, ALint(c.buffer));
            alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        }
        float reference = busMix(c.bus).referenceDistance;
        if (sent.reference != reference) alSourcef(s, AL_REFERENCE_DISTANCE, sent.reference = reference);
        if (sent.flat != int(flat)) {
            alSourcei(s, AL_SOURCE_RELATIVE, flat ? AL_TRUE : AL_FALSE);
            alSourcef(s, AL_ROLLOFF_FACTOR, flat ? 0.0f : 1.0f);
            if (flat) {
                alSource3f(s, AL_POSITION, 0, 0, 0);
                alSource3f(s, AL_VELOCITY, 0, 0, 0);
            }
            sent.flat = int(flat);
            sent.pos = sent.vel = Vec3{1e30f, 0, 0};
        }
        ALfloat a[3];
        if (!flat && !(sent.pos == pos)) {
            toAl(pos, a);
            alSourcefv(s, AL_POSITION, a);
            sent.pos = pos;
        }
        if (!flat && movedEnough(vel, sent.vel)) {
            toAl(vel, a);
            alSourcefv(s, AL_VELOCITY, a);
            sent.vel = vel;
        }
        if (sent.gain != gain) alSourcef(s, AL_GAIN, sent.gain = gain);
        if (sent.pitch != pitch) alSourcef(s, AL_PITCH, sent.pitch = pitch);
        if (sent.highs != highs && filterf) {
            Voice& v = voices[size_t(voice)];
            filterf(v.filter, AL_LOWPASS_GAIN, 1.0f);
            filterf(v.filter, AL_LOWPASS_GAINHF, highs);
            alSourcei(s, AL_DIRECT_FILTER, highs < 1 ? ALint(v.filter) : AL_FILTER_NULL);
            sent.highs = highs;
        }
        if (start) {
            if (offset > 0) alSourcef(s, AL_SEC_OFFSET, float(offset));
            alSourcePlay(s);
        }
    }

    float priority(bool flat, Vec3 pos, Vec3 ear, float gain, float reference) const {
        if (flat) return gain;
        float d = std::max(reference, distance(pos, ear));
        return gain * reference / d;
    }

    // Marks the voice as taken at once, so two sounds in one update cannot get the same one.
    int freeVoice() {
        for (size_t i = 0; i < voices.size(); ++i)
            if (!voices[i].busy) {
                voices[i].busy = true;
                return int(i);
            }
        return -1;
    }

    void setPaused(bool on) {
        // Acts on changes only: alSourcePlay on a source that is already playing would start it
        // over.
        if (on == paused) return;
        paused = on;
        for (Voice& v : voices)
            if (v.busy) {
                if (on)
                    alSourcePause(v.source);
                else
                    alSourcePlay(v.source);
            }
    }

    void update(Runtime& rt, double dt) {
        if (!context) return;
        if (making) takeMade();
        Vec3 ear = placeListener(dt);
        // Time scale 0 is the pause: everything holds where it is.
        setPaused(rt.time().scale() == 0);
        if (paused) {
            for (auto& [s, t] : tracks)
                if (!s->playing() || s->paused()) release(t.voice);
            // What is asked for during the pause is not heard after it.
            std::erase_if(shots, [](const OneShot& o) { return !o.started; });
            return;
        }
        wants.clear();
        const float perSecond = dt > 0 ? float(1 / dt) : 0.0f;
        for (AudioSource* s : liveAudioSources()) {
            auto* slot = static_cast<Track*>(s->sinkSlot());
            if (!slot) {
                slot = &tracks[s];
                s->setSinkSlot(slot);
            }
            Track& t = *slot;
            if (t.clipName != s->clip.name) {
                t.clipName = s->clip.name;
                t.clip = clip(t.clipName);
                release(t.voice);
            }
            if (s->playCount() != t.seenPlays) { // play() again: from the start
                t.seenPlays = s->playCount();
                t.finished = false;
                t.started = false;
                t.elapsed = 0;
                release(t.voice);
            }
            Vec3 pos = s->transform().position();
            Vec3 vel = t.hasPos ? (pos - t.lastPos) * perSecond : Vec3{};
            if (vel.lengthSquared() > kMaxSpeed * kMaxSpeed) vel = {};
            t.lastPos = pos;
            t.hasPos = true;
            bool on = s->playing() && !s->paused() && !t.finished && t.clip && t.clip->ready;
            float pitch = std::clamp(s->heardPitch >= 0 ? s->heardPitch : s->pitch, 0.05f, 4.0f);
            if (on && t.started) t.elapsed += dt * double(pitch);
            if (on && !s->loop && t.elapsed >= t.clip->seconds) {
                t.finished = true;
                on = false;
            }
            if (!on) {
                release(t.voice);
                continue;
            }
            t.started = true;
            bool flat = !s->spatial || !t.clip->spatial;
            float load = s->heardLoad >= 0 ? clamp01(s->heardLoad) : loadOf(t.clip->load, s->pitch);
            float gain = clamp01(s->volume) * lerp(t.clip->load.idleGain, 1, load) * busGain(t.clip->bus);
            float highs = lerp(t.clip->load.idleHighs, 1, load);
            // Silent (hydraulics at rest, music slider at 0): it keeps time but holds no voice.
            if (gain <= 0) {
                release(t.voice);
                continue;
            }
            wants.push_back({&t, nullptr, 0, pos, vel, gain, pitch, highs, flat, s->loop});
            if (t.clip->bus == MixBus::Engine) engineHeard = true;
        }
        // The music steps back while a machine's engine is heard, and comes back after.
        float duckTarget = engineHeard ? kMusicDucked : 1.0f;
        duck += (duckTarget - duck) * std::min(1.0f, float(dt) / kDuckSeconds);
        engineHeard = false;
        for (OneShot& o : shots) {
            if (o.done || !o.clip || o.clip->pending) continue;
            if (!o.clip->ready) {
                o.done = true;
                continue;
            }
            Vec3 pos = o.source ? o.source->transform().position() : o.pos;
            if (o.started) o.elapsed += dt;
            if (o.elapsed >= o.clip->seconds) {
                o.done = true;
                release(o.voice);
                continue;
            }
            o.started = true;
            o.pos = pos;
            bool flat = o.flat || !o.clip->spatial;
            float gain =
                clamp01((o.source ? clamp01(o.source->volume) : 1.0f) * o.scale) * busGain(o.clip->bus);
            if (gain <= 0) {
                release(o.voice);
                continue;
            }
            wants.push_back({nullptr, &o, 0, pos, {}, gain, 1, 1, flat, false});
        }
        // More sounds than voices: the quietest and farthest wait (one-shots are dropped).
        if (wants.size() > voices.size()) {
            for (Want& w : wants)
                w.priority =
                    priority(w.flat, w.pos, ear, w.gain,
                             busMix(w.track ? w.track->clip->bus : w.shot->clip->bus).referenceDistance);
            std::stable_sort(wants.begin(), wants.end(),
                             [](const Want& a, const Want& b) { return a.priority > b.priority; });
            for (size_t i = voices.size(); i < wants.size(); ++i) {
                if (wants[i].track) release(wants[i].track->voice);
                if (OneShot* o = wants[i].shot) {
                    release(o->voice);
                    o->done = true;
                }
            }
            wants.resize(voices.size());
        }
        for (Want& w : wants) {
            int& voice = w.track ? w.track->voice : w.shot->voice;
            Sent& sent = w.track ? w.track->sent : w.shot->sent;
            Clip& c = w.track ? *w.track->clip : *w.shot->clip;
            bool start = voice < 0;
            if (start) voice = freeVoice();
            if (voice < 0) continue;
            // A sound that waited comes in where it would have been by now.
            double offset = 0;
            if (start) {
                offset = w.track ? w.track->elapsed : w.shot->elapsed;
                if (w.loop && c.seconds > 0) offset = std::fmod(offset, c.seconds);
            }
            apply(voice, sent, c, w.loop, w.flat, w.pos, w.vel, w.gain, w.pitch, w.highs, start, offset);
        }
        std::erase_if(shots, [](const OneShot& o) { return o.done && o.voice < 0; });
    }
};

AudioOutput::AudioOutput() : impl_(std::make_unique<Impl>()) {}

AudioOutput::~AudioOutput() {
    close();
}

// May be called again: the old device is closed first. Every failure goes through close(), which
// leaves the output silent and not open.
bool AudioOutput::open(const AudioOutputOptions& o) {
    close();
    Impl& m = *impl_;
    m.opt = o;
    if (!m.openDevice()) {
        log::error(o.loopback ? "audio: no loopback device; playing silent"
                              : "audio: no sound device; playing silent");
        close();
        return false;
    }
    m.openVoices();
    if (m.voices.empty()) {
        log::error("audio: the device gives no sources; playing silent");
        close();
        return false;
    }
    m.startMaking();
    // Set last, so one-shots arrive only when there are voices to play them.
    setAudioSink(&m);
    return true;
}

bool AudioOutput::isOpen() const {
    return impl_->context != nullptr;
}

void AudioOutput::close() {
    Impl& m = *impl_;
    // The hook goes first, so that the runtime no longer calls update on what is torn down below.
    if (m.attached && m.hook) m.attached->removeStageHook(m.hook);
    m.attached = nullptr;
    m.hook = 0;
    m.stopMaking = true;
    // The worker writes to made and left, so it must have ended before they are reset.
    if (m.maker.joinable()) m.maker.join();
    m.stopMaking = false;
    m.made.clear();
    m.left = 0;
    if (m.context) {
        setAudioSink(nullptr);
        for (Voice& v : m.voices) {
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            alDeleteSources(1, &v.source);
            if (v.filter && m.deleteFilters) m.deleteFilters(1, &v.filter);
        }
        // The sources were emptied above, since OpenAL does not delete a buffer that is still in
        // use.
        for (auto& [name, c] : m.clips)
            if (c.buffer) alDeleteBuffers(1, &c.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m.context);
    }
    if (m.device) alcCloseDevice(m.device);
    // The slots point into tracks, which is about to be cleared.
    for (auto& [source, track] : m.tracks)
        source->setSinkSlot(nullptr);
    m.voices.clear();
    m.clips.clear();
    m.tracks.clear();
    m.shots.clear();
    m.context = nullptr;
    m.device = nullptr;
    m.paused = false;
}

void AudioOutput::attach(Runtime& rt) {
    Impl& m = *impl_;
    // Without this, attaching again would leave two hooks and advance every sound twice per frame.
    if (m.attached && m.hook) m.attached->removeStageHook(m.hook);
    m.attached = &rt;
    // Unscaled time, so sounds keep their speed in slow motion. The hook holds a reference to rt,
    // which must outlive it.
    m.hook = rt.addStageHook(Stage::BeforeRender, [this, &rt] { update(rt, rt.time().unscaledDelta()); });
}

void AudioOutput::update(Runtime& rt, double frameTime) {
    impl_->update(rt, frameTime);
}

void AudioOutput::playFlat(const std::string& clip, float volume) {
    Impl& m = *impl_;
    if (!m.context) return;
    // Waits in the same queue as other one-shots, so a call during a pause is not heard. An empty
    // name adds nothing.
    if (Clip* c = m.clip(clip)) m.shots.push_back(OneShot{nullptr, c, clip, volume, {}, true});
}

void AudioOutput::render(float* out, int frames) {
    // Has an effect only with a loopback device. The stereo layout needs two floats per frame: 512
    // frames fill 1024.
    if (impl_->renderSamples && impl_->device && frames > 0) impl_->renderSamples(impl_->device, out, frames);
}

int AudioOutput::voiceCount() const {
    return int(impl_->voices.size());
}

int AudioOutput::voicesInUse() const {
    // Voices held through a pause count as in use.
    int n = 0;
    for (const Voice& v : impl_->voices)
        n += v.busy;
    return n;
}

void AudioOutput::waitForClips() {
    // Blocks until the worker has made its whole list, then uploads the result at once and not at
    // the next update.
    if (impl_->maker.joinable()) impl_->maker.join();
    if (impl_->context) impl_->takeMade();
}

} // namespace hy
