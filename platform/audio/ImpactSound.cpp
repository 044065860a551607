#include "platform/audio/ImpactSound.h"

#include "platform/core/Scene.h"

#include <algorithm>

namespace hy {

void ImpactSound::onStart() {
    if (!sound) sound = object().get<AudioSource>();
}

void ImpactSound::play(const AudioClip& c, float speed, float least) {
    // Full volume at three times the least speed that sounds at all.
    if (sound && c) sound->playOneShot(c, clamp(speed / (3 * least), 0.3f, 1.0f));
}

// Called before each world step, so the place read is the one the last step left.
void ImpactSound::onPhysicsStep() {
    float dt = time().delta();
    Vec3 p = transform().position();
    if (!seen_ || dt <= 0) {
        last_ = p;
        seen_ = dt > 0;
        return;
    }
    Vec3 v = (p - last_) / dt;
    last_ = p;
    // A fall fast enough, stopped to less than half its speed in one step.
    float falling = -velocity_.y;
    if (thumpSpeed > 0 && falling >= thumpSpeed && -v.y < falling * 0.5f) play(thump, falling, thumpSpeed);
    velocity_ = v;
}

void ImpactSound::onContactStart(SceneObject&) {
    float speed = velocity_.length();
    float down = -velocity_.y;
    if (puff && puffSpeed > 0 && down >= puffSpeed)
        puff->burst(int(8 + 16 * clamp01((down - puffSpeed) / (2 * puffSpeed))),
                    std::min(2.0f, down / puffSpeed));
    if (knockSpeed > 0 && speed >= knockSpeed) play(knock, speed, knockSpeed);
}

HY_REGISTER(ImpactSound) {
    t.field("sound", &ImpactSound::sound)
        .field("thump", &ImpactSound::thump)
        .field("knock", &ImpactSound::knock)
        .field("thumpSpeed", &ImpactSound::thumpSpeed)
        .field("knockSpeed", &ImpactSound::knockSpeed)
        .field("puff", &ImpactSound::puff)
        .field("puffSpeed", &ImpactSound::puffSpeed);
}

} // namespace hy
