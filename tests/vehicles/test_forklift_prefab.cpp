// The forklift and pallet prefabs as the game scenes use them: faces that never share a
// plane, blades that slip into a pallet's openings at any sensible approach speed and lift
// it, and a forklift that stops within a few metres once the throttle is let go.

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/kits/VehicleKit.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "vehicles/Moveliftcar.h"

#include "tests/support/PrefabScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace hy;

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr float kPalletZ = 6; // pallet centre, straight ahead of the forklift

// A yard with the forklift at the origin facing +z and a pallet ahead of it, both from the
// game's own prefabs.
class ForkliftYard : public ::testing::Test {
  protected:
    void SetUp() override {
        input() = Input();
        std::string text = R"({"objects": [
            {"name": "Ground", "components": [{"type": "GroundCollider"}]},
            {"name": "Forklift", "prefab": "vehicles/forklift"},
            {"name": "Pallet", "prefab": "props/pallet", "position": [0, 0, )" +
                           std::to_string(kPalletZ) + R"(]}]})";
        ASSERT_TRUE(test_support::loadPrefabScene(rt, "yard", text));
        forklift = rt.scene().find("Forklift");
        pallet = rt.scene().find("Pallet");
        fork = rt.scene().find("Forklift/Mast/Fork");
        ASSERT_TRUE(forklift && pallet && fork);
        drive = forklift->get<VehicleController>();
        lift = fork->get<Moveliftcar>();
        ASSERT_TRUE(drive && lift);
        run(1.0); // settle on the springs
    }
    void TearDown() override { input() = Input(); }

    void run(double seconds) {
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i)
            rt.frame(kDt);
    }
    float speed() const { return drive->forwardSpeed(); }
    float z() const { return forklift->transform().position().z; }
    // Gap between the fork face (the front of the carriage) and the pallet's near side.
    float gap() const {
        float face = fork->transform().pointToWorld({0, 0, 0.14f}).z;
        return pallet->transform().position().z - 0.6f - face;
    }

    Runtime rt;
    SceneObject *forklift = nullptr, *pallet = nullptr, *fork = nullptr;
    VehicleController* drive = nullptr;
    Moveliftcar* lift = nullptr;
};

// Boxes that share a face plane facing the same way, with overlapping area, flicker as the
// depth test picks one or the other from frame to frame.
struct Box {
    std::string path;
    Quat rot;
    Vec3 lo, hi; // in the box's own rotated frame
};

std::string pathOf(const Transform& t) {
    return t.parent() ? pathOf(*t.parent()) + "/" + t.object().name() : t.object().name();
}

void collectBoxes(const Transform& t, std::vector<Box>& out) {
    if (auto* mr = t.object().get<MeshRenderer>(); mr && (mr->mesh == "cube" || mr->mesh == "bevel_box")) {
        Quat q = t.rotation();
        Vec3 c = q.inverse() * t.position(), h = t.lossyScale() * 0.5f;
        out.push_back({pathOf(t), q, c - h, c + h});
    }
    for (size_t i = 0; i < t.childCount(); ++i)
        collectBoxes(*t.child(i), out);
}

bool sameRotation(Quat a, Quat b) {
    return std::fabs(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) - 1) < 1e-6f;
}

// Every pair of boxes that have a face in one plane, facing one way, overlapping.
std::vector<std::string> coplanarFaces(const Transform& root) {
    std::vector<Box> boxes;
    collectBoxes(root, boxes);
    std::vector<std::string> found;
    constexpr float kPlane = 0.002f, kArea = 1e-6f;
    auto get = [](const Vec3& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); };
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            if (!sameRotation(a.rot, b.rot)) continue;
            for (int k = 0; k < 3; ++k) {
                // Overlap of the two faces across the other two axes.
                float area = 1;
                for (int m = 0; m < 3; ++m)
                    if (m != k)
                        area *= std::max(0.0f, std::min(get(a.hi, m), get(b.hi, m)) -
                                                   std::max(get(a.lo, m), get(b.lo, m)));
                if (area < kArea) continue;
                bool low = std::fabs(get(a.lo, k) - get(b.lo, k)) < kPlane;
                bool high = std::fabs(get(a.hi, k) - get(b.hi, k)) < kPlane;
                if (low || high) found.push_back(a.path + " and " + b.path + " on axis " + std::to_string(k));
            }
        }
    return found;
}

TEST_F(ForkliftYard, NoTwoFacesShareAPlane) {
    for (SceneObject* o : {forklift, pallet}) {
        // Measured with the fork lowered and raised, where the carriage passes the mast.
        for (float h : {0.0f, 1.0f}) {
            fork->transform().setLocalPosition({0, h, 0});
            for (const std::string& f : coplanarFaces(o->transform()))
                ADD_FAILURE() << f << " (fork at " << h << " m)";
        }
    }
}

TEST_F(ForkliftYard, FiguresOfARealForklift) {
    // 3.8 t, 18 km/h, lift 0.55 m/s over 3 m, 1.6 m wheelbase.
    EXPECT_FLOAT_EQ(forklift->get<RigidBody>()->mass, 3800);
    EXPECT_FLOAT_EQ(drive->maxSpeed, 5);
    EXPECT_FLOAT_EQ(lift->speed, 0.55f);
    EXPECT_FLOAT_EQ(lift->rearPos.y - lift->forwardPos.y, 3);
    float wheelbase = rt.scene().find("Forklift/FL")->transform().localPosition().z -
                      rt.scene().find("Forklift/RL")->transform().localPosition().z;
    EXPECT_NEAR(wheelbase, 1.6f, 1e-4f);
    // It stands level on its four wheels, blades just clear of the ground.
    for (auto* w : drive->wheels)
        EXPECT_TRUE(w->isGrounded());
    EXPECT_LT(std::fabs(forklift->transform().euler().x - (forklift->transform().euler().x > 180 ? 360 : 0)),
              1.0f);
    float bladeUnder = fork->transform().pointToWorld({0, 0.03f, 0}).y;
    EXPECT_GT(bladeUnder, 0.0f);
    EXPECT_LT(bladeUnder, 0.05f);
}

// The player drives up at a steady speed, brakes so that the fork face stops just short of
// the pallet, raises the fork and backs away with the load.
class PickUp : public ForkliftYard, public ::testing::WithParamInterface<float> {};

TEST_P(PickUp, BladesSlipInAndLift) {
    const float v = GetParam();
    const Vec3 palletStart = pallet->transform().position();
    // Approach: hold the speed, then the brake pedal once the stopping distance is reached.
    constexpr float kDecel = 5.5f; // what the hand brake gives on the yard, roughly
    bool braking = false;
    for (int i = 0; i < 60 * 30; ++i) {
        if (!braking && gap() <= v * v / (2 * kDecel) + 0.12f) braking = true;
        if (braking) {
            input().setAxis("Vertical", 0);
            input().keyDown(Key::Space);
        } else {
            input().setAxis("Vertical", clamp((v - speed()) * 2.0f + 0.3f, 0.0f, 1.0f));
        }
        rt.frame(kDt);
        if (braking && std::fabs(speed()) < 0.01f) break;
    }
    input().keyUp(Key::Space);
    run(0.5);
    ASSERT_LT(std::fabs(speed()), 0.05f);
    // The blades are deep in the openings, and the pallet has not been shoved.
    EXPECT_LT(gap(), 0.35f) << "stopped short at " << v << " m/s";
    EXPECT_LT(distance(pallet->transform().position(), palletStart), 0.02f) << "pushed at " << v << " m/s";

    // Raise for 0.6 s: 0.33 m at 0.55 m/s; the pallet rides on the blades.
    lift->kaldirbuton();
    run(0.6);
    lift->kaldirbutondur();
    run(0.3);
    float forkY = fork->transform().localPosition().y;
    EXPECT_NEAR(forkY, 0.33f, 0.02f);
    EXPECT_NEAR(pallet->transform().position().y, forkY - 0.03f, 0.03f);

    // Back away 3 m with it: it stays where the blades hold it.
    Vec3 onFork = fork->transform().pointToLocal(pallet->transform().position());
    input().setAxis("Vertical", -0.6f);
    float startZ = z();
    for (int i = 0; i < 60 * 10 && startZ - z() < 3; ++i)
        rt.frame(kDt);
    input().setAxis("Vertical", 0);
    run(3);
    EXPECT_GT(startZ - z(), 2.9f);
    EXPECT_LT(distance(fork->transform().pointToLocal(pallet->transform().position()), onFork), 0.05f);
    EXPECT_GT(pallet->transform().position().y, 0.25f);
}

// From a creep to a brisk walk and a little beyond.
INSTANTIATE_TEST_SUITE_P(ApproachSpeeds, PickUp, ::testing::Values(0.5f, 1.0f, 1.4f, 2.0f, 3.0f));

TEST_F(ForkliftYard, ReleasedThrottleStopsWithinAFewMetres) {
    struct Case {
        float throttle;  // held until the speed is reached
        float from;      // m/s
        float maxMetres; // roll-out allowed once the throttle is let go
    };
    for (Case c : {Case{1, 5.0f, 4.0f}, Case{0.4f, 1.4f, 1.0f}, Case{-1, -3.0f, 2.5f}}) {
        for (int i = 0; i < 60 * 20 && std::fabs(speed()) < std::fabs(c.from) - 0.05f; ++i) {
            input().setAxis("Vertical", c.throttle);
            rt.frame(kDt);
        }
        ASSERT_NEAR(speed(), c.from, 0.2f);
        input().setAxis("Vertical", 0);
        float start = z();
        run(6);
        EXPECT_LT(std::fabs(speed()), 0.02f) << "from " << c.from << " m/s";
        EXPECT_LT(std::fabs(z() - start), c.maxMetres) << "from " << c.from << " m/s";
        EXPECT_GT(std::fabs(z() - start), 0.1f * std::fabs(c.from)) << "it should roll out, not stop dead";
    }
}

} // namespace
