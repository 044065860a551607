// Trigger volumes, collision starts and ray casts.

#include "PhysicsFixture.h"

using namespace physics_test;

namespace {

struct Listener : Behaviour {
    std::vector<std::string>* log = nullptr;
    std::string who;
    void note(const std::string& s) {
        if (log) log->push_back(who + ":" + s);
    }
    void onVolumeEnter(Collider& o) override { note("enter " + o.object().name()); }
    void onVolumeStay(Collider& o) override { note("stay " + o.object().name()); }
    void onVolumeLeave(Collider& o) override { note("leave " + o.object().name()); }
    void onContactStart(SceneObject& o) override { note("contact " + o.name()); }
};

int count(const std::vector<std::string>& v, const std::string& s) {
    return int(std::count(v.begin(), v.end(), s));
}

struct EventTest : PhysicsTest {
    std::vector<std::string> log;
    Listener& listen(SceneObject& o) {
        auto& l = o.add<Listener>();
        l.log = &log;
        l.who = o.name();
        return l;
    }
    SceneObject& zone(Vec3 at, Vec3 size) {
        auto& z = scene.createObject("Zone");
        z.transform().setPosition(at);
        auto& c = z.add<BoxCollider>();
        c.size = size;
        c.isTrigger = true;
        return z;
    }
};

} // namespace

TEST_F(EventTest, KinematicBodyMovedThroughAVolumeEntersStaysOncePerStepAndLeaves) {
    zone({0, 0, 0}, {2, 2, 2});
    auto& mover = box("Mover", {-5, 0, 0}, {0.5f, 0.5f, 0.5f});
    mover.get<RigidBody>()->setKinematic(true);
    listen(*scene.find("Zone"));
    listen(mover);
    std::vector<int> stepsInside;
    for (int i = 0; i < 100; ++i) {
        mover.transform().setPosition({-5 + i * 0.1f, 0, 0});
        size_t before = log.size();
        steps(1);
        if (log.size() > before) stepsInside.push_back(i);
    }
    ASSERT_FALSE(log.empty());
    // Both sides hear every call; the order is enter, stays, leave.
    EXPECT_EQ(log.front(), "Zone:enter Mover");
    EXPECT_EQ(log[1], "Mover:enter Zone");
    EXPECT_EQ(log[log.size() - 2], "Zone:leave Mover");
    EXPECT_EQ(log.back(), "Mover:leave Zone");
    EXPECT_EQ(count(log, "Zone:enter Mover"), 1);
    EXPECT_EQ(count(log, "Zone:leave Mover"), 1);
    // Overlapping from x = -1.25 to 1.25: 25 steps with one call each (enter, 23 stays, ...).
    int stays = count(log, "Zone:stay Mover");
    EXPECT_NEAR(stays, 24, 2);
    EXPECT_EQ(int(stepsInside.size()), stays + 2);
    EXPECT_EQ(count(log, "Mover:stay Zone"), stays);
}

TEST_F(EventTest, LeaveIsReportedWhenTheOtherIsDeactivatedOrDestroyed) {
    ground(-10);
    zone({0, 0, 0}, {4, 4, 4});
    listen(*scene.find("Zone"));
    auto& a = box("A", {0, 0, 0});
    auto& b = box("B", {1, 0, 0});
    for (auto* o : {&a, &b})
        o->get<RigidBody>()->setKinematic(true);
    steps(2);
    EXPECT_EQ(count(log, "Zone:enter A"), 1);
    EXPECT_EQ(count(log, "Zone:enter B"), 1);
    a.setActive(false);
    steps(1);
    EXPECT_EQ(count(log, "Zone:leave A"), 1);
    EXPECT_EQ(count(log, "Zone:stay A"), 1);
    // Destroyed in a frame with no physics step: the leave still arrives that frame.
    destroy(b);
    rt.frame(0.001);
    EXPECT_EQ(count(log, "Zone:leave B"), 1);
    steps(3);
    EXPECT_EQ(count(log, "Zone:leave B"), 1);
    a.setActive(true);
    steps(1);
    EXPECT_EQ(count(log, "Zone:enter A"), 2);
}

TEST_F(EventTest, DestroyedObjectGetsNothingMoreAndTriggersDoNotPush) {
    zone({0, 0, 0}, {4, 4, 4});
    auto& z = *scene.find("Zone");
    listen(z);
    auto& a = box("A", {0, 3, 0});
    listen(a);
    steps(60); // falls through the volume: triggers give no contact response
    EXPECT_LT(a.transform().position().y, -1.0f);
    EXPECT_EQ(count(log, "A:enter Zone"), 1);
    size_t n = log.size();
    a.transform().setPosition({0, 0, 0});
    a.get<RigidBody>()->setKinematic(true);
    destroy(z);
    steps(3);
    for (size_t i = n; i < log.size(); ++i)
        EXPECT_EQ(log[i].rfind("Zone:", 0), std::string::npos) << log[i];
}

TEST_F(EventTest, CollisionStartsOncePerContactAndReportsTheBodyOfACompound) {
    ground();
    auto& body = box("Crate", {0, 3, 0}, {1, 1, 1});
    box("Handle", {0, 3.7f, 0}, {0.2f, 0.4f, 0.2f}, 0, &body); // a child part of the crate
    auto& handleListener = listen(*body.find("Handle"));
    listen(body);
    listen(*scene.find("Ground"));
    steps(100);
    EXPECT_EQ(count(log, "Crate:contact Ground"), 1);
    EXPECT_EQ(count(log, "Ground:contact Crate"), 1);
    (void)handleListener;
    EXPECT_EQ(count(log, "Handle:contact Ground"), 0);
    // Lifted and dropped again: a second start.
    body.transform().setPosition({0, 2, 0});
    steps(100);
    EXPECT_EQ(count(log, "Crate:contact Ground"), 2);
}

// A body of several parts touching something with more than one of them (each part pair
// its own manifold in Bullet) is still one contact: one start for each side, none while it
// rests, sleeps and is woken, a new one only after it has left.
TEST_F(EventTest, ACompoundTouchingWithSeveralPartsStartsOneContact) {
    ground();
    auto runners = [&](const std::string& name, Vec3 at, float mass) -> SceneObject& {
        auto& p = box(name, at, {1.2f, 0.1f, 0.8f}, mass);
        for (float x : {-0.55f, 0.55f})
            box("Runner" + std::to_string(x > 0), at + Vec3{x, -0.1f, 0}, {0.1f, 0.1f, 0.8f}, 0, &p);
        return p;
    };
    auto& lower = runners("Lower", {0, 0.16f, 0}, 50);
    auto& upper = runners("Upper", {0, 0.6f, 0}, 20);
    for (SceneObject* o : {&lower, &upper, scene.find("Ground")})
        listen(*o);
    steps(200); // settled, then asleep
    for (const char* pair :
         {"Lower:contact Ground", "Ground:contact Lower", "Upper:contact Lower", "Lower:contact Upper"})
        EXPECT_EQ(count(log, pair), 1) << pair;
    EXPECT_EQ(log.size(), 4u);
    // Woken by a nudge while still touching: nothing new.
    lower.get<RigidBody>()->addForce({0, 0, 5}, ForceMode::Impulse);
    steps(20);
    EXPECT_EQ(log.size(), 4u);
    // Lifted off and set down again: one new start with the ground.
    upper.transform().setPosition({3, 1, 0});
    steps(100);
    EXPECT_EQ(count(log, "Upper:contact Ground"), 1);
    EXPECT_EQ(count(log, "Upper:contact Lower"), 1);
}

TEST_F(EventTest, RaycastFindsTheClosestColliderAndSkipsTriggersUnlessAsked) {
    ground();
    auto& b = box("Box", {0, 1, 0}, {2, 2, 2}, 0);
    zone({0, 5, 0}, {2, 2, 2});
    auto hit = raycast({0, 10, 0}, {0, -2, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, b.get<Collider>());
    expectNear(hit->point, {0, 2, 0}, 1e-3f);
    expectNear(hit->normal, {0, 1, 0}, 1e-3f);
    EXPECT_NEAR(hit->distance, 8, 1e-3f);
    auto withTriggers = raycast({0, 10, 0}, {0, -1, 0}, 100, true);
    ASSERT_TRUE(withTriggers);
    EXPECT_EQ(&withTriggers->collider->object(), scene.find("Zone"));
    EXPECT_FALSE(raycast({0, 10, 0}, {0, -1, 0}, 7.5f)); // too short
    EXPECT_FALSE(raycast({0, 10, 0}, {0, 0, 0}));        // no direction
    EXPECT_FALSE(raycast({0, 10, 0}, {0, 1, 0}));        // nothing above
    auto side = raycast({10, 1, 0}, {-1, 0, 0});
    ASSERT_TRUE(side);
    expectNear(side->normal, {1, 0, 0}, 1e-3f);
}

TEST_F(EventTest, HeightFieldGroundCarriesBodiesAtItsHeight) {
    auto& g = scene.createObject("Hills");
    auto& h = g.add<GroundCollider>();
    h.cells = 3;
    h.size = {20, 20};
    h.heights = {0, 0, 0, 0, 4, 0, 0, 0, 0}; // a peak of 4 m in the middle
    auto top = raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->point.y, 4, 1e-3f);
    auto halfway = raycast({5, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(halfway);
    EXPECT_NEAR(halfway->point.y, 2, 1e-3f);
    // A bad field is reported and falls back to a plane.
    auto& bad = scene.createObject("Bad");
    bad.transform().setPosition({100, -1, 0});
    auto& b = bad.add<GroundCollider>();
    b.cells = 4;
    b.heights = {1, 2};
    steps(1);
    ASSERT_FALSE(log::lines().empty());
    EXPECT_NE(log::lines().back().text.find("Bad"), std::string::npos);
}
