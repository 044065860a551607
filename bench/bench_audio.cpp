// The audio back end's work per frame in the vehicle scene "oyun", against a bare loop that
// sets as many OpenAL source positions from the sources' objects. Both loops move the
// vehicles and the camera first, the same way. Both run on OpenAL Soft's loopback device, so no
// sound card is needed and the mixer itself is not timed (it runs when samples are asked for).

#include "platform/audio/Audio.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Scene.h"
#include "platform/render/Render.h"
#include "platform/scene_io/SceneLibrary.h"

#include <AL/al.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

const std::string kScenes = (std::filesystem::path(__FILE__).parent_path().parent_path() / "scenes").string();
constexpr double kFrame = 1.0 / 60;

// The vehicle scene with every source playing and the vehicles and camera moving, so every
// source's position and velocity change every frame.
struct VehicleScene {
    hy::Runtime rt;
    hy::SceneLibrary lib;
    hy::AudioOutput out;
    std::vector<hy::SceneObject*> movers;
    bool ok = false;

    VehicleScene() {
        lib.addFolder(kScenes);
        lib.registerWith(rt);
        if (!rt.loadSceneNow("oyun")) return;
        for (int i = 0; i < 30; ++i)
            rt.frame(kFrame);
        hy::AudioOutputOptions o;
        o.loopback = true;
        o.maxVoices = 64;
        if (!out.open(o)) return;
        out.waitForClips();
        for (hy::AudioSource* s : hy::liveAudioSources()) {
            if (!s->clip) s->clip = {"engine_diesel"};
            s->loop = true;
            s->play();
        }
        for (const char* p : {"Truck", "Crane"})
            if (hy::SceneObject* m = rt.activeScene()->find(p)) movers.push_back(m);
        if (hy::Camera* c = hy::viewCamera()) movers.push_back(&c->object());
        out.update(rt, kFrame);
        ok = !hy::liveAudioSources().empty() && !movers.empty();
    }
    // Driving at 12 m/s in a slow curve: the places change every frame, the speeds by far
    // less than a vehicle's acceleration could.
    void move(int frame) {
        float drift = 0.02f * std::sin(float(frame) * 0.01f);
        for (hy::SceneObject* m : movers) {
            hy::Transform& t = m->transform();
            t.setPosition(t.position() + hy::Vec3{drift, 0, 0.2f});
        }
    }
};

void BM_AudioUpdate_VehicleScene(benchmark::State& st) {
    VehicleScene v;
    if (!v.ok) {
        st.SkipWithError("oyun did not load with its sources, or no loopback device");
        return;
    }
    int frame = 0;
    for (auto _ : st) {
        v.move(++frame);
        v.out.update(v.rt, kFrame);
    }
    st.counters["sources"] = double(hy::liveAudioSources().size());
    st.counters["voices"] = v.out.voicesInUse();
}

void BM_AudioUpdate_BareSetPositions(benchmark::State& st) {
    VehicleScene v; // the same device and context, with the scene's voices busy
    if (!v.ok) {
        st.SkipWithError("oyun did not load with its sources, or no loopback device");
        return;
    }
    const size_t n = hy::liveAudioSources().size();
    std::vector<ALuint> sources(n);
    alGenSources(ALsizei(n), sources.data());
    int frame = 0;
    // The same moves, then each source's place read and set: the least a back end can do.
    const std::vector<hy::AudioSource*>& live = hy::liveAudioSources();
    for (auto _ : st) {
        v.move(++frame);
        for (size_t i = 0; i < n; ++i) {
            hy::Vec3 p = live[i]->transform().position();
            alSource3f(sources[i], AL_POSITION, p.x, p.y, -p.z);
        }
    }
    alDeleteSources(ALsizei(n), sources.data());
    st.counters["sources"] = double(n);
}

BENCHMARK(BM_AudioUpdate_VehicleScene);
BENCHMARK(BM_AudioUpdate_BareSetPositions);

} // namespace

BENCHMARK_MAIN();
