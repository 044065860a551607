// The vehicle-physics kit's controller and follow camera, the follow-distance slider, and
// the backhoe and machinery kits' parts, against component state.

#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/kits/BackhoeKit.h"
#include "platform/kits/MachineryKit.h"
#include "platform/kits/VehicleKit.h"
#include "vehicles/kameraacisi.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace hy;

namespace {

// Sets fields on the kit components, runs frames of chosen lengths and reads back wheel commands,
// transforms and flags. The controller tests share a four-wheeled fixture fed through the global
// input, while the others build a small scene of their own. In the backhoe drive test three
// components work together: the stabilisers and the seat decide whether the vehicle may be
// controlled. Frame lengths are picked so that the expected positions follow from speed times
// time.
constexpr double kDt = 0.02;

// Four wheels, with the front pair driven and the rear pair steered, so that mixing up the two
// lists shows at once. The global input is reset before and after each test to keep axes and keys
// from leaking into others.
class ControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        input() = Input();
        // The same length as kDt, so that frames and physics steps go together.
        rt.time().setPhysicsStep(0.02f);
        car = &rt.scene().createObject("Forklift");
        body = &car->add<RigidBody>();
        for (const char* n : {"FL", "FR", "RL", "RR"}) {
            auto& w = rt.scene().createObject(n, car);
            wheels.push_back(&w.add<PhysicsWheel>());
        }
        c = &car->add<VehicleController>();
        c->wheels = wheels;
        c->driven = {wheels[0], wheels[1]};  // the forklift drives at the front
        c->steered = {wheels[2], wheels[3]}; // and steers at the rear
        // Negative because rear wheels must turn the opposite way to front wheels for the same
        // bend.
        c->maxSteer = -40;
    }
    void TearDown() override { input() = Input(); }
    Runtime rt;
    SceneObject* car = nullptr;
    RigidBody* body = nullptr;
    std::vector<PhysicsWheel*> wheels;
    VehicleController* c = nullptr;
};

TEST_F(ControllerTest, AxesBecomeSteerAndTorqueOnTheRightWheels) {
    input().setAxis("Vertical", 0.5f);
    input().setAxis("Horizontal", 1);
    rt.frame(kDt);
    EXPECT_EQ(c->body, body); // found on its own object
    // Half throttle gives 200 on each driven wheel and full throttle 400 in the cases below, so
    // the torque is set per wheel and not split between them.
    EXPECT_FLOAT_EQ(wheels[0]->motorTorque, 200);
    EXPECT_FLOAT_EQ(wheels[1]->motorTorque, 200);
    EXPECT_FLOAT_EQ(wheels[2]->motorTorque, 0);
    for (auto* w : wheels)
        EXPECT_FLOAT_EQ(w->brakeTorque, 0);
    EXPECT_FLOAT_EQ(wheels[0]->steerAngle, 0);
    EXPECT_FLOAT_EQ(wheels[2]->steerAngle, -40);
    EXPECT_FLOAT_EQ(wheels[3]->steerAngle, -40);
    EXPECT_FLOAT_EQ(c->throttle(), 0.5f);
}

TEST_F(ControllerTest, BrakingCases) {
    struct Case {
        const char* what;
        float throttle;
        bool handBrake, controllable;
        float motor, brake;
    };
    // The hand brake and the lost control both win over full throttle: the motor torque is 0 in
    // either case. Lost control brakes only as hard as a released throttle, 60 against the hand
    // brake's 3000.
    const Case cases[] = {
        {"no throttle rolls out", 0, false, true, 0, 60},
        {"hand brake holds", 1, true, true, 0, 3000},
        {"not controllable brakes", 1, false, false, 0, 60},
        {"reverse drives backwards", -1, false, true, -400, 0},
        {"throttle beyond 1 is clamped", 3, false, true, 400, 0},
    };
    for (const Case& k : cases) {
        // Releases Space after the hand brake case, which would otherwise go on braking in the
        // cases after it.
        input() = Input();
        input().setAxis("Vertical", k.throttle);
        if (k.handBrake) input().keyDown(Key::Space);
        c->controllable = k.controllable;
        rt.frame(kDt);
        EXPECT_FLOAT_EQ(wheels[0]->motorTorque, k.motor) << k.what;
        EXPECT_FLOAT_EQ(wheels[0]->brakeTorque, k.brake) << k.what;
        // Wheel 3 is not driven, which shows that braking reaches the other wheels too.
        EXPECT_FLOAT_EQ(wheels[3]->brakeTorque, k.brake) << k.what;
    }
}

TEST_F(ControllerTest, WheelModelsSitOnTheirWheelsPoseTurnedByModelTurn) {
    auto& model = rt.scene().createObject("FLModel", car);
    c->wheelModels = {&model.transform()};
    c->modelTurn = {0, 0, 90};
    wheels[0]->transform().setPosition({1, 0.4f, 2});
    rt.frame(kDt);
    Vec3 p;
    Quat q;
    wheels[0]->worldPose(p, q);
    EXPECT_LT(distance(model.transform().position(), p), 1e-5f);
    // The turn stands on the right of the product, so it is applied in the wheel's own frame;
    // swapping the factors would turn the model about the world's axes.
    EXPECT_LT(angleBetween(model.transform().rotation(), q * Quat::euler({0, 0, 90})), 1e-2f);
}

TEST(FollowCameraTest, SitsBehindItsTargetAtTheThirdPersonDistance) {
    Runtime rt;
    auto& car = rt.scene().createObject("Tractor");
    car.transform().setPosition({10, 0, 0});
    car.transform().setEuler({0, 90, 0}); // facing +x
    auto& camObj = rt.scene().createObject("Cam");
    auto& cam = camObj.add<FollowCamera>();
    cam.target = &car.transform();
    // With a rate of 0 the camera goes straight to its place, so one frame is enough for exact
    // checks.
    cam.followRate = 0;
    cam.thirdPersonDistance = 8;
    cam.height = 3;
    rt.frame(kDt);
    Vec3 p = camObj.transform().position();
    // The target at x 10 faces +x, so 8 behind it is x 2.
    EXPECT_NEAR(p.x, 2, 1e-4f);
    EXPECT_NEAR(p.y, 3, 1e-4f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
    Vec3 toAim = (Vec3{10, cam.lookHeight, 0} - p).normalized();
    EXPECT_NEAR(dot(camObj.transform().forward(), toAim), 1, 1e-4f);

    // Smoothed, it closes on its place without passing it.
    cam.followRate = 5;
    car.transform().setPosition({20, 0, 0});
    rt.frame(kDt);
    float x = camObj.transform().position().x;
    // The target's move to x 20 puts the camera's new place at 20 - 8 = 12, so one smoothed frame
    // must end between 2 and 12.
    EXPECT_GT(x, 2);
    EXPECT_LT(x, 12);
}

TEST(FollowDistanceTest, SliderValueReachesBothCamerasEveryFrame) {
    Runtime rt;
    auto& a = rt.scene().createObject("CamA").add<FollowCamera>();
    auto& b = rt.scene().createObject("CamB").add<FollowCamera>();
    auto& k = rt.scene().createObject("Slider").add<kameraacisi>();
    k.kamera = &a;
    k.kamera1 = &b;
    rt.frame(kDt);
    // No handler has been called yet, so 12 is the value the slider component starts with.
    EXPECT_FLOAT_EQ(a.thirdPersonDistance, 12);
    EXPECT_FLOAT_EQ(b.thirdPersonDistance, 12);
    // Whatever else writes the distance, the next frame puts the stored value back.
    a.thirdPersonDistance = 30;
    ASSERT_EQ(callHandler(k, "setvolume", Json(5.5), activeContext()), "");
    ASSERT_EQ(callHandler(k, "setyuksek", Json(9), activeContext()), "");
    rt.frame(kDt);
    EXPECT_FLOAT_EQ(a.thirdPersonDistance, 5.5f);
    EXPECT_FLOAT_EQ(b.thirdPersonDistance, 5.5f);
    // setyuksek stores its value in a field of its own; the camera distance stays at 5.5.
    EXPECT_EQ(getField(k, "degers"), Json(9.0f));
    // With one camera unset the other still follows the slider.
    k.kamera1 = nullptr;
    k.setvolume(7);
    rt.frame(kDt);
    EXPECT_FLOAT_EQ(a.thirdPersonDistance, 7);
}

TEST(BackhoeKitTest, StabilisersLowerAndRaiseWithinTheirTravel) {
    Runtime rt;
    input() = Input();
    auto& m = rt.scene().createObject("Backhoe");
    auto& leg = rt.scene().createObject("Leg", &m);
    leg.transform().setLocalPosition({1, 0.5f, 2});
    auto& s = m.add<BackhoeStabilisers>();
    s.legs = {&leg.transform()};
    s.travel = {0, -0.5f, 0};
    s.speed = 0.5f; // 1 s end to end
    s.lowerKey = Key::J;
    rt.frame(0.5);
    EXPECT_TRUE(s.stowed());
    s.startLowering();
    rt.frame(0.5);
    // Half of the one-second travel: 0.5 - 0.25 = 0.25.
    EXPECT_NEAR(leg.transform().localPosition().y, 0.25f, 1e-5f);
    // Half a second more than the legs need, so this also checks that they stop at the end of
    // their travel.
    rt.frame(1.0);
    EXPECT_TRUE(s.planted());
    EXPECT_NEAR(leg.transform().localPosition().y, 0, 1e-5f);
    // The travel is added to the leg's own starting place, so x is kept.
    EXPECT_NEAR(leg.transform().localPosition().x, 1, 1e-6f);
    s.startRaising();
    rt.frame(2.0);
    EXPECT_TRUE(s.stowed());
    EXPECT_NEAR(leg.transform().localPosition().y, 0.5f, 1e-5f);
    // Ends the raising order first, so that the movement below comes from the key alone.
    s.stopMoving();
    input().keyDown(Key::J);
    rt.frame(0.2);
    // The extension is a share of the travel from 0 to 1, not a length: 0.2 s of the 1 s gives
    // 0.2, while the leg itself moves 0.1.
    EXPECT_NEAR(s.extension(), 0.2f, 1e-5f);
    input() = Input();
}

TEST(BackhoeKitTest, DrivingWaitsForStowedStabilisersAndAForwardSeat) {
    Runtime rt;
    input() = Input();
    auto& m = rt.scene().createObject("Backhoe");
    auto& seat = rt.scene().createObject("Seat", &m);
    auto& v = m.add<VehicleController>();
    auto& s = m.add<BackhoeStabilisers>();
    auto& d = m.add<BackhoeDrive>();
    d.vehicle = &v;
    d.stabilisers = &s;
    d.seat = &seat.transform();
    d.seatSpeed = 180;
    rt.frame(0.1);
    EXPECT_TRUE(v.controllable);
    d.toggleSeat();
    rt.frame(0.5);
    // At 180 degrees a second the seat is halfway round after 0.5 s, and driving is already
    // blocked.
    EXPECT_FALSE(v.controllable);
    EXPECT_NEAR(seat.transform().localEuler().y, 90, 1e-2f);
    rt.frame(1.0);
    EXPECT_NEAR(seat.transform().localEuler().y, 180, 1e-2f);
    d.toggleSeat();
    s.startLowering();
    rt.frame(2.0);
    EXPECT_FALSE(d.canDrive()); // seat forward again, legs down
    EXPECT_FALSE(v.controllable);
    s.startRaising();
    rt.frame(0.1);
    EXPECT_FALSE(v.controllable); // on its way up
    rt.frame(5.0);
    EXPECT_TRUE(v.controllable);
}

TEST(BackhoeKitTest, CabDoorsAndWindowsOpenAndClose) {
    Runtime rt;
    input() = Input();
    auto& m = rt.scene().createObject("Cab");
    auto& door = rt.scene().createObject("Door", &m);
    auto& glass = rt.scene().createObject("Glass", &m);
    glass.transform().setLocalPosition({0, 1, 0});
    auto& cab = m.add<BackhoeCab>();
    cab.doors = {&door.transform()};
    cab.windows = {&glass.transform()};
    cab.doorKey = Key::O;
    rt.frame(0.1);
    input().keyDown(Key::O);
    rt.frame(0.25); // 120 degrees/s of 70
    EXPECT_NEAR(door.transform().localEuler().y, 30, 1e-2f);
    // The door goes on to its full 70 degrees after the key is released, so a press switches the
    // door over and need not be held.
    input().keyUp(Key::O);
    rt.frame(1.0);
    EXPECT_NEAR(door.transform().localEuler().y, 70, 1e-2f);
    cab.toggleWindows();
    rt.frame(2.0);
    // The window opens downwards by 0.4 from its starting height of 1.
    EXPECT_NEAR(glass.transform().localPosition().y, 0.6f, 1e-5f);
    cab.toggleDoors();
    cab.toggleWindows();
    rt.frame(2.0);
    EXPECT_NEAR(cab.doorOpening(), 0, 1e-6f);
    EXPECT_NEAR(glass.transform().localPosition().y, 1, 1e-5f);
}

TEST(MachineryKitTest, RotatingPartTurnsWithItsInputWithinItsLimits) {
    Runtime rt;
    auto& o = rt.scene().createObject("Ring");
    // A start angle other than 0 separates the two readings below: angle() counts from the
    // starting pose, so 30 there is 40 on the transform.
    o.transform().setLocalEuler({0, 10, 0});
    auto& p = o.add<RotatingPart>();
    p.limited = true;
    p.minAngle = -45;
    p.maxAngle = 45;
    rt.frame(0.1);
    p.setInput(2); // clamped to 1: 30 degrees/s
    rt.frame(1.0);
    EXPECT_NEAR(p.angle(), 30, 1e-4f);
    EXPECT_NEAR(o.transform().localEuler().y, 40, 1e-2f);
    rt.frame(1.0);
    // Another 30 degrees would make 60, so the limit holds it at 45.
    EXPECT_NEAR(p.angle(), 45, 1e-4f);
    // Stopping keeps the part where it is; it does not swing back to 0.
    p.stop();
    rt.frame(1.0);
    EXPECT_NEAR(p.angle(), 45, 1e-4f);
}

} // namespace
