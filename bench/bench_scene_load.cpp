// Loading a scene file of N sibling objects (each with a position and a child), from text
// already in memory, so the figure is the loader's own work.

#include "platform/core/Scene.h"
#include "platform/scene_io/SceneLoader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string sceneOf(int n) {
    std::string s = "{\"objects\": [";
    for (int i = 0; i < n; ++i) {
        if (i) s += ',';
        s += "{\"name\": \"crate" + std::to_string(i) + "\", \"position\": [" + std::to_string(i % 100) +
             ", 0, " + std::to_string(i / 100) + "]}";
    }
    return s + "]}";
}

void BM_LoadSiblings(benchmark::State& state) {
    const std::string text = sceneOf(int(state.range(0)));
    for (auto _ : state) {
        hy::Scene scene("bench");
        hy::SceneLoader loader;
        bool ok = loader.loadText(text, "bench.json", scene);
        if (!ok) state.SkipWithError(loader.errors().empty() ? "load failed" : loader.errors()[0].c_str());
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// A file over the object cap is refused; the figure is how long the refusal takes.
void BM_RefuseOverCap(benchmark::State& state) {
    const std::string text = sceneOf(int(state.range(0)));
    for (auto _ : state) {
        hy::Scene scene("bench");
        hy::SceneLoader loader;
        bool ok = loader.loadText(text, "bench.json", scene);
        if (ok) state.SkipWithError("a file over the cap loaded");
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_RefuseOverCap)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_LoadSiblings)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
