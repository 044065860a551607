#pragma once
// Audio state that scripts see: clips, sources, the listener. A back end plays what the
// state says; without one (headless, tests) the state records what would have played.

#include "platform/core/Registry.h"

#include <string>
#include <vector>

namespace hy {

// A clip by name; an empty name is no clip.
struct AudioClip {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

class AudioSource : public Component {
    HY_TYPE(AudioSource)
  public:
    AudioClip clip;
    float volume = 1; // 0 to 1
    float pitch = 1;  // playback rate, 1 = as recorded
    bool loop = false;
    bool playOnStart = false;
    // Placed at the object and heard louder near the listener; false plays it flat.
    bool spatial = true;
    // Set by an engine model (EngineSound): the rate the clip is heard at and the load,
    // 0 to 1, it is heard under. Scripts keep setting `pitch`; below 0 these follow it.
    float heardPitch = -1;
    float heardLoad = -1;

    // Plays the clip from its start.
    void play();
    void stop();
    void pause() { paused_ = true; }
    bool playing() const { return playing_; }
    bool paused() const { return paused_; }
    // Plays `c` once over whatever plays, at `volumeScale` times the source's volume.
    void playOneShot(const AudioClip& c, float volumeScale = 1);

    int playCount() const { return playCount_; }
    int oneShotCount() const { return oneShotCount_; }
    const AudioClip& lastOneShot() const { return lastOneShot_; }
    float lastOneShotVolume() const { return lastOneShotVolume_; }

    ~AudioSource() override;

    // The back end's own record of this source (null until it has one): nothing else uses it.
    void* sinkSlot() const { return sinkSlot_; }
    void setSinkSlot(void* p) { sinkSlot_ = p; }

  protected:
    void onLiveChanged(bool live) override;

  private:
    void join();
    void leave();
    size_t registered_ = size_t(-1); // place in liveAudioSources(), or none
    void* sinkSlot_ = nullptr;
    bool playing_ = false;
    bool paused_ = false;
    bool startedOnce_ = false;
    int playCount_ = 0;
    int oneShotCount_ = 0;
    AudioClip lastOneShot_;
    float lastOneShotVolume_ = 0;
};

// Where the mix is heard from, when a scene has one; otherwise the view's camera.
class AudioListener : public Component {
    HY_TYPE(AudioListener)
  public:
    ~AudioListener() override;

  protected:
    void onLiveChanged(bool live) override;
};

// The global listener volume, 0 to 1.
float listenerVolume();
void setListenerVolume(float v);

// Live sources in the order they became live; a back end walks this each frame.
const std::vector<AudioSource*>& liveAudioSources();
// The most recently live listener component, or null.
AudioListener* liveAudioListener();

// What a back end hears from the state between its frames. None is attached headless,
// and attaching one changes nothing that scripts or replays see.
class AudioSink {
  public:
    virtual ~AudioSink() = default;
    // The source stopped being live (deactivated, disabled, destroyed).
    virtual void sourceLeft(AudioSource& s) = 0;
    virtual void oneShot(AudioSource& s, const AudioClip& c, float volumeScale) = 0;
};
void setAudioSink(AudioSink* sink);

template <> struct ValueTraits<AudioClip> {
    static std::string kind() { return "a clip name"; }
    static std::string read(const Json& j, AudioClip& v, const ResolveContext&);
    static void write(const AudioClip& v, Json& out);
};

} // namespace hy
