// Dust rises behind the wheels on loose ground only, and thicker the faster the machine goes.

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/kits/TrackScroll.h"
#include "platform/kits/VehicleKit.h"
#include "platform/kits/WheelDust.h"
#include "platform/render/Particles.h"
#include "platform/render/Render.h"

#include <gtest/gtest.h>

using namespace hy;

namespace {

constexpr double kDt = 1.0 / 60.0;

struct Ground {
    const char* texture;
    const char* material;
    bool dusty;
};

class WheelDustTest : public ::testing::TestWithParam<Ground> {
  protected:
    void SetUp() override {
        input() = Input();
        particles().clear();
        rt.time().setPhysicsStep(float(kDt));
        auto& g = rt.scene().createObject("Ground");
        g.add<GroundCollider>();
        Material& m = rt.scene().material(GetParam().material);
        m.texture = GetParam().texture;
        g.add<MeshRenderer>().material = &m;
        car = &rt.scene().createObject("Car");
        car->transform().setPosition({0, 0.8f, 0});
        car->add<RigidBody>().mass = 1000;
        car->add<BoxCollider>().size = {1.4f, 0.6f, 2.6f};
        auto& c = car->add<VehicleController>();
        auto& dust = car->add<WheelDust>();
        for (Vec3 at : {Vec3{-0.7f, -0.2f, 1}, {0.7f, -0.2f, 1}, {-0.7f, -0.2f, -1}, {0.7f, -0.2f, -1}}) {
            auto& w = rt.scene().createObject("Wheel", car);
            w.transform().setLocalPosition(at);
            auto& pw = w.add<PhysicsWheel>();
            pw.radius = 0.4f;
            c.wheels.push_back(&pw);
            dust.wheels.push_back(&pw);
        }
        c.driven = {c.wheels[2], c.wheels[3]};
        c.motorTorque = 800;
        emitter = &rt.scene().createObject("Dust", car).add<ParticleEmitter>();
        dust.emitter = emitter;
        wheelDust = &dust;
        for (int i = 0; i < 60; ++i)
            rt.frame(kDt);
    }
    void TearDown() override {
        input() = Input();
        particles().clear();
    }
    Runtime rt;
    SceneObject* car = nullptr;
    ParticleEmitter* emitter = nullptr;
    WheelDust* wheelDust = nullptr;
};

TEST_P(WheelDustTest, RisesOnLooseGroundWhileMoving) {
    EXPECT_EQ(emitter->intensity, 0); // standing: none
    input().setAxis("Vertical", 1);
    float peak = 0;
    for (int i = 0; i < 150; ++i) {
        rt.frame(kDt);
        particles().step(float(kDt));
        peak = std::max(peak, emitter->intensity);
    }
    EXPECT_EQ(wheelDust->onLooseGround(), GetParam().dusty);
    if (GetParam().dusty) {
        EXPECT_GT(peak, 0.1f);
        EXPECT_GT(emitter->made(), 10);
    } else {
        EXPECT_EQ(emitter->made(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Grounds, WheelDustTest,
                         ::testing::Values(Ground{"gravel", "Yard", true}, Ground{"grass", "Field", true},
                                           Ground{"", "FarmSoil", true},
                                           Ground{"asphalt_lanes", "Road", false},
                                           Ground{"concrete", "Pad", false}),
                         [](const auto& info) { return std::string(info.param.material); });

} // namespace

namespace {

// Turning on the spot runs the two tracks' links against each other; driving runs both
// the same way, by the distance over the link length.
TEST(TrackScroll, LinksRunWithTheGroundOnEachSide) {
    Runtime rt;
    auto& dozer = rt.scene().createObject("Dozer");
    TrackScroll* side[2];
    Material* mat[2];
    for (int i = 0; i < 2; ++i) {
        auto& t = rt.scene().createObject(i ? "TrackR" : "TrackL", &dozer);
        t.transform().setLocalPosition({i ? 1.4f : -1.4f, 0, 0});
        side[i] = &t.add<TrackScroll>();
        mat[i] = &rt.scene().material(i ? "R" : "L");
        side[i]->material = mat[i];
    }
    rt.frame(1.0 / 60);
    dozer.transform().setPosition({0, 0, 0.05f}); // a quarter of a 0.2 m link forward
    rt.frame(1.0 / 60);
    EXPECT_NEAR(mat[0]->textureOffset.x, 0.25f, 1e-4f);
    EXPECT_NEAR(mat[1]->textureOffset.x, 0.25f, 1e-4f);
    // A small turn to the right about the centre: the left side goes forward, the right back.
    float before[2] = {mat[0]->textureOffset.x, mat[1]->textureOffset.x};
    dozer.transform().setRotation(Quat::euler({0, 2, 0}));
    rt.frame(1.0 / 60);
    EXPECT_GT(mat[0]->textureOffset.x - before[0], 0.1f);
    EXPECT_LT(mat[1]->textureOffset.x - before[1], -0.1f);
}

} // namespace
