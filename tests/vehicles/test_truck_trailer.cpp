// The trailer hitch (coupling conditions, joint, stand, wheel torques and models) and the
// trailer's covers.

#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Ui.h"
#include "vehicles/KeyController.h"
#include "vehicles/ONOFFTruckCrane.h"
#include "vehicles/Trailer.h"
#include "vehicles/Trailer2.h"

#include <gtest/gtest.h>

using namespace hy;

namespace {

// Fixture for a truck and trailer wired by hand with no frame run in SetUp, so a test can still
// change the wiring or the scale before the trailer's first frame. Tests place the trailer's hitch
// point, set the engine state, send a key press through real frames, then read the joint, stand,
// sound, icon and wheels.
class Hitch : public ::testing::Test {
  protected:
    void SetUp() override {
        input() = Input();
        // The physics step equals the length that frame() passes, which keeps physics time in pace
        // with the frames.
        rt.time().setPhysicsStep(1.0f / 60.0f);
        Scene& s = rt.scene();
        keys = &s.createObject("Keys").add<KeyController>();
        keys->joinTrailer = Key::J;
        power = &s.createObject("Power").add<ONOFFTruckCrane>();
        // Disabled so that its own frame code does not run; the tests write its engine flag
        // directly through engine().
        power->setEnabled(false);

        auto& truckObj = s.createObject("Truck");
        truckBody = &truckObj.add<RigidBody>();
        truckPoint = &s.createObject("Hitch", &truckObj);
        truckPoint->transform().setLocalPosition({0, 1, -2});

        trailerObj = &s.createObject("Trailer");
        trailerObj->transform().setPosition({0, 0, -6});
        trailerBody = &trailerObj->add<RigidBody>();
        joint = &trailerObj->add<ConfigurableJoint>();
        stand = &s.createObject("Stand", trailerObj);
        trailerPoint = &s.createObject("King", trailerObj);
        sound = &trailerObj->add<AudioSource>();
        icon = &s.createObject("Icon").add<Image>();
        icon->shown = false;
        // Wheels and models are pushed in pairs, so index i names the same side in both lists: 0
        // at x = -1, 1 at x = +1.
        for (int i = 0; i < 2; ++i) {
            auto& w = s.createObject("W" + std::to_string(i), trailerObj);
            w.transform().setLocalPosition({i ? 1.0f : -1.0f, 0.5f, 0});
            wheels.push_back(&w.add<PhysicsWheel>());
            models.push_back(&s.createObject("M" + std::to_string(i), trailerObj).transform());
        }
        auto& com = s.createObject("COM", trailerObj);
        com.transform().setLocalPosition({0, -0.5f, 1});

        tr = &trailerObj->add<Trailer>();
        tr->keyControllerScript = keys;
        tr->oNOFFTruckCraneScript = power;
        tr->wCol = wheels;
        tr->wTransform = models;
        tr->centerOfMass = &com.transform();
        tr->iconPoint = icon;
        tr->pointTruck = truckPoint;
        tr->pointTrailer = trailerPoint;
        tr->truck = truckBody;
        tr->trailerJoint = joint;
        tr->standTrailer = stand;
        tr->standTrailer_UP = {0, 0.5f, 0};
        tr->standTrailer_DOWN = {0, -0.5f, 0};
        tr->soundTrailer = sound;
        tr->soundTrailer_Clip = AudioClip{"clunk"};
    }
    void frame() { rt.frame(1.0 / 60.0); }
    // Two frames per press: the first sees the key go down, the second sees it released, so the
    // next call counts as a new press.
    void press() {
        input().keyDown(Key::J);
        frame();
        input().keyUp(Key::J);
        frame();
    }
    // startTruck_Bool is inverted: false stands for a running engine, so engine(true) stores
    // false.
    void engine(bool on) { power->startTruck_Bool = !on; }
    // Puts the point 0.05 m beside the truck's, inside the 0.1 m reach, or 0.5 m behind it, well
    // outside. It sets a world position, so the result does not depend on where the trailer stands
    // or how it is scaled.
    void hitchClose(bool close) {
        Vec3 p = truckPoint->transform().position();
        trailerPoint->transform().setPosition(close ? p + Vec3{0.05f, 0, 0} : p + Vec3{0, 0, -0.5f});
    }
    // The trailer's hitch point `gap` metres beside the truck's.
    void hitchAt(float gap) {
        Vec3 p = truckPoint->transform().position();
        trailerPoint->transform().setPosition(p + Vec3{gap, 0, 0});
    }
    // The flag is true while the trailer is free to be joined, hence the negation.
    bool coupled() const { return !tr->key_joinTrailer_Bool; }

    // The scene in this runtime holds the objects that the raw pointers below refer to, so they
    // are valid only as long as it lives.
    Runtime rt;
    KeyController* keys = nullptr;
    ONOFFTruckCrane* power = nullptr;
    RigidBody* truckBody = nullptr;
    RigidBody* trailerBody = nullptr;
    SceneObject* truckPoint = nullptr;
    SceneObject* trailerObj = nullptr;
    SceneObject* trailerPoint = nullptr;
    SceneObject* stand = nullptr;
    ConfigurableJoint* joint = nullptr;
    AudioSource* sound = nullptr;
    Image* icon = nullptr;
    std::vector<PhysicsWheel*> wheels;
    std::vector<Transform*> models;
    Trailer* tr = nullptr;
};

TEST_F(Hitch, CouplingNeedsCloseHitchUncoupledTrailerAndRunningEngine) {
    // The hitch reaches 0.1 m unless the trailer says further: just inside couples, just
    // outside does not.
    struct Case {
        float gap;
        bool engineOn, couples;
        float reach = 0.1f;
    } cases[] = {{0.05f, true, true},        {0.099f, true, true},       {0.101f, true, false},
                 {0.5f, true, false},        {0.05f, false, false},      {0.5f, false, false},
                 {0.34f, true, true, 0.35f}, {0.36f, true, false, 0.35f}};
    for (auto& c : cases) {
        tr->hitchReach = c.reach;
        tr->key_joinTrailer_Bool = true;
        tr->JointTrailerTruckOFF();
        hitchAt(c.gap);
        engine(c.engineOn);
        int sounds = sound->oneShotCount();
        press();
        EXPECT_EQ(coupled(), c.couples) << c.gap << c.engineOn;
        EXPECT_EQ(joint->connectedBody, c.couples ? truckBody : nullptr);
        EXPECT_EQ(stand->transform().localPosition(),
                  c.couples ? tr->standTrailer_UP : tr->standTrailer_DOWN);
        EXPECT_FLOAT_EQ(tr->motorTrailer, c.couples ? 0.01f : 0);
        EXPECT_EQ(sound->oneShotCount(), sounds + (c.couples ? 1 : 0));
    }
    EXPECT_EQ(sound->lastOneShot().name, "clunk");
}

TEST_F(Hitch, UncouplingNeedsOnlyTheRunningEngine) {
    hitchClose(true);
    engine(true);
    press();
    ASSERT_TRUE(coupled());
    // Moved 0.5 m apart so that the uncoupling below cannot depend on the hitch being within
    // reach.
    hitchClose(false);
    engine(false);
    press();
    EXPECT_TRUE(coupled()) << "engine off: the press does nothing";
    engine(true);
    press();
    EXPECT_FALSE(coupled());
    EXPECT_EQ(joint->connectedBody, nullptr);
    EXPECT_EQ(stand->transform().localPosition(), tr->standTrailer_DOWN);
    EXPECT_FLOAT_EQ(tr->motorTrailer, 0);
    // One sound for coupling and one for uncoupling; the press with the engine off added none.
    EXPECT_EQ(sound->oneShotCount(), 2);
}

TEST_F(Hitch, HintShowsWheneverCloseAndUncoupled) {
    hitchClose(false);
    frame();
    EXPECT_FALSE(icon->shown);
    EXPECT_FALSE(tr->onKey);
    hitchClose(true); // engine off, still shown
    frame();
    EXPECT_TRUE(icon->shown);
    EXPECT_TRUE(tr->onKey);
    engine(true);
    press();
    EXPECT_FALSE(icon->shown) << "coupled: no hint";
    EXPECT_FALSE(tr->onKey);
}

TEST_F(Hitch, UnsetTrailerPointKeepsTheLastDistance) {
    // Cleared before the first frame, so no distance has been measured yet and the initial 0
    // remains, which is under the 0.1 m reach.
    tr->pointTrailer = nullptr;
    frame();
    EXPECT_FLOAT_EQ(tr->hitchDistance(), 0);
    EXPECT_TRUE(icon->shown) << "0 at the start counts as close";
    tr->pointTrailer = trailerPoint;
    hitchClose(false);
    frame();
    EXPECT_NEAR(tr->hitchDistance(), 0.5f, 1e-5);
    // With the point gone again the 0.5 m measured in the previous frame must survive, not fall
    // back to 0.
    tr->pointTrailer = nullptr;
    frame();
    EXPECT_NEAR(tr->hitchDistance(), 0.5f, 1e-5);
}

TEST_F(Hitch, SetUpScalesTheCentreOfMassAndOffGroundWheelsGetNoTorque) {
    // The scale has to come before hitchClose: the hitch point is a child of the trailer, so
    // scaling later would move it. Lying 4 m ahead of the trailer's origin in z, it would end up
    // 12 m ahead and out of reach.
    trailerObj->transform().setLocalScale({2, 2, 3});
    engine(true);
    hitchClose(true);
    press();
    ASSERT_TRUE(coupled());
    // The local offset (0, -0.5, 1) multiplied per axis by the scale (2, 2, 3) gives (0, -1, 3).
    EXPECT_EQ(trailerBody->centerOfMass(), (Vec3{0, -1, 3}));
    EXPECT_EQ(tr->wheelSpin().size(), 2u);
    for (auto* w : wheels)
        EXPECT_FLOAT_EQ(w->motorTorque, 0) << "coupled but off the ground";
    // The model hangs the full suspension travel (scaled) below its mount point.
    for (size_t i = 0; i < 2; ++i) {
        Vec3 mount = wheels[i]->transform().pointToWorld(wheels[i]->center);
        Vec3 m = models[i]->position();
        // The factor 2 is the trailer's y scale: a travel of 0.2 would put the model 0.4 below the
        // mount.
        EXPECT_NEAR(m.y, mount.y - wheels[i]->suspensionDistance * 2, 1e-4);
        EXPECT_NEAR(m.x, mount.x, 1e-4);
    }
}

// Fixture for three covers that share one start pose, so a single stored rotation serves as the
// reference for them all. The three target angles differ, which makes a mix-up between covers show
// in the checks.
class Covers : public ::testing::Test {
  protected:
    void SetUp() override {
        input() = Input();
        keys = &rt.scene().createObject("Keys").add<KeyController>();
        keys->openTrailer = Key::O;
        auto& o = rt.scene().createObject("Trailer");
        for (int i = 0; i < 3; ++i) {
            auto& c = rt.scene().createObject("Cover" + std::to_string(i), &o);
            c.transform().setLocalEuler({0, 10, 0}); // a start pose other than identity
            covers.push_back(&c.transform());
        }
        start = covers[0]->localRotation();
        t2 = &o.add<Trailer2>();
        t2->keyControllerScript = keys;
        t2->cover0 = covers[0];
        t2->cover1 = covers[1];
        t2->cover2 = covers[2];
        t2->angelFB_coverLeft = 90;
        t2->angelFB_coverRight = 80;
        t2->angelFB_coverBack = 60;
        // One frame passes before any key press, so the tests begin with the component already
        // running.
        frame();
    }
    void frame() { rt.frame(1.0 / 60.0); }
    // Runs exactly one frame, unlike the hitch fixture's press, so a test can measure the first
    // frame's movement.
    void press() {
        input().keyDown(Key::O);
        frame();
        input().keyUp(Key::O);
    }
    // Multiplying on the right turns about the cover's own axis, after its start yaw of 10
    // degrees.
    Quat turned(float deg, Vec3 axis) const { return start * Quat::axisAngle(axis, deg); }

    Runtime rt;
    KeyController* keys = nullptr;
    std::vector<Transform*> covers;
    Quat start;
    Trailer2* t2 = nullptr;
};

TEST_F(Covers, TurnTowardTheirTargetsAboutTheirOwnAxes) {
    press();
    // The press already ran one frame, so 59 more make 60, one second.
    for (int i = 0; i < 59; ++i)
        frame();
    // One second at the default rate: about 95% of the turn is done.
    EXPECT_NEAR(angleBetween(covers[0]->localRotation(), start), 0.95f * 90, 1.5f);
    EXPECT_NEAR(angleBetween(covers[0]->localRotation(), turned(-90, {0, 0, 1})), 0.05f * 90, 1.5f);
    for (int i = 0; i < 240; ++i)
        frame();
    // After 300 frames at about 5% of the remaining angle each, far less than 0.01 degrees is
    // left. The configured angles are positive; the signs here are the directions expected of each
    // cover.
    EXPECT_LT(angleBetween(covers[0]->localRotation(), turned(-90, {0, 0, 1})), 0.01f);
    EXPECT_LT(angleBetween(covers[1]->localRotation(), turned(80, {0, 0, 1})), 0.01f);
    EXPECT_LT(angleBetween(covers[2]->localRotation(), turned(-60, {-1, 0, 0})), 0.01f);
    EXPECT_FALSE(t2->atStartPose());
}

TEST_F(Covers, FirstFrameClosesFivePercentAndAPressMidwayReverses) {
    press();
    // 5% of 80 degrees is 4 degrees in the first frame.
    EXPECT_NEAR(angleBetween(covers[1]->localRotation(), start), 0.05f * 80, 0.3f);
    for (int i = 0; i < 10; ++i)
        frame();
    // Eleven frames in, the cover has turned roughly 34 degrees, so there is clear room to see it
    // come back.
    float midway = angleBetween(covers[1]->localRotation(), start);
    press(); // back toward the pose they came from
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_LT(angleBetween(covers[1]->localRotation(), start), midway);
    for (int i = 0; i < 300; ++i)
        frame();
    for (auto* c : covers)
        EXPECT_LT(angleBetween(c->localRotation(), start), 0.01f);
    EXPECT_TRUE(t2->atStartPose());
}

} // namespace
