#include "progress/LevelOutcome.h"

#include "platform/core/Scene.h"

namespace outcome {
namespace {
// The serial of the scene whose level was lost; 0 is no scene's. A reload is a new scene
// with a new serial, so a retried level starts unlost.
unsigned long lostScene = 0;

unsigned long running() {
    if (!hy::Runtime::exists()) return 0;
    const hy::Scene* s = hy::runtime().activeScene();
    return s ? s->serial() : 0;
}
} // namespace

void markLost() {
    lostScene = running();
}

bool lost() {
    const unsigned long s = running();
    return s != 0 && s == lostScene;
}

} // namespace outcome
