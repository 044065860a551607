// The gamepad on the truck scene's bindings: dead zones without drift, buttons holding the
// bound keys (with a shoulder for the modifier groups), sticks and triggers on the axes,
// and the keyboard and the pad holding one key together.

#include "platform/core/Scene.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Input.h"
#include "vehicles/KeyController.h"

#include <gtest/gtest.h>

using namespace hy;

namespace {

TEST(GamepadDeadZone, SmallMovesReadZeroAndFullReadsOne) {
    struct Case {
        float x, y, wantX, wantY;
    } cases[] = {
        {0.05f, -0.08f, 0, 0}, // a worn stick resting off centre: no drift
        {0.2f, 0, 0, 0},       // the edge of the dead zone
        {0.6f, 0, 0.5f, 0},    // half way between the dead zone and the rim
        {1, 0, 1, 0},
        {0, -1, 0, -1},
        {0.8f, 0.8f, 0.8f / 1.1314f * 1.0f, 0.8f / 1.1314f * 1.0f}, // beyond the rim: the direction, length 1
    };
    for (auto& c : cases) {
        Gamepad pad;
        pad.setConnected(true);
        pad.setAxis(PadAxis::LeftX, c.x);
        pad.setAxis(PadAxis::LeftY, c.y);
        EXPECT_NEAR(pad.leftStick().x, c.wantX, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(pad.leftStick().y, c.wantY, 1e-3) << c.x << "," << c.y;
    }
    Gamepad pad;
    pad.setAxis(PadAxis::TriggerRight, 0.03f);
    EXPECT_EQ(pad.trigger(PadAxis::TriggerRight), 0.0f);
    pad.setAxis(PadAxis::TriggerRight, -0.5f); // triggers never read below 0
    EXPECT_EQ(pad.rawAxis(PadAxis::TriggerRight), 0.0f);
}

class PadOnTruck : public ::testing::Test {
  protected:
    void SetUp() override {
        input() = Input();
        gamepad() = Gamepad();
        keys = &rt.scene().createObject("Keys").add<KeyController>();
        keys->handBrake = Key::Space;
        keys->arrowUp = Key::R;
        keys->arrow_AB = Key::LeftShift;
        keys->arrowForward_A = Key::Y;
        keys->onOffCrane = Key::K;
        gamepad().setConnected(true);
    }
    void TearDown() override { gamepad() = Gamepad(); }
    void frame() { rt.frame(1.0 / 60.0); }
    Runtime rt;
    KeyController* keys = nullptr;
};

TEST_F(PadOnTruck, ButtonsHoldTheBoundKeysAndAShoulderTurnsThemIntoTheModifierGroup) {
    gamepad().setButton(PadButton::A, true);
    frame();
    EXPECT_TRUE(input().pressed(Key::Space));
    EXPECT_TRUE(input().held(Key::Space));
    gamepad().setButton(PadButton::A, false);
    frame();
    EXPECT_TRUE(input().released(Key::Space));

    // The d-pad luffs; with the right shoulder it telescopes instead (modifier and key).
    gamepad().setButton(PadButton::DPadUp, true);
    frame();
    EXPECT_TRUE(input().held(Key::R));
    gamepad().setButton(PadButton::RightShoulder, true);
    frame();
    EXPECT_FALSE(input().held(Key::R));
    EXPECT_TRUE(input().held(Key::LeftShift));
    EXPECT_TRUE(input().held(Key::Y));

    // A key the player remapped moves the pad with it.
    gamepad().setButton(PadButton::RightShoulder, false);
    gamepad().setButton(PadButton::DPadUp, false);
    keys->arrowUp = Key::U;
    gamepad().setButton(PadButton::DPadUp, true);
    frame();
    EXPECT_TRUE(input().held(Key::U));
    EXPECT_FALSE(input().held(Key::R));

    // Back switches crane mode.
    gamepad().setButton(PadButton::Back, true);
    frame();
    EXPECT_TRUE(input().pressed(Key::K));
}

TEST_F(PadOnTruck, KeyboardAndPadHoldOneKeyTogether) {
    input().keyDown(Key::Space);
    gamepad().setButton(PadButton::A, true);
    frame();
    EXPECT_TRUE(input().held(Key::Space));
    // Letting go of one of the two keeps the key held, without a release.
    gamepad().setButton(PadButton::A, false);
    frame();
    EXPECT_TRUE(input().held(Key::Space));
    EXPECT_FALSE(input().released(Key::Space));
    input().keyUp(Key::Space);
    frame();
    EXPECT_TRUE(input().released(Key::Space));
}

TEST_F(PadOnTruck, SticksAndTriggersDriveTheAxesAndAPulledPadLetsGo) {
    input().setAxis("Horizontal", 0);
    gamepad().setAxis(PadAxis::LeftX, -1);
    gamepad().setAxis(PadAxis::TriggerRight, 1);
    gamepad().setAxis(PadAxis::TriggerLeft, 0.25f);
    gamepad().setAxis(PadAxis::RightX, 0.1f); // resting: the camera stays
    gamepad().setButton(PadButton::A, true);
    frame();
    EXPECT_FLOAT_EQ(input().axis("Horizontal"), -1);
    EXPECT_NEAR(input().axis("Vertical"), 1 - (0.25f - 0.05f) / 0.95f, 1e-5);
    EXPECT_EQ(input().axis("Mouse X"), 0.0f);
    EXPECT_TRUE(input().held(Key::Space));
    // Pulled out mid-turn: nothing stays held or steered.
    gamepad().setConnected(false);
    frame();
    EXPECT_EQ(input().axis("Horizontal"), 0.0f);
    EXPECT_EQ(input().axis("Vertical"), 0.0f);
    EXPECT_TRUE(input().released(Key::Space));
}

} // namespace
