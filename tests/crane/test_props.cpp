// Cargo capture: tie and cut by key and by button, the slings, the hook's reach.

#include "crane/Props.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "vehicles/KeyController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Checks how a cargo is tied to the crane's hook and cut loose, by the capture key during frames
// and by direct calls to bagla and kes. The fixture builds one hook and two cargoes that share its
// body, the key settings and the rope material, while each has its own icon, button and slings
// object. Tests enter and leave reach by calling the volume handlers, then run a frame to have the
// key read, and look for a FixedJoint on the cargo. Cargo only gathers pointers; the objects
// belong to the runtime's scene.
struct Cargo {
    hy::SceneObject* obj = nullptr;
    Props* props = nullptr;
    hy::Image* icon = nullptr;
    hy::SceneObject* button = nullptr;
    hy::SceneObject* slings = nullptr;
};

class PropsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The input object outlives the fixture, so it is replaced here; a key still down from an
        // earlier test could otherwise tie a cargo.
        hy::input() = hy::Input();
        auto& s = rt.scene();
        keys = &s.createObject("Keys").add<KeyController>();
        keys->cargoCapture = hy::Key::C;
        hook = &s.createObject("Hook");
        // The crate below gets no such tag, which makes it the collider that the reach handlers
        // must ignore.
        hook->setTag("Hook");
        hookBody = &hook->add<hy::RigidBody>();
        hookCollider = &hook->add<hy::SphereCollider>();
        top = &s.createObject("Top", hook);
        // A child of the hook, so the upper end of the slings moves with it, but offset so that it
        // cannot be mistaken for the hook's own position.
        top->transform().setLocalPosition({0, 0.5f, 0});
        other = &s.createObject("Crate").add<hy::BoxCollider>();
        mat = &s.material("Rope");
        a = makeCargo("CargoA", {0, -2, 0});
        b = makeCargo("CargoB", {1, -2, 0});
    }

    // Builds a cargo at `at` with four corner points as children, so that they move with it. The
    // key settings, hook body, top point and material are copied in as pointers, so SetUp must
    // create those before it calls this.
    Cargo makeCargo(const std::string& name, hy::Vec3 at) {
        auto& s = rt.scene();
        Cargo c;
        c.obj = &s.createObject(name);
        c.obj->setTag("Cargo");
        c.obj->transform().setPosition(at);
        c.obj->add<hy::RigidBody>();
        c.obj->add<hy::BoxCollider>().isTrigger = true;
        c.props = &c.obj->add<Props>();
        c.props->keyControllerScript = keys;
        c.props->hookCraneR = hookBody;
        c.icon = &s.createObject(name + "Icon").add<hy::Image>();
        // Icon and button start hidden, so the reach test can tell that entering turned them on.
        c.icon->shown = false;
        c.props->imageHook = c.icon;
        c.button = &s.createObject(name + "Button");
        c.button->setActive(false);
        c.props->butonac = c.button;
        c.slings = &s.createObject(name + "Slings");
        c.props->pointHook = c.slings;
        c.props->pointHookCargo = &top->transform();
        hy::Transform** corners[4] = {&c.props->pointCargo1, &c.props->pointCargo2, &c.props->pointCargo3,
                                      &c.props->pointCargo4};
        for (int i = 0; i < 4; ++i) {
            auto& p = s.createObject("P" + std::to_string(i), c.obj);
            // i % 2 picks the side in x and i / 2 the side in z: corner 2 gets x -0.5 and z 0.5.
            p.transform().setLocalPosition({i % 2 ? 0.5f : -0.5f, 0.5f, i / 2 ? 0.5f : -0.5f});
            *corners[i] = &p.transform();
        }
        c.props->matLineRen = mat;
        return c;
    }

    // Runs one frame with the key down and one with it up, so that the next tap counts as a new
    // press. The sling test does the same steps by hand to look between the two frames.
    void tapCapture() {
        hy::input().keyDown(keys->cargoCapture);
        rt.frame(0.1);
        hy::input().keyUp(keys->cargoCapture);
        rt.frame(0.1);
    }
    // The joint itself decides, not cargoCapture_Bool, so the tests can check the flag against it.
    static bool tied(const Cargo& c) { return c.obj->get<hy::FixedJoint>() != nullptr; }
    // Looks the field up by its registered name, so a rename must be repeated in this string; the
    // compiler will not notice.
    static bool onKey(const Cargo& c) { return hy::getField(*c.props, "onKey")->get<bool>(); }

    hy::Runtime rt;
    KeyController* keys = nullptr;
    hy::SceneObject* hook = nullptr;
    hy::RigidBody* hookBody = nullptr;
    hy::Collider* hookCollider = nullptr;
    hy::SceneObject* top = nullptr;
    hy::Collider* other = nullptr;
    hy::Material* mat = nullptr;
    Cargo a, b;
};

TEST_F(PropsTest, ReachFollowsTheHookTagOnly) {
    a.props->onVolumeEnter(*other);
    EXPECT_FALSE(onKey(a));
    EXPECT_FALSE(a.icon->shown);
    a.props->onVolumeEnter(*hookCollider);
    EXPECT_TRUE(onKey(a));
    EXPECT_TRUE(a.icon->shown);
    EXPECT_TRUE(a.button->activeSelf());
    // Another collider leaving must not end the reach that the hook began.
    a.props->onVolumeLeave(*other);
    EXPECT_TRUE(onKey(a));
    a.props->onVolumeLeave(*hookCollider);
    EXPECT_FALSE(onKey(a));
    EXPECT_FALSE(a.icon->shown);
    EXPECT_FALSE(a.button->activeSelf());
}

TEST_F(PropsTest, KeyTiesThenCutsWithinReach) {
    tapCapture(); // out of reach: nothing
    EXPECT_FALSE(tied(a));
    a.props->onVolumeEnter(*hookCollider);
    tapCapture();
    ASSERT_TRUE(tied(a));
    EXPECT_EQ(a.obj->get<hy::FixedJoint>()->connectedBody, hookBody);
    // The flag runs opposite to the tie: false while the cargo hangs, true once it is cut.
    EXPECT_FALSE(a.props->cargoCapture_Bool);
    EXPECT_FALSE(a.icon->shown);
    EXPECT_FALSE(a.button->activeSelf());
    EXPECT_FALSE(tied(b)); // b is out of reach
    tapCapture();
    EXPECT_FALSE(tied(a));
    EXPECT_TRUE(a.props->cargoCapture_Bool);
    // After a cut within reach the icon and button stay hidden, but the key ties again.
    EXPECT_FALSE(a.icon->shown);
    EXPECT_FALSE(a.button->activeSelf());
    tapCapture();
    EXPECT_TRUE(tied(a));
    // Out of reach, a hanging cargo ignores the key too.
    a.props->onVolumeLeave(*hookCollider);
    tapCapture();
    EXPECT_TRUE(tied(a));
}

TEST_F(PropsTest, OnePressTiesEveryCargoInReach) {
    a.props->onVolumeEnter(*hookCollider);
    b.props->onVolumeEnter(*hookCollider);
    tapCapture();
    EXPECT_TRUE(tied(a));
    EXPECT_TRUE(tied(b));
}

TEST_F(PropsTest, SlingsFollowWhileHangingAndGoWithTheCut) {
    a.props->onVolumeEnter(*hookCollider);
    hy::input().keyDown(keys->cargoCapture);
    rt.frame(0.1);
    // Drawn before the key was read: nothing yet in the tie frame.
    EXPECT_EQ(a.slings->get<hy::PolylineRenderer>(), nullptr);
    hy::input().keyUp(keys->cargoCapture);
    rt.frame(0.1);
    auto* line = a.slings->get<hy::PolylineRenderer>();
    ASSERT_NE(line, nullptr);
    // Two points for each of the four corners, the shared top first: top, corner 0, top, corner 1
    // and so on, which puts corner 3 at index 7.
    ASSERT_EQ(line->positions.size(), 8u);
    EXPECT_FLOAT_EQ(line->startWidth, 0.015f);
    EXPECT_FLOAT_EQ(line->endWidth, 0.015f);
    EXPECT_EQ(line->material, mat);
    hy::Transform* corners[4] = {a.props->pointCargo1, a.props->pointCargo2, a.props->pointCargo3,
                                 a.props->pointCargo4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(line->positions[2 * i], top->transform().position());
        EXPECT_EQ(line->positions[2 * i + 1], corners[i]->position());
    }
    // Both ends move, and the same `line` is read after the next frame, so the renderer has to be
    // updated in place and not replaced.
    hook->transform().setPosition({2, 3, 4});
    a.obj->transform().setPosition({2, 1, 4});
    rt.frame(0.1);
    EXPECT_EQ(line->positions[0], top->transform().position());
    EXPECT_EQ(line->positions[7], corners[3]->position());
    // The cut removes the renderer at once, without a frame, so `line` must not be used from here
    // on.
    a.props->kes();
    EXPECT_EQ(a.slings->get<hy::PolylineRenderer>(), nullptr);
    EXPECT_FALSE(tied(a));
    rt.frame(0.1);
    // A new renderer at the next tie.
    a.props->bagla();
    rt.frame(0.1);
    auto* again = a.slings->get<hy::PolylineRenderer>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->positions.size(), 8u);
}

// The buttons test neither reach nor state; a cut of a free cargo changes nothing, and a
// second tie does not stack a second joint that the cut would leave behind, nor clunk again.
TEST_F(PropsTest, ButtonsIgnoreReachAndState) {
    a.props->kes();
    EXPECT_TRUE(a.props->cargoCapture_Bool);
    EXPECT_FALSE(tied(a));
    // Only this test gives the hook an audio source. The others tie without one, so a tie must
    // also work on a silent hook.
    auto& clunk = hook->add<hy::AudioSource>();
    a.props->bagla();
    a.props->bagla();
    // Counts the joints, since tied() would look the same with one or two.
    EXPECT_EQ(a.obj->getAll<hy::FixedJoint>().size(), 1u);
    // The tie clunks on the hook once; the second tie that changes nothing is silent.
    EXPECT_EQ(clunk.oneShotCount(), 1);
    EXPECT_EQ(clunk.lastOneShot().name, "hook_clunk");
    EXPECT_FALSE(a.props->cargoCapture_Bool);
    a.props->kes();
    EXPECT_FALSE(tied(a));
    EXPECT_TRUE(a.props->cargoCapture_Bool);
}

} // namespace
