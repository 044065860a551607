#pragma once
// Bumps a body makes: a thump when a fall is stopped hard (the springs bottoming out on a
// landing) and a knock when it runs into something, both louder the harder they are.
// Put it on the object with the body; it measures the object's own motion.

#include "platform/audio/Audio.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Particles.h"

namespace hy {

class ImpactSound : public Behaviour {
    HY_TYPE(ImpactSound)
  public:
    AudioSource* sound = nullptr; // plays the one-shots; its own object's when left out
    AudioClip thump;              // on a hard landing
    AudioClip knock;              // on running into something
    float thumpSpeed = 2.5f;      // m/s of fall stopped within a physics step, for a thump
    float knockSpeed = 2;         // m/s at the first touch, for a knock
    // Dust thrown up when it lands: a puff when a contact starts while it comes down at
    // `puffSpeed` m/s or more, bigger the harder (none: no puff).
    ParticleEmitter* puff = nullptr;
    float puffSpeed = 1.2f;

    void onStart() override;
    void onPhysicsStep() override;
    void onContactStart(SceneObject& other) override;

  private:
    void play(const AudioClip& c, float speed, float least);
    Vec3 last_, velocity_;
    bool seen_ = false;
};

} // namespace hy
