// The orbit and cabin cameras (clamps, zoom, the mouse-release key), the camera sensor and
// the menu camera.

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "vehicles/CamCabine.h"
#include "vehicles/CameraOrbitCar.h"
#include "vehicles/KeyController.h"
#include "vehicles/MenuCamera.h"
#include "vehicles/kamerasensor.h"

#include <gtest/gtest.h>

using namespace hy;

namespace {

// Angles outside -360..360 are brought back by a single turn, then limited to the given range. So
// -400 becomes -40 and clamps to -30, 370 becomes 10 and stays, and 800 becomes 440, which still
// clamps to 85.
TEST(ClampAngle, WrapsOnceThenClamps) {
    struct Case {
        float in, out;
    } cases[] = {{-400, -30}, {-361, -1}, {-20, -20}, {100, 85}, {370, 10}, {-30, -30}, {85, 85}, {800, 85}};
    for (auto& c : cases) {
        // The two cameras each have their own static ClampAngle, so one table is run through both
        // to keep them in step.
        EXPECT_FLOAT_EQ(CameraOrbitCar::ClampAngle(c.in, -30, 85), c.out) << c.in;
        EXPECT_FLOAT_EQ(CamCabine::ClampAngle(c.in, -30, 85), c.out) << c.in;
    }
}

class Orbit : public ::testing::Test {
  protected:
    void SetUp() override {
        // The input state is global and outlives a test, so it is replaced before anything reads a
        // key or an axis.
        input() = Input();
        keys = &rt.scene().createObject("Keys").add<KeyController>();
        keys->cameraOnMouse = Key::M;
        truckPoint = &rt.scene().createObject("TruckCam").transform();
        truckPoint->setPosition({10, 2, 0});
        cranePoint = &rt.scene().createObject("CraneCam").transform();
        cranePoint->setPosition({-10, 3, 5});
        auto& camObj = rt.scene().createObject("Camera");
        cam = &camObj.add<CameraOrbitCar>();
        cam->keyControllerScript = keys;
        // The orbit camera gets two points and follows craneCam until cameraCraneTruck is set. The
        // cabin camera below shares truckPoint and the same keys, so both can be checked with the
        // same angles.
        cam->truckCam = truckPoint;
        cam->craneCam = cranePoint;
        auto& cabObj = rt.scene().createObject("Cabin");
        cab = &cabObj.add<CamCabine>();
        cab->keyControllerScript = keys;
        cab->cabina = truckPoint;
    }
    // Every call writes all three axes, so an omitted argument means no movement in this frame
    // instead of a value left over from the previous one.
    void frame(float mx = 0, float my = 0, float wheel = 0) {
        input().setAxis("Mouse X", mx);
        input().setAxis("Mouse Y", my);
        input().setAxis("Mouse ScrollWheel", wheel);
        rt.frame(1.0 / 60.0);
    }
    // Where the orbit puts a camera: `distance` behind the point along its view.
    static void expectOrbit(const Transform& t, const Transform& point, float pitch, float yaw, float dist) {
        // The offset is turned by the view rotation before it is added to the point. With zero
        // angles and distance 6, the crane point (-10, 3, 5) puts the camera at (-10, 3, -1).
        Quat r = Quat::euler(pitch, yaw, 0);
        EXPECT_LT(angleBetween(t.rotation(), r), 0.01f);
        Vec3 want = point.position() + r * Vec3{0, 0, -dist};
        EXPECT_NEAR(distance(t.position(), want), 0, 1e-3);
    }

    Runtime rt;
    KeyController* keys = nullptr;
    Transform* truckPoint = nullptr;
    Transform* cranePoint = nullptr;
    CameraOrbitCar* cam = nullptr;
    CamCabine* cab = nullptr;
};

TEST_F(Orbit, PitchClampedYawUnboundedAroundTheChosenPoint) {
    frame(2, 0); // yaw 2 * 250 * 0.02 = 10 per frame
    EXPECT_FLOAT_EQ(cam->yaw(), 10);
    expectOrbit(cam->transform(), *cranePoint, 0, 10, 6);
    // Forty more frames of 10 degrees bring the yaw to 410. It is neither clamped nor wrapped at
    // 360.
    for (int i = 0; i < 40; ++i)
        frame(2, 0);
    EXPECT_FLOAT_EQ(cam->yaw(), 410);
    frame(0, -100); // pitch += 100 * 120 * 0.02, clamped
    EXPECT_FLOAT_EQ(cam->pitch(), 85);
    // From 85 the pitch drops by 200 * 120 * 0.02 = 480 to -395, wraps to -35 and clamps to -30.
    // Without the wrap the result would be the same here, so the table above is what tells the two
    // apart.
    frame(0, 200); // a pitch pushed below -360 wraps by +360 first, then clamps
    EXPECT_FLOAT_EQ(cam->pitch(), -30);
    cam->cameraCraneTruck = true; // the truck now: same angles, same distance
    frame();
    expectOrbit(cam->transform(), *truckPoint, -30, 410, 6);
    // The cabin camera saw the same mouse input from the first frame, so it has gathered the same
    // angles, but around its own cabina point.
    expectOrbit(cab->transform(), *truckPoint, -30, 410, 6);
}

TEST_F(Orbit, ZoomStepsByOneWithoutBound) {
    // The sign of the wheel counts, not its size: 0.01 moves the camera one unit closer, from 6 to
    // 5, and -7 moves it one unit away.
    frame(0, 0, 0.01f);
    EXPECT_FLOAT_EQ(cam->distance, 5);
    frame(0, 0, -7);
    EXPECT_FLOAT_EQ(cam->distance, 6);
    // Eight steps from 6 end at -2, so the distance passes through zero without a stop.
    for (int i = 0; i < 8; ++i)
        frame(0, 0, 1);
    EXPECT_FLOAT_EQ(cam->distance, -2);
    EXPECT_FLOAT_EQ(cab->distance, 6) << "the cabin camera does not zoom";
    frame(0, 0, 0);
    // At a negative distance the camera sits in front of the point.
    expectOrbit(cam->transform(), *cranePoint, 0, 0, -2);
}

TEST_F(Orbit, UnsetPointLeavesTheCameraButZoomAndReleaseStillWork) {
    // With craneCam null and the crane point selected, the follow step is skipped as a whole:
    // mouse movement is not even added to the yaw, so no turn is stored up for later.
    cam->craneCam = nullptr;
    cam->transform().setPosition({1, 2, 3});
    frame(5, 5, 1);
    EXPECT_EQ(cam->transform().position(), (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(cam->yaw(), 0);
    EXPECT_FLOAT_EQ(cam->distance, 5);
    // The release key is handled apart from following, so the gain drops to 0 although there is no
    // point to orbit.
    input().keyDown(Key::M);
    frame();
    EXPECT_FLOAT_EQ(cam->yawGain(), 0);
}

// The pointer stays free for the on-screen layer: the cameras never lock it, and the
// mouse key only stops the turning while it is held.
TEST_F(Orbit, MouseKeyStopsTurningAndNeverLocksTheCursor) {
    frame();
    EXPECT_FALSE(input().cursorLocked()) << "free from the orbit camera's first frame";
    EXPECT_TRUE(input().cursorVisible());
    input().keyDown(Key::M);
    frame();
    EXPECT_FALSE(input().cursorLocked());
    EXPECT_FLOAT_EQ(cam->yawGain(), 0);
    EXPECT_FLOAT_EQ(cab->yawGain(), 0);
    frame(3, 3); // still follows, does not turn
    EXPECT_FLOAT_EQ(cam->yaw(), 0);
    cranePoint->setPosition({0, 0, 0});
    frame();
    expectOrbit(cam->transform(), *cranePoint, 0, 0, 6);
    input().keyUp(Key::M);
    frame();
    EXPECT_FLOAT_EQ(cam->yawGain(), 250);
    EXPECT_FLOAT_EQ(cam->pitchGain(), 120);
    EXPECT_FLOAT_EQ(cab->yawGain(), 250);
    EXPECT_FALSE(input().cursorLocked());
    EXPECT_TRUE(input().cursorVisible());
}

TEST(CabinCamera, DoesNotLockTheCursorOnItsOwn) {
    input() = Input();
    Runtime rt;
    // No key controller or cabin point is assigned here, so the frame also shows that the cabin
    // camera runs with both left null.
    rt.scene().createObject("Cabin").add<CamCabine>();
    rt.frame(1.0 / 60);
    EXPECT_FALSE(input().cursorLocked());
}

// The volume callbacks are called directly, so no physics step or real overlap is involved. Stay
// checks the tag of the collider's object, while leave hides the camera whatever the collider is.
TEST(CameraSensor, PlayerStayShowsAnyLeaveHides) {
    Runtime rt;
    auto& kamera = rt.scene().createObject("Kamera");
    kamera.setActive(false);
    auto& sensor = rt.scene().createObject("Sensor").add<kamerasensor>();
    sensor.kamera = &kamera;
    auto& player = rt.scene().createObject("Truck");
    player.setTag("Player");
    auto& playerCol = player.add<BoxCollider>();
    auto& other = rt.scene().createObject("Crate").add<BoxCollider>();

    sensor.onVolumeStay(other);
    EXPECT_FALSE(kamera.activeSelf());
    sensor.onVolumeStay(playerCol);
    EXPECT_TRUE(kamera.activeSelf());
    sensor.onVolumeLeave(other); // the player is still inside, yet the camera goes
    EXPECT_FALSE(kamera.activeSelf());
    // A stay from the player shows the camera again, so a hide caused by another object lasts
    // until the next such call.
    sensor.onVolumeStay(playerCol);
    EXPECT_TRUE(kamera.activeSelf());
}

// The name test is case-sensitive: "Garage" counts, "garage" does not.
TEST(MenuCameraTest, RemovesItsObjectOnlyInGarageScenes) {
    for (auto [scene, removed] :
         {std::pair{"oyunGarage2", true}, {"Garage", true}, {"garage", false}, {"oyun", false}}) {
        Runtime rt;
        rt.registerScene(scene, [](Scene& s) {
            s.createObject("Cam").add<MenuCamera>();
            return true;
        });
        // A failed load must end the test here, because the check below dereferences the active
        // scene.
        ASSERT_TRUE(rt.loadSceneNow(scene));
        rt.frame(1.0 / 60);
        // The object can still be found afterwards, so removal means it was made inactive, not
        // destroyed.
        EXPECT_EQ(rt.activeScene()->find("Cam")->activeSelf(), !removed) << scene;
    }
}

} // namespace
