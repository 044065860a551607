// Kinematic parts moved by scripts (forks, crane sections) carry and push what they meet,
// whatever its mass: the world moves them with the velocity of the move.

#include "PhysicsFixture.h"

using namespace physics_test;

namespace {

// Moves its object's local position toward `to` at `speed` m/s every frame, as the
// forklift's mast and the crane's sections do.
struct Mover : Behaviour {
    Vec3 to;
    float speed = 0;
    void onFrame() override {
        Vec3 p = transform().localPosition();
        Vec3 d = to - p;
        float step = speed * time().delta();
        transform().setLocalPosition(d.length() <= step ? to : p + d.normalized() * step);
    }
};

struct KinematicTest : PhysicsTest {
    static constexpr double kFrame = 1.0 / 60;
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.frame(kFrame);
    }
    // A Euro pallet on the ground: a deck on three runners, fork openings 0.1 m high.
    SceneObject& pallet(float mass) {
        auto& p = scene.createObject("Pallet");
        p.transform().setPosition({0, 0, 0});
        p.add<RigidBody>().mass = mass;
        auto& deck = p.add<BoxCollider>();
        deck.center = {0, 0.122f, 0};
        deck.size = {1.2f, 0.044f, 0.8f};
        for (float x : {-0.55f, 0.0f, 0.55f}) {
            auto& r = p.add<BoxCollider>();
            r.center = {x, 0.05f, 0};
            r.size = {0.1f, 0.1f, 0.8f};
        }
        return p;
    }
    // Two kinematic blades in the pallet's openings.
    SceneObject& fork() {
        auto& f = scene.createObject("Fork");
        f.transform().setPosition({0, 0.045f, 0});
        f.add<RigidBody>().setKinematic(true);
        for (float x : {-0.28f, 0.28f}) {
            auto& b = f.add<BoxCollider>();
            b.center = {x, 0, 0};
            b.size = {0.12f, 0.04f, 1.07f};
        }
        return f;
    }
};

} // namespace

TEST_F(KinematicTest, ForksLiftPalletsOfAnyRatedMassAtTheLiftSpeed) {
    ground();
    for (float mass : {40.0f, 1000.0f, 2500.0f}) {
        SCOPED_TRACE(mass);
        auto& p = pallet(mass);
        auto& f = fork();
        frames(60);
        float y0 = p.transform().position().y;
        auto& m = f.add<Mover>();
        m.to = {0, 1.2f, 0};
        m.speed = 0.55f;
        float slowest = 1e9f;
        for (int i = 0; i < 60; ++i) {
            frames(1);
            if (i > 2) slowest = std::min(slowest, f.get<RigidBody>()->velocity().y);
        }
        // The fork reports that it moves, and the pallet keeps pace with it.
        EXPECT_GT(slowest, 0.3f);
        EXPECT_NEAR(f.transform().position().y, 0.045f + 0.55f, 0.01f);
        EXPECT_NEAR(p.transform().position().y - y0, 0.55f - 0.045f, 0.05f);
        frames(120);
        ASSERT_NEAR(f.transform().position().y, 1.2f, 1e-4f);
        // On the blades: the deck's underside on their tops.
        float deckBottom = p.transform().position().y + 0.1f;
        float bladeTop = f.transform().position().y + 0.02f;
        EXPECT_NEAR(deckBottom, bladeTop, 0.02f);
        EXPECT_GT(p.transform().position().y - y0, 1.0f);
        EXPECT_LT(angleBetween(p.transform().rotation(), Quat::identity()), 2.0f);
        destroy(p);
        destroy(f);
        frames(1);
    }
}

TEST_F(KinematicTest, ASectionPushesACrateItMeetsAndDoesNotPassThrough) {
    auto& g = ground();
    g.get<GroundCollider>()->friction = 0.6f;
    for (float mass : {100.0f, 2000.0f}) {
        SCOPED_TRACE(mass);
        auto& crate = box("Crate", {1.5f, 0.5f, 0}, {1, 1, 1}, mass);
        auto& section = box("Section", {0, 0.6f, 0}, {1, 0.8f, 1}, 1);
        section.get<RigidBody>()->setKinematic(true);
        frames(30);
        auto& m = section.add<Mover>();
        m.to = {3, 0.6f, 0};
        m.speed = 0.5f;
        frames(60 * 7);
        // The section went its whole way, and the crate stayed in front of it.
        EXPECT_NEAR(section.transform().position().x, 3, 1e-4f);
        EXPECT_GT(crate.transform().position().x - section.transform().position().x, 0.95f);
        destroy(crate);
        destroy(section);
        frames(1);
    }
}

// A machine's own moving part swung through the machine's body leaves it where it stands
// (it hangs on that body: its linkage, not its steel, is what meets the frame), yet still
// shoves a loose body of the same mass that is not its machine.
TEST_F(KinematicTest, APartPassesThroughTheBodyItIsMountedOnButPushesOthers) {
    ground();
    for (bool mounted : {true, false}) {
        SCOPED_TRACE(mounted);
        auto& machine = box("Machine", {0, 0.5f, 0}, {2, 1, 2}, 2000);
        auto& part = box("Part", {-2, 0.5f, 0}, {0.6f, 0.6f, 0.6f}, 1, mounted ? &machine : nullptr);
        part.get<RigidBody>()->setKinematic(true);
        frames(30);
        Vec3 start = machine.transform().position();
        auto& m = part.add<Mover>();
        m.to = mounted ? Vec3{2, 0, 0} : Vec3{2, 0.5f, 0};
        m.speed = 1;
        frames(60 * 4);
        float moved = (machine.transform().position() - start).length();
        if (mounted)
            EXPECT_LT(moved, 0.01f);
        else
            EXPECT_GT(moved, 0.5f);
        destroy(part);
        destroy(machine);
        frames(1);
    }
}

// A collider moved within its body (a stabiliser leg set down) is met by the ground even
// when the body had fallen asleep at rest: the feet lift the body rather than sink in.
TEST_F(KinematicTest, FeetLoweredUnderARestingBodyLiftIt) {
    ground();
    auto& machine = box("Machine", {0, 1.0f, 0}, {2, 0.4f, 4}, 8000);
    std::vector<SceneObject*> feet;
    for (float z : {-1.6f, 1.6f})
        for (float x : {-0.8f, 0.8f}) {
            auto& f = scene.createObject("Foot", &machine);
            f.transform().setLocalPosition({x, -0.6f, z});
            f.add<BoxCollider>().size = {0.4f, 0.4f, 0.4f};
            feet.push_back(&f);
        }
    frames(180); // long enough to fall asleep
    float rest = machine.transform().position().y;
    for (SceneObject* f : {feet[0], feet[1]}) { // the two at the back
        auto& m = f->add<Mover>();
        m.to = f->transform().localPosition() + Vec3{0, -0.2f, 0};
        m.speed = 0.3f;
    }
    frames(120);
    for (SceneObject* f : feet)
        EXPECT_NEAR(f->transform().position().y, 0.2f, 0.02f); // each foot on the ground
    EXPECT_NEAR(machine.transform().position().y - rest, 0.1f, 0.02f);
}
