// The forklift's mast carriage and the small mechanisms beside it.

#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "vehicles/Moveliftcar.h"
#include "vehicles/Rotator.h"
#include "vehicles/damper.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace hy;

namespace {

// Drives the mast carriage, a rotator and a damper through whole runtime frames and checks the
// transforms and fields that result. The mast tests share a fixture with the lift component on the
// truck and the fork as its child: a test presses buttons or keys, runs frames, then reads the
// fork's local height. At speed 1 and 0.1 s a frame, each held input is worth a 0.1 m step, which
// is where the expected heights come from.
constexpr double kDt = 0.1;

class MastTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Input is global, so a key left down by one test would move the fork in the next.
        input() = Input();
        auto& truck = rt.scene().createObject("Forklift");
        fork = &rt.scene().createObject("Fork", &truck);
        // Midway between the two ends, leaving ten steps of travel either way.
        fork->transform().setLocalPosition({0, 1, 0});
        lift = &truck.add<Moveliftcar>();
        lift->target = &fork->transform();
        lift->speed = 1;
        lift->Key1 = Key::PageDown;
        lift->Key2 = Key::PageUp;
        lift->forwardPos = {0, 0, 0}; // lowered
        lift->rearPos = {0, 2, 0};    // raised
    }
    void TearDown() override { input() = Input(); }
    float height() const { return fork->transform().localPosition().y; }
    Runtime rt;
    SceneObject* fork = nullptr;
    Moveliftcar* lift = nullptr;
};

TEST_F(MastTest, ButtonsMoveWhileHeldAndStopOnRelease) {
    lift->kaldirbuton();
    rt.frame(kDt);
    EXPECT_NEAR(height(), 1.1f, 1e-5f);
    EXPECT_EQ(getField(*lift, "presiki"), Json(true));
    lift->kaldirbutondur();
    rt.frame(kDt);
    EXPECT_NEAR(height(), 1.1f, 1e-5f);

    lift->indirbuton();
    rt.frame(kDt);
    rt.frame(kDt);
    // Two frames down from 1.1: 1.1 - 2 * 0.1 = 0.9.
    EXPECT_NEAR(height(), 0.9f, 1e-5f);
    lift->indirbutondur();
    // No frame runs after the release, so the handler itself has to clear the flag.
    EXPECT_EQ(getField(*lift, "pressing"), Json(false));
}

TEST_F(MastTest, ButtonAndKeyTogetherTakeTwoSteps) {
    lift->indirbuton();
    input().keyDown(Key::PageDown);
    rt.frame(kDt);
    EXPECT_NEAR(height(), 0.8f, 1e-5f);

    // Raise button and raise key: two raising steps.
    lift->indirbutondur();
    // Both lowering inputs must be let go first, or they would offset the raising steps.
    input().keyUp(Key::PageDown);
    lift->kaldirbuton();
    input().keyDown(Key::PageUp);
    rt.frame(kDt);
    EXPECT_NEAR(height(), 1.0f, 1e-5f);
}

TEST_F(MastTest, LowerAndRaiseTogetherCancelBetweenTheEnds) {
    // Five steps either way cover 0.5 m, so neither end is passed from here.
    fork->transform().setLocalPosition({0, 1.5f, 0});
    lift->indirbuton();
    lift->kaldirbuton();
    for (int i = 0; i < 5; ++i)
        rt.frame(kDt);
    EXPECT_NEAR(height(), 1.5f, 1e-5f);
}

TEST_F(MastTest, RestsExactlyAtEachEndPosition) {
    // Starting off the line: the step heads straight for the end and lands on it.
    fork->transform().setLocalPosition({0.05f, 1, 0.05f});
    lift->kaldirbuton();
    // Thirty frames allow 3 m of travel for about 1 m of lift; the surplus ones show that the fork
    // stays put once it arrives.
    for (int i = 0; i < 30; ++i)
        rt.frame(kDt);
    // Compared exactly, so stopping merely near the end fails.
    EXPECT_EQ(fork->transform().localPosition(), lift->rearPos);
    lift->kaldirbutondur();
    input().keyDown(Key::PageDown);
    for (int i = 0; i < 30; ++i)
        rt.frame(kDt);
    EXPECT_EQ(fork->transform().localPosition(), lift->forwardPos);
}

TEST_F(MastTest, SsSetsTheSpeedToOneWhateverTheSceneGave) {
    lift->speed = 7;
    ASSERT_EQ(callHandler(*lift, "ss", Json(), activeContext()), "");
    EXPECT_FLOAT_EQ(lift->speed, 1);
    input().keyDown(Key::PageUp);
    rt.frame(kDt);
    // At the old speed of 7 this frame would have reached 1.7.
    EXPECT_NEAR(height(), 1.1f, 1e-5f);
}

TEST_F(MastTest, WithNoKeysOnlyTheButtonsMoveIt) {
    lift->Key1 = Key::None;
    lift->Key2 = Key::None;
    input().keyDown(Key::PageUp);
    input().keyDown(Key::PageDown);
    rt.frame(kDt);
    EXPECT_NEAR(height(), 1.0f, 1e-6f);
    lift->indirbuton();
    rt.frame(kDt);
    // Both keys are still down, yet only the button's single step counts.
    EXPECT_NEAR(height(), 0.9f, 1e-5f);
}

TEST_F(MastTest, FindsItsAudioSourceBeforeTheFirstFrame) {
    // Added after the lift component, so the lookup can't have happened when that was created.
    auto& src = lift->object().add<AudioSource>();
    EXPECT_EQ(lift->audioF, nullptr);
    rt.frame(kDt);
    EXPECT_EQ(lift->audioF, &src);
    EXPECT_FALSE(src.playing());
}

TEST(RotatorTest, TurnsAboutItsOwnLocalAxes) {
    Runtime rt;
    auto& parent = rt.scene().createObject("Base");
    // With these two turns the z axes of the fan, its parent and the world all differ, so turning
    // about the wrong one fails.
    parent.transform().setEuler({0, 90, 0});
    auto& fan = rt.scene().createObject("Fan", &parent);
    fan.transform().setLocalEuler({90, 0, 0}); // local z now points down in the parent
    auto& r = fan.add<Rotator>();
    EXPECT_FLOAT_EQ(r.speed, 100);
    r.dir = {0, 0, 1};
    r.speed = 45;
    Quat before = fan.transform().localRotation();
    rt.frame(1.0);
    // 45 degrees about the fan's own z, whatever its parent's and its own turn.
    Quat expected = before * Quat::axisAngle({0, 0, 1}, 45);
    EXPECT_LT(angleBetween(fan.transform().localRotation(), expected), 1e-2f);
    // The test never assigns the target; the component falls back to its own object, which reads
    // as a scene path.
    EXPECT_EQ(getField(r, "target"), Json("Base/Fan"));
}

TEST(DamperTest, HoldsItsReferencesAndTouchesNothing) {
    Runtime rt;
    auto& o = rt.scene().createObject("Damper");
    auto& part = rt.scene().createObject("Arm");
    auto& rp = part.add<RotatingPart>();
    auto& d = o.add<damper>();
    ASSERT_EQ(setField(d, "_mechanicalPart", Json("Arm"), activeContext()), "");
    // The object's name resolves to the component on it, not to the object.
    EXPECT_EQ(d._mechanicalPart, &rp);
    rt.frame(kDt);
    EXPECT_FLOAT_EQ(rp.input, 0);
    EXPECT_FLOAT_EQ(rp.angle(), 0);
}

} // namespace
