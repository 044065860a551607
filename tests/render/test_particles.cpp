// Particles on the CPU: the budget holds each frame and is smaller at quality 0, the draw
// order is farthest first, and the machines' emitters follow what the machine does.

#include "platform/audio/Audio.h"
#include "platform/audio/EngineSound.h"
#include "platform/core/Scene.h"
#include "platform/render/Particles.h"
#include "platform/render/Render.h"

#include <gtest/gtest.h>

using namespace hy;

namespace {

class ParticleTest : public ::testing::Test {
  protected:
    void SetUp() override { particles().clear(); }
    void TearDown() override {
        particles().clear();
        setQualityLevel(2);
    }
    // Runs frames, stepping the system as the renderer does.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            rt.frame(1.0 / 60);
            particles().step(1.0f / 60);
        }
    }
    Runtime rt;
};

TEST_F(ParticleTest, BudgetPerFrameAndAliveIsSmallerAtQualityZero) {
    for (int q : {2, 0}) {
        SCOPED_TRACE(q);
        setQualityLevel(q);
        particles().clear();
        ParticleBudget b = particleBudget(q);
        auto& e = rt.scene().createObject("E" + std::to_string(q)).add<ParticleEmitter>();
        e.life = 100; // nothing dies: the cap shows
        e.burst(1000);
        EXPECT_EQ(particles().alive(), size_t(b.maxPerFrame));
        e.rate = 100000, e.intensity = 1;
        frames(200);
        EXPECT_EQ(particles().alive(), size_t(b.maxAlive));
        EXPECT_LE(particles().bornThisFrame(), b.maxPerFrame);
        e.intensity = 0;
    }
    EXPECT_LT(particleBudget(0).maxAlive, particleBudget(2).maxAlive / 2);
}

TEST_F(ParticleTest, DrawnFarthestFirstAndGoneAfterTheirLife) {
    auto& o = rt.scene().createObject("E");
    auto& e = o.add<ParticleEmitter>();
    e.life = 1, e.spread = 0, e.velocity = {};
    for (float z : {5.0f, 20.0f, 10.0f}) {
        o.transform().setPosition({0, 1, z});
        e.burst(1);
    }
    const auto& s = particles().sorted({0, 1, 0});
    ASSERT_EQ(s.size(), 3u);
    EXPECT_GT(s[0]->position.z, s[1]->position.z);
    EXPECT_GT(s[1]->position.z, s[2]->position.z);
    particles().step(1.3f); // longest life is 1.2 x
    EXPECT_EQ(particles().alive(), 0u);
}

TEST_F(ParticleTest, ExhaustThickensUnderLoadAndAtStart) {
    auto& truck = rt.scene().createObject("Truck");
    auto& engine = truck.add<AudioSource>();
    engine.clip = {"engine_diesel"};
    engine.loop = true;
    auto& sound = truck.add<EngineSound>();
    auto& stack = rt.scene().createObject("Stack").add<ParticleEmitter>();
    sound.exhaust = &stack;
    frames(5);
    EXPECT_EQ(stack.made(), 0); // engine off: no smoke
    engine.play();
    frames(1);
    int start = stack.made();
    EXPECT_GE(start, 8); // the cloud as it catches
    frames(60);
    int idle = stack.made() - start;
    engine.pitch = 1.6f; // full throttle
    frames(60);
    int load = stack.made() - start - idle;
    EXPECT_GT(idle, 0);
    EXPECT_GT(load, idle * 2);
}

TEST_F(ParticleTest, SoilFallsOnlyWhileTheBladeMoves) {
    auto& blade = rt.scene().createObject("Blade");
    auto& soil = blade.add<ParticleEmitter>();
    soil.kind = ParticleKind::Soil;
    soil.motionSpeed = 1.5f;
    frames(30);
    EXPECT_EQ(soil.made(), 0);
    for (int i = 0; i < 30; ++i) {
        blade.transform().setPosition(blade.transform().position() + Vec3{0, 0, 1.5f / 60});
        frames(1);
    }
    EXPECT_GT(soil.made(), 5);
}

} // namespace
