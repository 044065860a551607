#include "platform/sdk/ServiceQueue.h"

#include "platform/core/Scene.h"

namespace hy {

namespace {
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
double now() {
    return Runtime::exists() ? time().sinceStart() : 0;
}
long frameNow() {
    return Runtime::exists() ? time().frameCount() : 0;
}

const bool installed = [] {
    registerRuntimeInstaller(kRankServices, [](Runtime& rt) {
        // A new run: nothing queued for the last one may reach this one's objects.
        serviceQueue().clear();
        for (auto& r : resets())
            r();
        rt.addStageHook(Stage::Input, [] { serviceQueue().deliverDue(); });
    });
    return true;
}();
} // namespace

void registerServiceReset(std::function<void()> reset) {
    resets().push_back(std::move(reset));
}

ServiceQueue& serviceQueue() {
    static ServiceQueue q;
    return q;
}

void ServiceQueue::post(std::function<void()> fn, double delaySeconds) {
    if (!fn) return;
    items_.push_back({frameNow(), now() + (delaySeconds > 0 ? delaySeconds : 0), std::move(fn)});
}

void ServiceQueue::deliverDue() {
    long frame = frameNow();
    double t = now();
    // Only what was queued before this pass; answers posted while delivering wait a frame.
    size_t n = items_.size();
    auto it = items_.begin();
    for (size_t i = 0; i < n && it != items_.end(); ++i) {
        if (it->frame < frame && t >= it->due - 1e-9) {
            auto fn = std::move(it->fn);
            it = items_.erase(it);
            fn();
        } else {
            ++it;
        }
    }
}

} // namespace hy
