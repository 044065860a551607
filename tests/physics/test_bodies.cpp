// Bodies, colliders and the step: falling, resting, kinematic bodies, compounds, drag.

#include "PhysicsFixture.h"

using namespace physics_test;

TEST_F(PhysicsTest, BodyFallsAndRestsOnGroundWithItsPoseWrittenBack) {
    ground();
    auto& b = box("Box", {0, 5, 0});
    steps(150);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(b.get<RigidBody>()->velocity().length(), 0.05f);
}

TEST_F(PhysicsTest, EachShapeRestsAtItsOwnHeight) {
    ground();
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> add;
        float restY;
    };
    std::vector<Case> cases = {
        {"sphere", [](SceneObject& o) { o.add<SphereCollider>().radius = 0.4f; }, 0.4f},
        {"capsule x",
         [](SceneObject& o) {
             auto& c = o.add<CapsuleCollider>();
             c.radius = 0.3f;
             c.direction = Axis::XAxis;
         },
         0.3f},
        {"cylinder z",
         [](SceneObject& o) {
             auto& c = o.add<CylinderCollider>();
             c.radius = 0.25f;
             c.height = 1;
             c.direction = Axis::ZAxis;
         },
         0.25f},
        {"scaled box",
         [](SceneObject& o) {
             o.transform().setLocalScale({1, 3, 1});
             o.add<BoxCollider>();
         },
         1.5f},
    };
    std::vector<SceneObject*> objs;
    float x = 0;
    for (auto& c : cases) {
        auto& o = scene.createObject(c.name);
        o.transform().setPosition({x += 4, 3, 0});
        c.add(o);
        o.add<RigidBody>().angularDrag = 5;
        objs.push_back(&o);
    }
    steps(200);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_NEAR(objs[i]->transform().position().y, cases[i].restY, 0.04f) << cases[i].name;
}

TEST_F(PhysicsTest, ChildCollidersMakeOneCompoundBody) {
    ground();
    // A wide body: a root box with two feet as children. It must rest on the feet.
    auto& root = box("Table", {0, 3, 0}, {4, 0.2f, 1}, 10);
    box("LegL", {-1.8f, 2.5f, 0}, {0.2f, 1, 1}, 0, &root);
    box("LegR", {1.8f, 2.5f, 0}, {0.2f, 1, 1}, 0, &root);
    steps(150);
    EXPECT_NEAR(root.transform().position().y, 1.0f, 0.04f);
    EXPECT_NEAR(root.find("LegL")->transform().position().y, 0.5f, 0.04f);
    EXPECT_EQ(root.find("LegL")->get<Collider>()->attachedBody(), root.get<RigidBody>());
}

// Each collider of a body grips with its own friction: a sled on slippery runners slides
// about as far as one made of runners alone, however grippy its top; a grippy one stops short.
TEST_F(PhysicsTest, EachPartOfABodyGripsWithItsOwnFriction) {
    ground().get<GroundCollider>()->friction = 1;
    struct Case {
        const char* name;
        float top, runners;
    };
    const Case cases[] = {
        {"grippy top", 0.9f, 0.05f}, {"all slippery", 0.05f, 0.05f}, {"all grippy", 0.9f, 0.9f}};
    std::vector<float> slid;
    float x = 0;
    for (const Case& c : cases) {
        auto& sled = box(c.name, {x, 0.3f, 0}, {1, 0.2f, 1}, 50);
        sled.get<Collider>()->friction = c.top;
        box("Runners", {x, 0.1f, 0}, {1, 0.2f, 1}, 0, &sled).get<Collider>()->friction = c.runners;
        steps(50);
        sled.get<RigidBody>()->setVelocity({0, 0, 3});
        steps(150);
        slid.push_back(sled.transform().position().z);
        x += 3;
    }
    // Against the ground's 1, as the root of the product: mu 0.22 slides v^2 / (2 mu g) = 2 m,
    // mu 0.95 about 0.5 m. (The endless plane gives the top a few stray contacts, so the
    // grippy-topped sled stops a little shorter than the all-slippery one.)
    EXPECT_GT(slid[0], 0.75f * slid[1]);
    EXPECT_GT(slid[1], 1.6f);
    EXPECT_LT(slid[2], 0.8f);
    EXPECT_GT(slid[0], 2 * slid[2]);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndSwitchingFreezesIt) {
    auto& k = box("Lift", {0, 1, 0});
    auto& rb = *k.get<RigidBody>();
    rb.setKinematic(true);
    steps(1);
    k.transform().setPosition({0, 1.5f, 0});
    steps(1);
    EXPECT_NEAR(rb.velocity().y, 25.0f, 0.5f); // 0.5 m in one 0.02 s step
    steps(10);
    EXPECT_NEAR(k.transform().position().y, 1.5f, 1e-5f);

    // A falling body switched to kinematic stops where it is.
    auto& f = box("Falling", {5, 10, 0});
    steps(10);
    float y = f.transform().position().y;
    f.get<RigidBody>()->setKinematic(true);
    steps(20);
    EXPECT_FLOAT_EQ(f.transform().position().y, y);
    EXPECT_EQ(f.get<RigidBody>()->velocity(), Vec3{});
    f.get<RigidBody>()->setKinematic(false);
    steps(10);
    EXPECT_LT(f.transform().position().y, y - 0.1f);
}

TEST_F(PhysicsTest, MovingTheTransformOfADynamicBodyTeleportsIt) {
    auto& b = box("Box", {0, 100, 0});
    steps(5);
    b.transform().setPosition({7, 50, 0});
    steps(1);
    EXPECT_NEAR(b.transform().position().x, 7, 1e-4f);
    EXPECT_NEAR(b.transform().position().y, 50, 0.1f);
}

TEST_F(PhysicsTest, DragGravityAndFrozen) {
    auto& a = box("Dragged", {0, 0, 0});
    auto& b = box("Free", {5, 0, 0});
    auto& c = box("Frozen", {10, 0, 0});
    for (auto* o : {&a, &b, &c}) {
        o->get<RigidBody>()->useGravity = false;
        o->get<RigidBody>()->setVelocity({0, 0, 10});
    }
    a.get<RigidBody>()->drag = 2;
    c.get<RigidBody>()->frozen = true;
    steps(50); // one second
    EXPECT_NEAR(b.get<RigidBody>()->velocity().z, 10, 1e-3f);
    EXPECT_NEAR(a.get<RigidBody>()->velocity().z, 10 * std::exp(-2.0f), 0.1f);
    EXPECT_NEAR(c.transform().position().z, 0, 1e-5f);
    c.get<RigidBody>()->frozen = false;
    c.get<RigidBody>()->useGravity = true;
    steps(10);
    EXPECT_LT(c.transform().position().y, -0.1f);
}

TEST_F(PhysicsTest, CentreOfMassMovesWhereTheBodyTurns) {
    // A spinning free body turns about its centre of mass: set at +x, that point stays put.
    auto& b = box("Rod", {0, 0, 0}, {4, 0.2f, 0.2f});
    auto& rb = *b.get<RigidBody>();
    rb.useGravity = false;
    rb.angularDrag = 0;
    rb.setCenterOfMass({1.5f, 0, 0});
    steps(1);
    rb.setAngularVelocity({0, 90, 0});
    steps(50);
    Vec3 com = b.transform().pointToWorld({1.5f, 0, 0});
    expectNear(com, {1.5f, 0, 0}, 0.02f);
    EXPECT_GT(angleBetween(b.transform().rotation(), Quat::identity()), 60.0f);
    EXPECT_NEAR(rb.angularVelocity().y, 90, 1.0f);
}

TEST_F(PhysicsTest, ConstantForceAndForcesPush) {
    auto& b = box("Rocket", {0, 0, 0});
    auto& rb = *b.get<RigidBody>();
    rb.mass = 2;
    rb.useGravity = false;
    auto& cf = b.add<ConstantForce>();
    cf.force = {4, 0, 0}; // 2 m/s² along x
    b.transform().setEuler({0, 90, 0});
    cf.relativeForce = {0, 0, 2}; // local forward is world +x after the turn
    steps(50);
    EXPECT_NEAR(rb.velocity().x, 3.0f, 0.05f);
    destroy(cf);
    steps(10);
    EXPECT_NEAR(rb.velocity().x, 3.0f, 0.05f);
    rb.addForce({0, 2, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb.velocity().y, 2.0f, 1e-4f);
}

TEST_F(PhysicsTest, DeactivatedBodyLeavesTheWorldAndComesBack) {
    ground();
    auto& b = box("Box", {0, 0.5f, 0});
    steps(5);
    b.setActive(false);
    EXPECT_FALSE(raycast({0, 5, 0}, {0, -1, 0}, 10)->collider->object().name() == "Box");
    b.setActive(true);
    auto hit = raycast({0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->object(), &b);
    destroy(b);
    EXPECT_EQ(&raycast({0, 5, 0}, {0, -1, 0}, 10)->collider->object(), scene.find("Ground"));
    steps(2);
}
