// The backhoe loader's front arm and bucket.

#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "vehicles/FrontArrow.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace hy;

namespace {

// Drives a FrontArrow component on a small machine built in code and checks the angles, flags and
// sound pitch it leaves behind. Keys and button handlers take effect in the next frame, while the
// slider handler turns the bucket at once. The bucket and linkage hang on the arm, so an arm step
// is paired with an opposite turn of both. The first frame also runs the component's start, which
// is why some tests set bounds or angles before any frame. Input is shared between tests and reset
// around each one.
constexpr double kDt = 0.1;

class FrontArmTest : public ::testing::Test {
  protected:
    // No frame runs here, so a test can still change bounds and angles before start sees them. W
    // and S serve both the arm and the bucket; the modifier, LeftShift or LeftCtrl, decides which
    // of the two moves.
    void SetUp() override {
        input() = Input();
        auto& machine = rt.scene().createObject("Backhoe");
        sound = &machine.add<AudioSource>();
        auto& armObj = rt.scene().createObject("Arm", &machine);
        // The bucket and its linkage hang on the arm, as on the machine.
        auto& plateObj = rt.scene().createObject("Bucket", &armObj);
        auto& detObj = rt.scene().createObject("Link", &armObj);
        // Set before the first frame, because start takes DetRot from this transform.
        detObj.transform().setLocalEuler({20, 0, 0});
        f = &machine.add<FrontArrow>();
        f->arm = &armObj.transform();
        f->plate = &plateObj.transform();
        f->Det = &detObj.transform();
        f->KeyAB1 = Key::LeftShift;
        f->KeyFOR1 = Key::W;
        f->KeyBAK1 = Key::S;
        f->KeyAB2 = Key::LeftCtrl;
        f->KeyFOR2 = Key::W;
        f->KeyBAK2 = Key::S;
        f->armSpeed = 10;   // 1 degree a frame
        f->plateSpeed = 20; // 2 degrees a frame
        f->minArmAngle = -10;
        f->maxArmAngle = 10;
        f->minPlateAngle = -30;
        f->maxPlateAngle = 30;
        f->minDetAngle = -90;
        f->maxDetAngle = 90;
    }
    // Tests may end with keys still held; without the reset those keys would reach the next test
    // that runs.
    void TearDown() override { input() = Input(); }
    // Reads a flag by its registered name. The result is dereferenced unchecked, so the name must
    // be a registered field.
    Json flag(const char* name) const { return *getField(*f, name); }

    Runtime rt;
    FrontArrow* f = nullptr;
    AudioSource* sound = nullptr;
};

TEST_F(FrontArmTest, StartReadsTheLinkageAngleAndFindsItsSound) {
    rt.frame(kDt);
    EXPECT_NEAR(f->DetRot.x, 20, 1e-3f);
    EXPECT_EQ(getField(*f, "audioF"), Json("Backhoe"));
}

// Three frames of 1 degree bring the arm to 3, the bucket to -3 and the linkage from 20 to 17. As
// the bucket is a child of the arm, 3 - 3 leaves its overall rotation as it was.
TEST_F(FrontArmTest, ArmStepTurnsBucketAndLinkageBackSoTheBucketKeepsItsAttitude) {
    rt.frame(kDt);
    Quat bucketBefore = f->plate->rotation();
    input().keyDown(Key::LeftShift);
    input().keyDown(Key::W);
    for (int i = 0; i < 3; ++i)
        rt.frame(kDt);
    EXPECT_NEAR(f->armRot.x, 3, 1e-4f);
    EXPECT_NEAR(f->plateRot.x, -3, 1e-4f);
    EXPECT_NEAR(f->DetRot.x, 17, 1e-3f);
    EXPECT_NEAR(f->arm->localEuler().x, 3, 1e-3f);
    EXPECT_LT(angleBetween(f->plate->rotation(), bucketBefore), 1e-2f);
    EXPECT_FLOAT_EQ(sound->pitch, 1.14f);

    // Back the other way with BAK.
    input().keyUp(Key::W);
    // LeftShift is still down, so swapping W for S is enough to reverse the arm: 3 goes to 2 and
    // the bucket's -3 to -2.
    input().keyDown(Key::S);
    rt.frame(kDt);
    EXPECT_NEAR(f->armRot.x, 2, 1e-4f);
    EXPECT_NEAR(f->plateRot.x, -2, 1e-4f);
}

TEST_F(FrontArmTest, AStepThatWouldCrossABoundDoesNothingAtAll) {
    // Both angles survive the first frame: start does not reload them from the transforms as it
    // does DetRot.
    f->armRot.x = 9.5f;
    f->plateRot.x = 5;
    rt.frame(kDt);
    // Taken after the first frame, since start has replaced DetRot by then.
    float det = f->DetRot.x;
    f->butononkovakaldir(); // kova: the arm's forward step, +1 would cross 10
    rt.frame(kDt);
    EXPECT_FLOAT_EQ(f->armRot.x, 9.5f);
    EXPECT_FLOAT_EQ(f->plateRot.x, 5);
    EXPECT_FLOAT_EQ(f->DetRot.x, det);
    EXPECT_FLOAT_EQ(sound->pitch, 1);

    // The bucket's own steps alike: 29 + 2 would cross 30.
    f->butononkovakaldirdur();
    f->plateRot.x = 29;
    f->indirbuton();
    rt.frame(kDt);
    EXPECT_FLOAT_EQ(f->plateRot.x, 29);
    EXPECT_FLOAT_EQ(sound->pitch, 1);
}

// The backward key gets its turn in a frame when the forward step has been refused, so the arm
// swings between 8.5 and 9.5 instead of standing still with both keys down.
TEST_F(FrontArmTest, BothDirectionKeysHeldWorkTheFirstUntilItsBoundThenTheSecond) {
    f->armRot.x = 8.5f;
    input().keyDown(Key::LeftShift);
    input().keyDown(Key::W);
    input().keyDown(Key::S);
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        rt.frame(kDt);
        seen.push_back(f->armRot.x);
    }
    // 9.5 (forward), then 10.5 would cross: back to 8.5, then forward again.
    std::vector<float> expected{9.5f, 8.5f, 9.5f, 8.5f};
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-4f) << i;
}

// With a minimum of 30 and a maximum of -30 no angle is within bounds, so a step taken before the
// swap is refused. The linkage also starts at 20, outside its repaired range of -5 to 5, and that
// does not hold the arm back.
TEST_F(FrontArmTest, BoundsGivenTheWrongWayRoundAreSwappedOnTheFirstFrame) {
    f->minArmAngle = 10;
    f->maxArmAngle = -10;
    f->minPlateAngle = 30;
    f->maxPlateAngle = -30;
    f->minDetAngle = 5;
    f->maxDetAngle = -5;
    // The button steps run before the repair, so in the first frame they find nothing
    // within bounds; the key steps run after it and move.
    f->indirbuton();
    input().keyDown(Key::LeftShift);
    input().keyDown(Key::W);
    rt.frame(kDt);
    EXPECT_FLOAT_EQ(f->minArmAngle, -10);
    EXPECT_FLOAT_EQ(f->maxArmAngle, 10);
    EXPECT_FLOAT_EQ(f->minPlateAngle, -30);
    EXPECT_FLOAT_EQ(f->maxPlateAngle, 30);
    EXPECT_FLOAT_EQ(f->minDetAngle, -5);
    EXPECT_FLOAT_EQ(f->maxDetAngle, 5);
    EXPECT_NEAR(f->armRot.x, 1, 1e-4f);
    EXPECT_NEAR(f->plateRot.x, -1, 1e-4f); // the arm's turn-back only; the bucket button did nothing
    rt.frame(kDt);
    EXPECT_NEAR(f->plateRot.x, 0, 1e-4f); // now the bucket button (+2) and the arm (-1) both act
}

// Runs each way of turning the bucket for one frame: 20 degrees a second times 0.1 gives 2, with
// the sign set by the direction. The arm must stay at 0 throughout.
TEST_F(FrontArmTest, BucketButtonsKeysAndSlider) {
    rt.frame(kDt);
    struct Case {
        const char* what;
        std::function<void()> start, stop;
        float expected;
    };
    std::vector<Case> cases{
        {"indirbuton", [&] { f->indirbuton(); }, [&] { f->indirbutondur(); }, 2},
        {"kaldirbuton", [&] { f->kaldirbuton(); }, [&] { f->kaldirbutondur(); }, -2},
        {"bucket FOR keys", [&] { input().keyDown(Key::LeftCtrl), input().keyDown(Key::W); },
         [&] { input().keyUp(Key::LeftCtrl), input().keyUp(Key::W); }, 2},
        {"bucket BAK keys", [&] { input().keyDown(Key::LeftCtrl), input().keyDown(Key::S); },
         [&] { input().keyUp(Key::LeftCtrl), input().keyUp(Key::S); }, -2},
    };
    for (auto& c : cases) {
        // The cases share one machine, so angles and pitch go back to rest; otherwise a pitch of
        // 1.14 left by an earlier case would satisfy the check below.
        f->plateRot.x = 0;
        f->armRot.x = 0;
        sound->pitch = 1;
        c.start();
        rt.frame(kDt);
        EXPECT_NEAR(f->plateRot.x, c.expected, 1e-4f) << c.what;
        EXPECT_FLOAT_EQ(f->armRot.x, 0) << c.what;
        EXPECT_FLOAT_EQ(sound->pitch, 1.14f) << c.what;
        c.stop();
        // A second frame after the release shows that the step has really stopped and that the
        // bucket stays where it was, without springing back.
        rt.frame(kDt);
        EXPECT_NEAR(f->plateRot.x, c.expected, 1e-4f) << c.what << " after release";
    }
    EXPECT_FLOAT_EQ(sound->pitch, 1); // releasing S put it back

    // The slider turns the bucket by -dt x value, within bounds only.
    f->plateRot.x = 0;
    // No frame is needed, as the handler applies the turn itself: -0.1 x 50 = -5. From -28 the
    // same value would reach -33, past -30, and is refused whole rather than cut to the bound. A
    // value of -10 turns the other way, from -28 to -27.
    f->OnValueChanged(50);
    EXPECT_NEAR(f->plateRot.x, -5, 1e-4f);
    f->plateRot.x = -28;
    f->OnValueChanged(50);
    EXPECT_FLOAT_EQ(f->plateRot.x, -28);
    ASSERT_EQ(callHandler(*f, "OnValueChanged", Json(-10), activeContext()), "");
    EXPECT_NEAR(f->plateRot.x, -27, 1e-4f);
}

// Press and release go through the registry by name, so this also covers the registration of the
// handlers and of the flags they set.
TEST_F(FrontArmTest, ButtonPairsSetAndClearTheirFlags) {
    const std::vector<std::tuple<const char*, const char*, const char*>> pairs{
        {"indirbuton", "indirbutondur", "pressing"},
        {"kaldirbuton", "kaldirbutondur", "presiki"},
        {"butononkovakaldir", "butononkovakaldirdur", "kova"},
        {"butononkovaindir", "butononkovaindirdur", "kovaa"},
    };
    for (auto& [press, release, name] : pairs) {
        ASSERT_EQ(callHandler(*f, press, Json(), activeContext()), "") << press;
        EXPECT_EQ(flag(name), Json(true)) << press;
        ASSERT_EQ(callHandler(*f, release, Json(), activeContext()), "") << release;
        EXPECT_EQ(flag(name), Json(false)) << release;
    }
    // kovaa runs the arm's backward step.
    f->butononkovaindir();
    rt.frame(kDt);
    EXPECT_NEAR(f->armRot.x, -1, 1e-4f);
    EXPECT_NEAR(f->plateRot.x, 1, 1e-4f);
}

TEST_F(FrontArmTest, ReleasingADirectionKeyPutsThePitchBack) {
    input().keyDown(Key::LeftShift);
    input().keyDown(Key::W);
    rt.frame(kDt);
    EXPECT_FLOAT_EQ(sound->pitch, 1.14f);
    input().keyUp(Key::W);
    rt.frame(kDt);
    EXPECT_FLOAT_EQ(sound->pitch, 1);
    // Releasing the modifier alone leaves it.
    input().keyDown(Key::W);
    // Raises the pitch to 1.14 again, as LeftShift is still held. Without this frame the pitch
    // would still be 1 from the release above.
    rt.frame(kDt);
    input().keyUp(Key::LeftShift);
    rt.frame(kDt);
    EXPECT_FLOAT_EQ(sound->pitch, 1.14f);
}

// The barrel lies at 45 degrees above the rod, so neither can pass by keeping its initial heading.
// A dot product of 1 between unit vectors means the same direction, whatever the roll about it.
TEST_F(FrontArmTest, CylinderPairsAimAtEachOtherAfterTheFrame) {
    auto& rod = rt.scene().createObject("Rod");
    auto& barrel = rt.scene().createObject("Barrel");
    auto& lone = rt.scene().createObject("Lone");
    rod.transform().setPosition({0, 0, 0});
    barrel.transform().setPosition({0, 3, 3});
    f->Pis1C = &rod.transform();
    f->Pis2C = &barrel.transform();
    f->Pis1T = &lone.transform(); // its partner unset: left alone
    lone.transform().setEuler({0, 30, 0});
    rt.frame(kDt);
    Vec3 toBarrel = Vec3{0, 3, 3}.normalized();
    EXPECT_NEAR(dot(rod.transform().forward(), toBarrel), 1, 1e-4f);
    EXPECT_NEAR(dot(barrel.transform().forward(), -toBarrel), 1, 1e-4f);
    EXPECT_NEAR(lone.transform().euler().y, 30, 1e-3f);
}

} // namespace
