// The cameras' clearance: the eye is pulled in before the ground and before other bodies,
// while the machine the camera looks at does not block its own view.

#include "platform/core/Scene.h"
#include "platform/kits/CameraClearance.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

using namespace hy;

namespace {

class Clearance : public ::testing::Test {
  protected:
    void SetUp() override {
        rt.scene().createObject("Ground").add<GroundCollider>();
        machine = &rt.scene().createObject("Truck");
        machine->transform().setPosition({0, 1, 0});
        machine->add<BoxCollider>().size = {2, 2, 4};
        point = &rt.scene().createObject("CamPoint", machine).transform();
        point->setLocalPosition({0, 1, 0}); // on the roof, at y 2
        auto& wall = rt.scene().createObject("Wall");
        wall.transform().setPosition({0, 2, -6});
        wall.add<BoxCollider>().size = {4, 4, 0.2f};
        rt.frame(1.0 / 60);
    }
    Runtime rt;
    SceneObject* machine = nullptr;
    Transform* point = nullptr;
};

TEST_F(Clearance, PullsTheEyeInBeforeTheGroundAWallButNotItsOwnMachine) {
    const SceneObject* own = machineOf(point);
    ASSERT_EQ(own, machine);
    Vec3 target = point->position();
    struct Case {
        const char* what;
        Vec3 eye;
        Vec3 want;
    } cases[] = {
        // Straight up: nothing in the way.
        {"open sky", {0, 8, 0}, {0, 8, 0}},
        // Down through the truck's own box into the ground: stops 0.4 short of the ground.
        {"below the ground", {0, -4, 0}, {0, 0.4f, 0}},
        // Behind, through the wall (its face at z -5.9): 0.4 short of it.
        {"behind a wall", {0, 2, -10}, {0, 2, -5.5f}},
        // Sideways through the own box only: unchanged.
        {"through its own body", {5, 2, 0}, {5, 2, 0}},
    };
    for (const Case& c : cases) {
        Vec3 got = clearEye(target, c.eye, own);
        EXPECT_NEAR(distance(got, c.want), 0, 0.02)
            << c.what << ": got " << got.x << " " << got.y << " " << got.z;
    }
    // Without an own machine its box counts like any other body: seen from above, the eye
    // stops on the roof (y 2) instead of going through to the ground.
    Vec3 noOwn = clearEye({0, 3, 0}, {0, -4, 0}, nullptr);
    EXPECT_GT(noOwn.y, 2.0f);
}

} // namespace
