#pragma once
// Dust behind wheels and tracks on loose ground: while a wheel rolls on a surface whose
// material names one of `surfaces` (its texture or its own name: gravel, soil, farm
// ground), the emitter at the back of the machine puffs in proportion to the speed.

#include "platform/core/Object.h"
#include "platform/physics/Physics.h"
#include "platform/render/Particles.h"

#include <string>
#include <vector>

namespace hy {

class WheelDust : public Behaviour {
    HY_TYPE(WheelDust)
  public:
    std::vector<PhysicsWheel*> wheels;
    ParticleEmitter* emitter = nullptr;
    std::vector<std::string> surfaces{"gravel", "grass", "soil", "earth", "dirt", "field"};
    float fullSpeed = 8; // m/s at which the dust is at its thickest
    float minSpeed = 0.8f;

    void onStart() override;
    void onFrame() override;
    bool onLooseGround() const { return loose_; } // read, for tests

  private:
    bool loose(const PhysicsWheel& w) const;
    Vec3 last_;
    bool loose_ = false;
};

} // namespace hy
