// A yard of resting crates: one physics step with 0, 100, 1000 and 5000 crates asleep on the
// ground, through our layer and on bare Bullet with the same bodies and shapes in the same
// run. Resting bodies should cost what they cost Bullet, not a walk of every body.
//
// The bare side is what a user of Bullet alone would write for the same yard: the same
// compound shapes, friction, damping, collision groups and incremental bounds, and the same
// ten-line skip of sleeping bodies before the collision pass that our world makes. It does
// not have our per-body gravity (the world's gravity instead), the overlap filter for
// mounted parts, the per-part friction callback, or anything a scene adds (transforms,
// components, events); those are what the ratio measures.
//
//   build/bench_physics_crates --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

using namespace hy;

namespace {

constexpr float kStep = 0.02f;
constexpr float kSpacing = 1.5f;
constexpr float kMass = 200;

Vec3 crateAt(int i) {
    int row = int(std::sqrt(1000.0f));
    return {float(i % row) * kSpacing, 0.5f, float(i / row) * kSpacing};
}

// Settles until every crate sleeps (Bullet puts a body to sleep after 2 s at rest).
constexpr int kSettleSteps = 400;

struct LayerYard {
    Runtime rt;
    explicit LayerYard(int crates) {
        Scene& s = rt.scene();
        s.createObject("Ground").add<GroundCollider>();
        auto& group = s.createObject("Crates");
        for (int i = 0; i < crates; ++i) {
            auto& c = s.createObject("Crate" + std::to_string(i), &group);
            c.transform().setPosition(crateAt(i));
            c.add<BoxCollider>();
            c.add<RigidBody>().mass = kMass;
        }
        for (int i = 0; i < kSettleSteps; ++i)
            step();
    }
    void step() { rt.scene().system(kPhysicsSlot)->physicsStep(kStep); }
};

// Bullet integrates every body before the collision pass, asleep or not; a user with a yard
// of resting bodies skips the sleeping ones, as our world does.
struct SleepSkippingWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void predictUnconstraintMotion(btScalar dt) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* b = m_nonStaticRigidBodies[i];
            if (b->isStaticOrKinematicObject() || !b->isActive()) continue;
            b->applyDamping(dt);
            b->predictIntegratedTransform(dt, b->getInterpolationWorldTransform());
        }
    }
};

struct BareYard {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SleepSkippingWorld world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape plane{btVector3(0, 1, 0), 0};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    btCollisionObject ground;
    std::vector<std::unique_ptr<btCompoundShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    explicit BareYard(int crates) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        ground.setCollisionShape(&plane);
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground.setFriction(std::sqrt(0.6f));
        ground.setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(&ground, kGroupStatic, collisionMask(kGroupStatic));
        // The same shapes our layer builds: a compound of one box per crate.
        for (int i = 0; i < crates; ++i) {
            auto c = std::make_unique<btCompoundShape>(true, 0);
            c->addChildShape(btTransform::getIdentity(), &box);
            btVector3 inertia;
            c->calculateLocalInertia(kMass, inertia);
            auto b = std::make_unique<btRigidBody>(kMass, nullptr, c.get(), inertia);
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(crateAt(i))));
            b->setFriction(std::sqrt(0.6f));
            b->setDamping(0, 1 - std::exp(-0.05f));
            world.addRigidBody(b.get(), kGroupBody, collisionMask(kGroupBody));
            shapes.push_back(std::move(c));
            bodies.push_back(std::move(b));
        }
        for (int i = 0; i < kSettleSteps; ++i)
            step();
    }
    void step() { world.stepSimulation(kStep, 0, kStep); }
};

// Both yards in one run, stepped in turn, so that a busy machine slows both alike: the
// counters give each one's time per step and the layer's time over Bullet's.
void BM_Crates(benchmark::State& state) {
    int n = int(state.range(0));
    LayerYard layer(n);
    BareYard bare(n);
    using Clock = std::chrono::steady_clock;
    double layerTime = 0, bareTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < 10; ++i)
            layer.step();
        auto t1 = Clock::now();
        for (int i = 0; i < 10; ++i)
            bare.step();
        auto t2 = Clock::now();
        layerTime += std::chrono::duration<double>(t1 - t0).count();
        bareTime += std::chrono::duration<double>(t2 - t1).count();
    }
    double steps = double(state.iterations()) * 10;
    state.counters["layer_us"] = layerTime / steps * 1e6;
    state.counters["bare_us"] = bareTime / steps * 1e6;
    state.counters["ratio"] = layerTime / bareTime;
}
BENCHMARK(BM_Crates)->Arg(0)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Crates of two boxes each, 200 of them dropped in a heap and stepped for 2 s while they
// fall, tumble and settle, all awake: with the two boxes' frictions the same (range 0) and
// different (range 1), when each contact point asks the world for its part's friction.
void BM_TwoPartCratesFalling(benchmark::State& state) {
    bool mixed = state.range(0) != 0;
    constexpr int kCrates = 200, kSteps = 100;
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = std::make_unique<Runtime>();
        Scene& s = rt->scene();
        s.createObject("Ground").add<GroundCollider>();
        for (int i = 0; i < kCrates; ++i) {
            auto& c = s.createObject("Crate" + std::to_string(i));
            c.transform().setPosition({float(i % 10) * 0.9f,
                                       0.6f + float(i / 100) * 1.3f + float(i % 7) * 0.05f,
                                       float(i / 10 % 10) * 0.9f});
            c.add<BoxCollider>().friction = 0.6f;
            c.add<RigidBody>().mass = kMass;
            auto& lid = s.createObject("Lid", &c);
            lid.transform().setLocalPosition({0, 0.5f, 0});
            auto& box = lid.add<BoxCollider>();
            box.size = {1, 0.2f, 1};
            box.friction = mixed ? 0.2f : 0.6f;
        }
        auto* world = s.system(kPhysicsSlot);
        world->physicsStep(kStep);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            world->physicsStep(kStep);
        state.PauseTiming();
        rt.reset();
        state.ResumeTiming();
    }
    // Seconds per step.
    state.counters["per_step"] = benchmark::Counter(
        double(state.iterations()) * kSteps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TwoPartCratesFalling)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
