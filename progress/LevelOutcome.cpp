#include "progress/LevelOutcome.h"

#include "platform/core/Scene.h"

namespace outcome {
namespace {
// The serials of the scenes whose level was lost and won; 0 is no scene's. A reload is a
// new scene with a new serial, so a retried level starts undecided.
unsigned long lostScene = 0;
unsigned long wonScene = 0;

unsigned long running() {
    if (!hy::Runtime::exists()) return 0;
    const hy::Scene* s = hy::runtime().activeScene();
    return s ? s->serial() : 0;
}

bool is(unsigned long scene) {
    const unsigned long s = running();
    return s != 0 && s == scene;
}
} // namespace

bool markLost() {
    if (won()) return false;
    lostScene = running();
    return true;
}

bool lost() {
    return is(lostScene);
}

void revive() {
    if (lost()) lostScene = 0;
}

bool markWon() {
    if (lost()) return false;
    wonScene = running();
    return true;
}

bool won() {
    return is(wonScene);
}

} // namespace outcome
