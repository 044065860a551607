// The truck's and the crane carrier's controllers: torques of the drive step, wheel models,
// engine pitch, horn, ride height and the speed needle; the key table.

#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Ui.h"
#include "vehicles/CarControllerCrane.h"
#include "vehicles/CarControllerTruck.h"
#include "vehicles/KeyController.h"
#include "vehicles/UISpeedTractor.h"

#include <gtest/gtest.h>

using namespace hy;

namespace {

// A truck with two front and two back wheels, one step per frame at 60 frames a second.
class TruckDrive : public ::testing::Test {
  protected:
    void SetUp() override {
        input() = Input();
        // The physics step equals the frame length used by step(), so each call runs the drive
        // step once and torques can be checked frame by frame.
        rt.time().setPhysicsStep(1.0f / 60.0f);
        auto& keyObj = rt.scene().createObject("Keys");
        keys = &keyObj.add<KeyController>();
        keys->handBrake = Key::Space;
        keys->beepSound = Key::H;
        keys->uPTruckLift = Key::U;
        keys->downTruckLift = Key::J;

        truck = &rt.scene().createObject("Truck");
        body = &truck->add<RigidBody>();
        auto& com = rt.scene().createObject("COM", truck);
        com.transform().setLocalPosition({0, -0.4f, 0.2f});
        auto& sus = rt.scene().createObject("SoundSus", truck);
        // Horn and suspension sounds are looked for on this child's source, which keeps them apart
        // from the engine source on the truck itself.
        susSource = &sus.add<AudioSource>();
        engine = &truck->add<AudioSource>();
        ctl = &truck->add<CarControllerTruck>();
        // References are filled in before the first frame, because the controller reads them in
        // its set-up, which runs with the first step.
        ctl->keyControllerScript = keys;
        ctl->rg = body;
        ctl->COM = &com.transform();
        ctl->audioSourceCar = engine;
        ctl->SoundSus = &sus;
        ctl->horn = AudioClip{"horn"};
        ctl->suspension = AudioClip{"sus"};
        ctl->suspensionStop = AudioClip{"susStop"};
        // The low pitch is the idle target and the high one the driving target.
        ctl->minPitch = 0.5f;
        ctl->maxPitch = 2;
        // Wheels 0 and 1 are front, 2 and 3 back. Each model's x equals its index, so a test can
        // tell from a position which wheel it came from. There is no ground, so no wheel ever has
        // contact.
        for (int i = 0; i < 4; ++i) {
            auto& w = rt.scene().createObject("W" + std::to_string(i), truck);
            auto& pw = w.add<PhysicsWheel>();
            auto& model = rt.scene().createObject("M" + std::to_string(i), truck);
            model.transform().setLocalPosition({float(i), 0.5f, 0});
            (i < 2 ? ctl->WColForward : ctl->WColBack).push_back(&pw);
            (i < 2 ? ctl->wheelsF : ctl->wheelsB).push_back(&model.transform());
        }
    }
    // The axes are set before the frame runs, so the drive step inside it already uses these
    // values.
    void step(float accel, float steer = 0) {
        input().setAxis("Vertical", accel);
        input().setAxis("Horizontal", steer);
        rt.frame(1.0 / 60.0);
    }
    PhysicsWheel& back(int i) { return *ctl->WColBack[i]; }

    Runtime rt;
    KeyController* keys = nullptr;
    SceneObject* truck = nullptr;
    RigidBody* body = nullptr;
    AudioSource* engine = nullptr;
    AudioSource* susSource = nullptr;
    CarControllerTruck* ctl = nullptr;
};

TEST_F(TruckDrive, SetUpBuildsFrontThenBackRecordsAndCentreOfMass) {
    // The wheel records and the centre of mass do not exist until the first frame has run the
    // controller's set-up.
    step(0);
    auto& w = ctl->wheelRecords();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0].col, ctl->WColForward[0]);
    // Records follow the order front then back, so with two front wheels index 2 is the first back
    // wheel. Code that walks the records relies on this order.
    EXPECT_EQ(w[2].col, ctl->WColBack[0]);
    EXPECT_EQ(w[3].wheelTransform, ctl->wheelsB[1]);
    // The start position is the one given to model M1 in SetUp, and the hanging height of the
    // model is later measured from it.
    EXPECT_EQ(w[1].wheelStartPos, (Vec3{1, 0.5f, 0}));
    EXPECT_EQ(body->centerOfMass(), (Vec3{0, -0.4f, 0.2f}));
}

// Motor torque is throttle times 25, so 0.5 gives 12.5 and -1 gives -25. The brake is 980 at
// throttle 0 without the hand brake and 50 with it. At throttle 0 the motor torque is not
// rewritten, which is why earlier values show up in later rows.
TEST_F(TruckDrive, TorquesOfTheDriveStep) {
    struct Case {
        const char* what;
        float accel;
        // A press stays held over the following rows until a row with -1 releases it, so a 0 can
        // also mean that the key is still down.
        int brakeKey; // 1 press, -1 release, 0 none
        float motor, brake;
    };
    // Run in order: each row's frame follows the previous one.
    const Case cases[] = {
        {"throttle drives the back wheels", 0.5f, 0, 12.5f, 0},
        {"throttle 0 brakes and keeps the motor torque", 0, 0, 12.5f, 980},
        {"reverse", -1, 0, -25, 0},
        {"hand brake held while driving", 1, 1, 25, 50},
        {"hand brake held at throttle 0", 0, 0, 25, 50},
        {"hand brake released at throttle 0 clears both", 0, -1, 0, 0},
        {"next frame at throttle 0 brakes again", 0, 0, 0, 980},
    };
    // The key change comes before the step, so the row's own frame sees it. Reordering the rows
    // would change the expected values, since motor torque carries over.
    for (const Case& c : cases) {
        if (c.brakeKey > 0) input().keyDown(Key::Space);
        if (c.brakeKey < 0) input().keyUp(Key::Space);
        step(c.accel);
        for (int i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(back(i).motorTorque, c.motor) << c.what;
            EXPECT_FLOAT_EQ(back(i).brakeTorque, c.brake) << c.what;
        }
        EXPECT_FLOAT_EQ(ctl->throttle(), c.accel) << c.what;
    }
    // Front wheels are steered, never driven.
    step(1, -0.5f);
    // The steering angle is the axis times 30, so -0.5 gives -15 on both front wheels.
    EXPECT_FLOAT_EQ(ctl->WColForward[0]->steerAngle, -15);
    EXPECT_FLOAT_EQ(ctl->WColForward[1]->steerAngle, -15);
    EXPECT_FLOAT_EQ(ctl->WColForward[0]->motorTorque, 0);
}

TEST_F(TruckDrive, HandBrakeReleaseIsSeenByEveryStepOfItsFrame) {
    // Steps of 0.02 s let a single 0.06 s frame hold three drive steps.
    rt.time().setPhysicsStep(0.02f);
    input().keyDown(Key::Space);
    input().setAxis("Vertical", 1);
    rt.frame(0.02);
    EXPECT_FLOAT_EQ(back(0).brakeTorque, 50);
    EXPECT_FLOAT_EQ(back(0).motorTorque, 25);
    // The release is an event of the whole frame. If just the first step saw it, the second would
    // find throttle 0 without the hand brake and set the brake to 980, and the zero check below
    // would fail.
    input().keyUp(Key::Space);
    input().setAxis("Vertical", 0);
    rt.frame(0.06); // three steps, each sees the release
    EXPECT_FLOAT_EQ(back(0).brakeTorque, 0);
    EXPECT_FLOAT_EQ(back(0).motorTorque, 0);
}

TEST_F(TruckDrive, DisabledControllerLeavesTheLastTorques) {
    step(1, 1);
    // Disabling stops further writes but resets nothing. An enabled controller would have answered
    // the zero input with brake 980 and steer 0.
    ctl->setEnabled(false);
    step(0, 0);
    EXPECT_FLOAT_EQ(back(0).motorTorque, 25);
    EXPECT_FLOAT_EQ(back(0).brakeTorque, 0);
    EXPECT_FLOAT_EQ(ctl->WColForward[0]->steerAngle, 30);
}

TEST_F(TruckDrive, WheelModelsHangWithoutContactAndTurnWithTheSteer) {
    step(0, 0.5f);
    for (int i = 0; i < 4; ++i) {
        Transform* m = i < 2 ? ctl->wheelsF[i] : ctl->wheelsB[i - 2];
        // Without ground contact a model hangs 0.1 below its start height, 0.5 - 0.1 = 0.4, while
        // x keeps its start value.
        EXPECT_FLOAT_EQ(m->localPosition().y, 0.4f);
        EXPECT_FLOAT_EQ(m->localPosition().x, float(i));
        // Half steer gives 0.5 * 30 = 15 degrees, applied to the front models alone. The 90
        // degrees about z are part of every model's pose.
        float steer = i < 2 ? 15.0f : 0.0f;
        EXPECT_LT(angleBetween(m->localRotation(), Quat::euler(0, steer, 90)), 0.01f) << i;
    }
}

// Each frame moves the pitch by a share of the remaining gap, rate times frame time. The rate is
// 0.8 toward driving and 1.5 toward idle, so the first frame goes from 1 to about 1.0133 and the
// second drops back to about 1.0005.
TEST_F(TruckDrive, EnginePitchBendsTowardDrivingOrIdle) {
    step(1);
    // Set-up sets pitch 1, then one frame toward the driving target.
    EXPECT_NEAR(engine->pitch, 1 + (2 - 1) * 0.8f / 60, 1e-5);
    float p = engine->pitch;
    step(0);
    EXPECT_NEAR(engine->pitch, p + (0.5f - p) * 1.5f / 60, 1e-5);
}

TEST_F(TruckDrive, HornOnlyWhileTheEngineAllowsIt) {
    // The horn flag is off by default, so a press before it is set is dropped and not kept for
    // later.
    step(0);
    input().keyDown(Key::H);
    step(0);
    EXPECT_EQ(susSource->oneShotCount(), 0);
    // The key has to go up first, otherwise the next keyDown would not count as a new press once
    // the flag is on.
    input().keyUp(Key::H);
    step(0);
    ctl->keyHorn_Bool = true;
    input().keyDown(Key::H);
    step(0);
    step(0); // held, not pressed again
    EXPECT_EQ(susSource->oneShotCount(), 1);
    EXPECT_EQ(susSource->lastOneShot().name, "horn");
}

// Ride height with exact binary steps: 0.125 per frame between -0.5 and 0.5.
class RideHeight : public TruckDrive {
  protected:
    void SetUp() override {
        // The base set-up must run first, because it creates the controller whose limits are
        // changed here.
        TruckDrive::SetUp();
        ctl->speedWheelCol = 1;
        ctl->minWheelCol = -0.5f;
        ctl->maxWheelCol = 0.5f;
    }
    // At speed 1 a frame of 0.125 s moves the wheels by exactly 0.125, a value floats hold without
    // rounding, so the bounds are hit exactly.
    void frame() { rt.frame(0.125); }
    // Front and back are read from different positions in their lists, so together the helpers
    // show that both axles move.
    float front() const { return ctl->WColForward[1]->center.y; }
    float backY() const { return ctl->WColBack[0]->center.y; }
};

TEST_F(RideHeight, RaisingStopsAtItsBoundAndLoweringFreesItAgain) {
    // Raising the truck lowers the wheel centres: four frames of 0.125 take them from 0 to -0.5,
    // the minimum, where canRaise turns false.
    input().keyDown(Key::U);
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_FLOAT_EQ(front(), -0.5f);
    EXPECT_FLOAT_EQ(backY(), -0.5f);
    EXPECT_FALSE(ctl->canRaise());
    EXPECT_TRUE(ctl->canLower());
    frame();
    EXPECT_FLOAT_EQ(front(), -0.5f) << "held at the bound, nothing moves";

    // Switching to the lower key: the first frame still steps the old way, past the bound.
    input().keyUp(Key::U);
    input().keyDown(Key::J);
    frame();
    // One more step of the old direction gives -0.5 - 0.125 = -0.625 on the wheel, while the
    // reported mount height still reads -0.5.
    EXPECT_FLOAT_EQ(front(), -0.625f);
    EXPECT_FLOAT_EQ(ctl->frontMountHeight(), -0.5f);
    EXPECT_FALSE(ctl->canRaise());
    frame();
    EXPECT_FLOAT_EQ(front(), -0.5f);
    // Raising is allowed strictly above the minimum, so it takes a further frame, to -0.375,
    // before it is free again.
    EXPECT_FALSE(ctl->canRaise()) << "back at the bound is not above it";
    frame();
    EXPECT_FLOAT_EQ(front(), -0.375f);
    EXPECT_TRUE(ctl->canRaise());
}

TEST_F(RideHeight, BothKeysHeldCancelFromTheSecondFrame) {
    input().keyDown(Key::U);
    input().keyDown(Key::J);
    // In the first frame both keys step the same way, 2 * 0.125 = 0.25 downward. From the second
    // frame on their steps are opposite and add up to zero.
    frame();
    EXPECT_FLOAT_EQ(front(), -0.25f);
    frame();
    EXPECT_FLOAT_EQ(front(), -0.25f);
    frame();
    EXPECT_FLOAT_EQ(front(), -0.25f);
}

TEST_F(RideHeight, StoredHeightKeysAndSounds) {
    // This flag gates the movement but not the sound, so the two have to be checked separately.
    ctl->storUpTruck = false;
    input().keyDown(Key::U);
    frame();
    EXPECT_FLOAT_EQ(front(), 0) << "storUpTruck off: no motion";
    // ... but the sound still starts, looping.
    EXPECT_TRUE(susSource->playing());
    EXPECT_TRUE(susSource->loop);
    EXPECT_EQ(susSource->clip.name, "sus");
    // Letting the key go stops the looping clip and plays the stop sound as a one-shot on the same
    // source.
    input().keyUp(Key::U);
    frame();
    EXPECT_FALSE(susSource->playing());
    EXPECT_EQ(susSource->lastOneShot().name, "susStop");
    input().keyDown(Key::J);
    frame();
    EXPECT_TRUE(susSource->playing());
    // Lowering plays its clip once, unlike raising. The loop flag was left true by the raise, so
    // it has to be written on each start.
    EXPECT_FALSE(susSource->loop);
}

class Needle : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& o = rt.scene().createObject("Needle");
        img = &o.add<Image>();
        needle = &o.add<UISpeedTractor>();
        // One frame lets the needle register itself as the shared instance before a test uses the
        // static call.
        rt.frame(0.01);
    }
    Runtime rt;
    Image* img = nullptr;
    UISpeedTractor* needle = nullptr;
};

TEST_F(Needle, SweepsBetweenItsEndAngles) {
    // ShowSpeed is static and works through this pointer, so the test ends here if another needle
    // or none is registered.
    ASSERT_EQ(UISpeedTractor::thisSpeed, needle);
    // The needle sweeps 201 degrees from 117.7 down to -83.3, and the speed is clamped to the
    // range first. Halfway, 14.5 of 29, gives 117.7 - 100.5 = 17.2. An empty range such as 3 to 3
    // gives the start angle, with no division by its zero width.
    struct Case {
        float speed, min, max, angle;
    } cases[] = {{0, 0, 29, 117.7f},  {29, 0, 29, -83.3f},   {80, 0, 29, -83.3f},
                 {-5, 0, 29, 117.7f}, {14.5f, 0, 29, 17.2f}, {3, 3, 3, 117.7f}};
    for (auto& c : cases) {
        UISpeedTractor::ShowSpeed(c.speed, c.min, c.max);
        // The angle is written to the image and to the transform, and the two must agree.
        EXPECT_NEAR(img->rotation, c.angle, 1e-3) << c.speed;
        EXPECT_LT(angleBetween(needle->transform().rotation(), Quat::euler(0, 0, c.angle)), 0.01f) << c.speed;
    }
}

TEST_F(Needle, GoneNeedleIsForgotten) {
    destroy(needle->object());
    // The frame after destroy lets the removal finish, and with it the clearing of the shared
    // pointer. A pointer left behind would make the next ShowSpeed use a dead object.
    rt.frame(0.01);
    EXPECT_EQ(UISpeedTractor::thisSpeed, nullptr);
    UISpeedTractor::ShowSpeed(10, 0, 29); // nothing to turn, nothing happens
}

TEST(CraneCarrier, DriveBlockSkipsTheDriveStepButNotTheFrameWork) {
    input() = Input();
    Runtime rt;
    rt.time().setPhysicsStep(1.0f / 60.0f);
    auto& o = rt.scene().createObject("Crane");
    auto& src = o.add<AudioSource>();
    auto& w = rt.scene().createObject("W", &o).add<PhysicsWheel>();
    auto& ctl = o.add<CarControllerCrane>();
    // One back wheel and an audio source are enough here; the front wheels, body and keys stay
    // unset, and the controller has to run without them.
    ctl.WColBack = {&w};
    ctl.audioSourceCar = &src;
    ctl.minPitch = 0.75f;
    ctl.maxPitch = 2;
    input().setAxis("Vertical", 1);
    rt.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(w.motorTorque, 25);
    // False is the blocking value: driving is allowed while this field is true.
    ctl.blockCarController = false;
    input().setAxis("Vertical", 0);
    float p = src.pitch;
    rt.frame(1.0 / 60);
    // The blocked drive step writes neither torque, so the 25 from the first frame remains
    // although the axis is now 0.
    EXPECT_FLOAT_EQ(w.motorTorque, 25);
    EXPECT_FLOAT_EQ(w.brakeTorque, 0) << "no zero-throttle brake while blocked";
    EXPECT_FLOAT_EQ(ctl.throttle(), 1) << "the last throttle stays";
    // The pitch target depends on the stored throttle, which is still 1, so the engine keeps
    // rising toward maxPitch.
    EXPECT_GT(src.pitch, p) << "pitch still moves toward the driving target";
}

TEST(KeyBindings, FortyNineNamedBindingsThatScenesSetByKeyName) {
    const TypeInfo* t = registry::find("KeyController");
    ASSERT_NE(t, nullptr);
    // The count and the sampled positions catch a binding that is added, dropped or moved. The
    // names must match letter for letter, odd spellings included, because scenes refer to them.
    ASSERT_EQ(t->fields.size(), 49u);
    EXPECT_EQ(t->fields.front().name, "cameraOnMouse");
    EXPECT_EQ(t->fields[4].name, "headlinghts");
    EXPECT_EQ(t->fields[22].name, "onOffCrane");
    EXPECT_EQ(t->fields.back().name, "openTrailer");

    input() = Input();
    Runtime rt;
    auto& k = rt.scene().createObject("K").add<KeyController>();
    // An empty result means the value was set; any other text is an error message. An unknown key
    // name has to be reported this way.
    EXPECT_EQ(setField(k, "joinTrailer", "LeftShift", activeContext()), "");
    EXPECT_EQ(k.joinTrailer, Key::LeftShift);
    EXPECT_NE(setField(k, "joinTrailer", "NoSuchKey", activeContext()), "");
    // An unassigned binding never reads as down, whatever is held.
    input().keyDown(Key::A);
    // The frame makes the key press visible to held and pressed before the unassigned binding is
    // read.
    rt.frame(0.01);
    EXPECT_FALSE(input().held(k.openTrailer));
    EXPECT_FALSE(input().pressed(k.openTrailer));
}

} // namespace
