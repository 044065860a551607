#pragma once
// Smoke, dust and soil in the air: camera-facing puffs made by emitters on the machines,
// moved and drawn by the renderer. A per-frame budget and a cap on how many live, both
// smaller at quality 0, keep their cost bounded; nothing in the game reads them.

#include "platform/core/Registry.h"

#include <cstdint>
#include <vector>

namespace hy {

struct Particle {
    Vec3 position, velocity;
    float age = 0, life = 1;
    float size0 = 0.3f, size1 = 1; // metres across, at birth and at the end of its life
    Color color{1, 1, 1, 1};
    float drag = 1;    // 1/s
    float gravity = 0; // m/s^2 downward (soil falls, smoke rises with a negative one)
    float size() const { return size0 + (size1 - size0) * (age / life); }
    // Fades in over the first tenth of its life and out over the rest.
    float alpha() const;
};

struct ParticleBudget {
    int maxAlive;    // puffs in the air at once
    int maxPerFrame; // puffs born in one frame, over every emitter
};
ParticleBudget particleBudget(int quality);

class ParticleSystem {
  public:
    // False when this frame's budget or the cap is spent.
    bool spawn(const Particle& p);
    // Ages and moves every puff by `dt` seconds; a new frame's budget starts.
    void step(float dt);
    // The live puffs, farthest from `eye` first (the order they blend in).
    const std::vector<const Particle*>& sorted(Vec3 eye);
    size_t alive() const { return live_.size(); }
    int bornThisFrame() const { return born_; }
    void clear();

  private:
    std::vector<Particle> live_;
    std::vector<const Particle*> order_;
    int born_ = 0;
};
// The one system the emitters feed and the renderer draws.
ParticleSystem& particles();

enum class ParticleKind { Exhaust, Dust, Soil, Puff };

// Makes puffs of one kind at its object: `rate` a second times `intensity`, which the
// machine sets (engine load, speed over the ground); burst() makes a number at once.
class ParticleEmitter : public Behaviour {
    HY_TYPE(ParticleEmitter)
  public:
    ParticleKind kind = ParticleKind::Exhaust;
    float rate = 20;     // puffs a second at intensity 1
    float intensity = 0; // 0 makes none
    Color color{0.25f, 0.25f, 0.26f, 0.5f};
    float size = 0.25f;     // metres across at birth
    float growth = 4;       // times its birth size at the end
    float life = 2.5f;      // seconds
    Vec3 velocity{0, 2, 0}; // m/s in the object's own axes
    float spread = 0.4f;    // m/s of random velocity each way
    // Above 0: the intensity follows the object's own speed, full at this many m/s
    // (soil shaken off a moving blade or bucket), instead of being set from outside.
    float motionSpeed = 0;

    void burst(int count, float strength = 1);
    void onFrame() override;
    int made() const { return made_; } // puffs this emitter has made (read, for tests)

  private:
    void emit(float strength);
    float owed_ = 0;
    Vec3 last_;
    bool seen_ = false;
    std::uint32_t seed_ = 0x9e3779b9u;
    int made_ = 0;
};

} // namespace hy

HY_ENUM(hy::ParticleKind, {"Exhaust", hy::ParticleKind::Exhaust}, {"Dust", hy::ParticleKind::Dust},
        {"Soil", hy::ParticleKind::Soil}, {"Puff", hy::ParticleKind::Puff})
