// One frame of the crane yard scene, headless, with its physics: the crane working (hook
// out, a crate on it, slewing and paying out), the truck and trailer standing by.
// Frames at 60 Hz, physics at 50 Hz, so five frames in six carry a physics step.

#include "crane/CraneController.h"
#include "crane/Props.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene_io/SceneLibrary.h"
#include "vehicles/ONOFFTruckCrane.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

const std::string kScenes =
    (std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/scenes").string();

template <class T> T* find(const char* path) {
    auto* o = hy::findObject(path);
    return o ? o->get<T>() : nullptr;
}

void BM_CraneYardFrame(benchmark::State& st) {
    hy::input() = hy::Input();
    hy::Runtime rt;
    hy::SceneLibrary lib;
    lib.addFolder(kScenes);
    lib.registerWith(rt);
    if (!rt.loadSceneNow("crane_yard")) {
        st.SkipWithError("crane_yard did not load");
        return;
    }
    const double dt = 1.0 / 60.0;
    for (int i = 0; i < 60; ++i)
        rt.frame(dt);
    auto* power = find<ONOFFTruckCrane>("Power");
    auto* crane = find<CraneController>("Crane");
    auto* cargo = find<Props>("Cargo");
    if (!power || !crane || !cargo) {
        st.SkipWithError("crane_yard lacks its crane");
        return;
    }
    power->StartCrane();
    power->vincaktif();
    crane->hokac();
    crane->halatindirac();
    for (int i = 0; i < 90; ++i)
        rt.frame(dt);
    crane->halatindiracdur();
    cargo->bagla();
    // Slew and luff while it runs: every motion, rope line and sling is live.
    crane->kabinsagac();
    crane->koluzatac();
    for (int i = 0; i < 30; ++i)
        rt.frame(dt);
    for (auto _ : st)
        rt.frame(dt);
    st.counters["physicsStep"] = rt.time().physicsStep();
}
BENCHMARK(BM_CraneYardFrame)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
