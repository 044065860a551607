// One physics step of the yard: a six-wheeled truck, a four-wheeled trailer on its joint, an
// eight-wheeled crane carrier and a hook on its rope, through our layer and on bare Bullet.
//
// The bare runs build the same bodies, shapes and joints straight on Bullet: one with the
// same wheel model that our layer uses (so the difference is the layer itself), one with
// Bullet's own ray-cast vehicle for scale.

#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>

using namespace hy;

namespace {

// 20 ms, or 50 steps a second, in all three benchmarks.
constexpr float kStep = 0.02f;

// Shared by the layer and the bare builds, so they cannot drift apart. The size is the full extent
// of the hull, and torque is per driven wheel.
struct VehicleLayout {
    const char* name;
    float mass;
    Vec3 at;
    Vec3 size;
    int axles;
    float torque;
};
const VehicleLayout kTruck{"Truck", 8000, {0, 1.3f, 0}, {2.4f, 1, 7}, 3, 600};
const VehicleLayout kTrailer{"Trailer", 4000, {0, 1.3f, -8.2f}, {2.4f, 1, 8}, 2, 0};
const VehicleLayout kCrane{"Crane", 12000, {8, 1.3f, 0}, {2.6f, 1.2f, 10}, 4, 0};
constexpr float kRadius = 0.5f, kTravel = 0.3f, kSpring = 160000, kDamper = 15000;

// Wheel mount relative to the object's origin, with side -1 or 1 and axle 0 in front. Axles are
// spread evenly, the end ones 0.6 inside the hull: for the truck len is 5.8, so z is 2.9, 0 and
// -2.9, and x is 1 either way. A layout needs at least two axles, because axles - 1 is the
// divisor.
Vec3 wheelAt(const VehicleLayout& v, int axle, int side) {
    float len = v.size.z - 1.2f;
    return {(v.size.x / 2 - 0.2f) * float(side), -0.4f, len / 2 - len * float(axle) / float(v.axles - 1)};
}

// ---- our layer ----

struct Yard {
    Runtime rt;
    std::vector<PhysicsWheel*> driven;
    SceneObject* boom = nullptr;
    Yard() {
        Scene& s = rt.scene();
        s.createObject("Ground").add<GroundCollider>();
        RigidBody* bodies[3];
        const VehicleLayout* layouts[3] = {&kTruck, &kTrailer, &kCrane};
        for (int k = 0; k < 3; ++k) {
            const VehicleLayout& v = *layouts[k];
            auto& o = s.createObject(v.name);
            o.transform().setPosition(v.at);
            o.add<BoxCollider>().size = v.size;
            // The cab is a child with no body of its own; Bare builds the same box as the second
            // child of its compound shape.
            auto& cab = s.createObject("Cab", &o);
            cab.transform().setLocalPosition({0, 1, v.size.z / 2 - 1});
            cab.add<BoxCollider>().size = {v.size.x, 1.2f, 1.6f};
            auto& rb = o.add<RigidBody>();
            rb.mass = v.mass;
            rb.drag = 0.3f;
            // Bare repeats this 0.3 drop by shifting its shapes, wheel mounts and boom, so a
            // change here must be made there too.
            rb.setCenterOfMass({0, -0.3f, 0});
            bodies[k] = &rb;
            for (int a = 0; a < v.axles; ++a)
                for (int side = -1; side <= 1; side += 2) {
                    auto& wo = s.createObject("Wheel", &o);
                    wo.transform().setLocalPosition(wheelAt(v, a, side));
                    auto& w = wo.add<PhysicsWheel>();
                    w.radius = kRadius;
                    w.suspensionDistance = kTravel;
                    w.spring = kSpring;
                    w.damper = kDamper;
                    // The front axle is not driven. Of the three layouts only the truck has
                    // torque, so four wheels pull.
                    w.motorTorque = a > 0 ? v.torque : 0;
                    // Only the truck's front axle steers, which gives its tyres sideways work as
                    // well.
                    w.steerAngle = a == 0 && k == 0 ? 5 : 0;
                }
        }
        auto& hitch = s.find("Trailer")->add<ConfigurableJoint>();
        hitch.xMotion = hitch.yMotion = hitch.zMotion = JointMotion::Locked;
        // In the trailer's own frame; in the world this is z -8.2 + 4.1 = -4.1, inside the gap
        // behind the truck.
        hitch.anchor = {0, 0, 4.1f};
        hitch.connectedBody = bodies[0];
        boom = &s.createObject("BoomHead", s.find("Crane"));
        boom->transform().setLocalPosition({0, 8, 3});
        boom->add<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        // Kinematic, so the hook's pull cannot move the boom head; it is placed by its parent, the
        // crane.
        boom->add<RigidBody>().setKinematic(true);
        auto& hook = s.createObject("Hook");
        hook.transform().setPosition(kCrane.at + Vec3{0, 5.38f, 3});
        hook.add<BoxCollider>().size = {0.4f, 0.6f, 0.4f};
        auto& hb = hook.add<RigidBody>();
        hb.mass = 200;
        hb.drag = 2;
        auto& rope = hook.add<ConfigurableJoint>();
        rope.xMotion = rope.zMotion = JointMotion::Locked;
        rope.yMotion = JointMotion::Limited;
        rope.angularYMotion = JointMotion::Locked;
        // Puts the rope's joint above the hook, at height 1.3 + 5.38 + 0.62 = 7.3, while the boom
        // head is at 9.3.
        rope.anchor = {0, 0.62f, 0};
        rope.connectedBody = boom->get<RigidBody>();
        rope.linearLimit.limit = 3;
        // One whole frame runs before step starts to drive the physics system by itself.
        rt.frame(kStep);
    }
    // Calls the physics system directly, so the rest of a frame stays out of the timing.
    void step() { rt.scene().system(kPhysicsSlot)->physicsStep(kStep); }
};

void BM_PhysicsStep_Layer(benchmark::State& state) {
    Yard yard;
    // 100 steps are 2 seconds of simulated time, in which the vehicles can settle on their springs
    // before timing begins.
    for (int i = 0; i < 100; ++i)
        yard.step();
    for (auto _ : state)
        yard.step();
    state.SetLabel("3 vehicles, 18 wheels, 2 joints");
}
BENCHMARK(BM_PhysicsStep_Layer)->Unit(benchmark::kMicrosecond);

// ---- bare Bullet ----

struct Bare {
    // The world takes pointers to these four, so they are declared, and therefore constructed,
    // ahead of it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape plane{btVector3(0, 1, 0), 0};
    btCollisionObject ground;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    // Bullet keeps raw pointers, and these vectors own the objects. The order of bodies matters:
    // truck, trailer, crane, boom head, hook; moveBoom and the wheel loops index into it.
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    btRigidBody* boom = nullptr;

    // ownGravity is for the run whose wheel model is handed gravity itself: the three vehicles
    // then ignore the world's gravity, which would otherwise count twice. The hook keeps the
    // world's gravity either way.
    explicit Bare(bool ownGravity) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        ground.setCollisionShape(&plane);
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // Bullet multiplies the frictions of the two surfaces, so the square root on both ground
        // and vehicle gives 0.6 between them.
        ground.setFriction(std::sqrt(0.6f));
        world.addCollisionObject(&ground, kGroupStatic, collisionMask(kGroupStatic));
        for (const VehicleLayout* v : {&kTruck, &kTrailer, &kCrane}) {
            auto* c = new btCompoundShape();
            shapes.emplace_back(c);
            auto* hull = new btBoxShape(toBt(v->size * 0.5f));
            // Bullet boxes take half extents: the layer's cab, 1.2 high and 1.6 long, becomes 0.6
            // and 0.8.
            auto* cab = new btBoxShape(btVector3(v->size.x / 2, 0.6f, 0.8f));
            shapes.emplace_back(hull);
            shapes.emplace_back(cab);
            // A Bullet body's origin is its centre of mass. The shapes therefore move up by 0.3
            // and the body down by 0.3: the truck's body is at height 1.0 and its hull still
            // centred at 1.3.
            btVector3 com(0, -0.3f, 0);
            c->addChildShape(btTransform(btQuaternion::getIdentity(), -com), hull);
            c->addChildShape(
                btTransform(btQuaternion::getIdentity(), btVector3(0, 1, v->size.z / 2 - 1) - com), cab);
            btVector3 inertia;
            c->calculateLocalInertia(v->mass, inertia);
            auto* b = new btRigidBody(v->mass, nullptr, c, inertia);
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(v->at) + com));
            // Bullet's damping is the share of speed lost in one second, so a drag of 0.3 becomes
            // 1 - exp(-0.3), about 0.26.
            b->setDamping(1 - std::exp(-0.3f), 1 - std::exp(-0.05f));
            b->setFriction(std::sqrt(0.6f));
            // A body that fell asleep would drop out of the step and make later iterations cheaper
            // than earlier ones.
            b->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(b, kGroupBody, collisionMask(kGroupBody));
            if (ownGravity) {
                // addRigidBody has just given the body the world's gravity, so it is cleared here,
                // after the add; the flag keeps the world from setting it again.
                b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                b->setGravity(btVector3(0, 0, 0));
            }
            bodies.emplace_back(b);
        }
        // Hitch, world frames as our layer builds them.
        btRigidBody& truck = *bodies[0];
        btRigidBody& trailer = *bodies[1];
        // One world point, turned into each body's own frame below, so the joint starts with no
        // error to correct.
        btTransform at(btQuaternion::getIdentity(), toBt(kTrailer.at + Vec3{0, 0, 4.1f}));
        auto* hitch =
            new btGeneric6DofSpring2Constraint(truck, trailer, truck.getWorldTransform().inverse() * at,
                                               trailer.getWorldTransform().inverse() * at);
        for (int a = 0; a < 6; ++a)
            hitch->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, a);
        // Axes 0 to 2 are linear, and equal limits lock them.
        for (int a = 0; a < 3; ++a)
            hitch->setLimit(a, 0, 0);
        // Axes 3 to 5 are angular; a lower limit above the upper one leaves an axis free, so the
        // trailer can turn about the hitch.
        for (int a = 3; a < 6; ++a)
            hitch->setLimit(a, 1, -1);
        // The true turns off collisions between the two joined bodies.
        world.addConstraint(hitch, true);
        joints.emplace_back(hitch);
        // Boom head (kinematic, follows the carrier) and the hook on its rope.
        auto* head = new btBoxShape(btVector3(0.25f, 0.25f, 0.25f));
        shapes.emplace_back(head);
        boom = new btRigidBody(0, nullptr, head);
        // Kinematic with zero mass: it moves only where moveBoom puts it, and the rope's pull has
        // no effect on it.
        boom->setCollisionFlags(boom->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        boom->setActivationState(DISABLE_DEACTIVATION);
        boom->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(kCrane.at + Vec3{0, 8, 3})));
        world.addRigidBody(boom, kGroupKinematic, collisionMask(kGroupKinematic));
        bodies.emplace_back(boom);
        auto* hookShape = new btBoxShape(btVector3(0.2f, 0.3f, 0.2f));
        shapes.emplace_back(hookShape);
        btVector3 hi;
        hookShape->calculateLocalInertia(200, hi);
        auto* hook = new btRigidBody(200, nullptr, hookShape, hi);
        hook->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), toBt(kCrane.at + Vec3{0, 5.38f, 3})));
        hook->setDamping(1 - std::exp(-2.0f), 1 - std::exp(-0.05f));
        hook->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(hook, kGroupBody, collisionMask(kGroupBody));
        bodies.emplace_back(hook);
        // The hook's anchor in the world, used for both frames, so the rope's offset is zero at
        // the start and its limits count from there and not from the boom head.
        btTransform ha(btQuaternion::getIdentity(),
                       hook->getWorldTransform().getOrigin() + btVector3(0, 0.62f, 0));
        auto* rope = new btGeneric6DofSpring2Constraint(
            *boom, *hook, boom->getWorldTransform().inverse() * ha, hook->getWorldTransform().inverse() * ha);
        for (int a = 0; a < 6; ++a)
            rope->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, a);
        rope->setLimit(0, 0, 0);
        // With the boom head at its starting height, the anchor can go 3 either way from 7.3, so
        // down to 4.3.
        rope->setLimit(1, -3, 3);
        rope->setLimit(2, 0, 0);
        rope->setLimit(3, 1, -1);
        // Axes 3 and 5 are free, so the hook can swing; axis 4, the turn about the vertical, is
        // locked.
        rope->setLimit(4, 0, 0);
        rope->setLimit(5, 1, -1);
        world.addConstraint(rope, true);
        joints.emplace_back(rope);
    }
    // The boom head rides on the carrier.
    void moveBoom() {
        // 8.3 and not 8, because the carrier's Bullet transform sits at its centre of mass, 0.3
        // below the object's origin.
        btTransform t =
            bodies[2]->getWorldTransform() * btTransform(btQuaternion::getIdentity(), btVector3(0, 8.3f, 3));
        boom->setWorldTransform(t);
    }
};

// Bare Bullet with our wheel model.
struct BareOwnWheels : Bare {
    // One entry per vehicle, with wheels in axle order and side -1 before 1. ptrs points into
    // states, so states must not grow once ptrs is filled.
    std::vector<WheelParams> params[3];
    std::vector<WheelState> states[3];
    std::vector<WheelState*> ptrs[3];
    BareOwnWheels() : Bare(true) {
        const VehicleLayout* layouts[3] = {&kTruck, &kTrailer, &kCrane};
        for (int k = 0; k < 3; ++k) {
            const VehicleLayout& v = *layouts[k];
            for (int a = 0; a < v.axles; ++a)
                for (int side = -1; side <= 1; side += 2) {
                    WheelParams p;
                    p.radius = kRadius;
                    p.travel = kTravel;
                    p.spring = kSpring;
                    p.damper = kDamper;
                    p.motorTorque = a > 0 ? v.torque : 0;
                    p.steerDegrees = a == 0 && k == 0 ? 5 : 0;
                    params[k].push_back(p);
                    states[k].emplace_back();
                }
            // Done only after the vehicle's last emplace_back, which could have moved the earlier
            // states.
            for (auto& s : states[k])
                ptrs[k].push_back(&s);
        }
    }
    void step() {
        // The boom head and the wheels are brought up to date first, so that the world step at the
        // end works from this step's values.
        moveBoom();
        const VehicleLayout* layouts[3] = {&kTruck, &kTrailer, &kCrane};
        for (int k = 0; k < 3; ++k) {
            btRigidBody& b = *bodies[size_t(k)];
            const btTransform& t = b.getWorldTransform();
            // Undoes the centre of mass shift, because wheelAt measures from the object's origin.
            btTransform obj = t * btTransform(btQuaternion::getIdentity(), btVector3(0, 0.3f, 0));
            size_t i = 0;
            for (int a = 0; a < layouts[k]->axles; ++a)
                for (int side = -1; side <= 1; side += 2, ++i) {
                    // Mounts and directions are in world space, so they are worked out again each
                    // step from where the body is now. The loops must run in the constructor's
                    // order for i to find the right wheel.
                    params[k][i].mount = obj * toBt(wheelAt(*layouts[k], a, side));
                    params[k][i].up = t.getBasis() * btVector3(0, 1, 0);
                    params[k][i].forward = t.getBasis() * btVector3(0, 0, 1);
                }
            // Gravity is passed in because these bodies were built with none of their own.
            stepWheels(world, b, btVector3(0, -9.81f, 0), true, params[k].data(), ptrs[k].data(),
                       int(params[k].size()), kStep);
        }
        // With 0 substeps Bullet takes exactly one step of the given length, with no stored
        // remainder and no interpolation.
        world.stepSimulation(kStep, 0, kStep);
    }
};

void BM_PhysicsStep_BareBullet_SameWheels(benchmark::State& state) {
    BareOwnWheels bare;
    for (int i = 0; i < 100; ++i)
        bare.step();
    for (auto _ : state)
        bare.step();
}
BENCHMARK(BM_PhysicsStep_BareBullet_SameWheels)->Unit(benchmark::kMicrosecond);

// Bare Bullet with its ray-cast vehicle.
struct BareRaycastVehicles : Bare {
    btDefaultVehicleRaycaster raycaster{&world};
    btRaycastVehicle::btVehicleTuning tuning;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    BareRaycastVehicles() : Bare(false) {
        const VehicleLayout* layouts[3] = {&kTruck, &kTrailer, &kCrane};
        for (int k = 0; k < 3; ++k) {
            const VehicleLayout& v = *layouts[k];
            auto car = std::make_unique<btRaycastVehicle>(tuning, bodies[size_t(k)].get(), &raycaster);
            // Indices of the right, up and forward axes: x, y and z.
            car->setCoordinateSystem(0, 1, 2);
            for (int a = 0; a < v.axles; ++a)
                for (int side = -1; side <= 1; side += 2) {
                    // Bullet measures from the centre of mass, so the mount height of -0.4 becomes
                    // -0.1.
                    btVector3 at = toBt(wheelAt(v, a, side)) + btVector3(0, 0.3f, 0);
                    auto& w = car->addWheel(at, btVector3(0, -1, 0), btVector3(-1, 0, 0), kTravel, kRadius,
                                            tuning, a == 0);
                    w.m_suspensionStiffness = kSpring / (v.mass / float(2 * v.axles));
                    w.m_wheelsDampingCompression = w.m_wheelsDampingRelaxation = 2.0f;
                    w.m_maxSuspensionForce = 1e6f;
                    w.m_frictionSlip = 1.0f;
                }
            for (int i = 0; i < car->getNumWheels(); ++i) {
                // Bullet wants a force at the tyre: 600 / 0.5 = 1200 for each driven truck wheel.
                // Wheels 0 and 1 are the front axle, matching a > 0 in the other builds.
                car->applyEngineForce(i >= 2 ? v.torque / kRadius : 0, i);
                // Bullet steers in radians, hence the conversion from 5 degrees.
                car->setSteeringValue(i < 2 && k == 0 ? 5 * kDeg2Rad : 0, i);
            }
            // As an action, the vehicle is updated inside stepSimulation, so step has no wheel
            // pass of its own. Moving the unique_ptr afterwards does not change the address the
            // world holds.
            world.addAction(car.get());
            vehicles.push_back(std::move(car));
        }
    }
    void step() {
        moveBoom();
        world.stepSimulation(kStep, 0, kStep);
    }
};

void BM_PhysicsStep_BareBullet_RaycastVehicle(benchmark::State& state) {
    BareRaycastVehicles bare;
    for (int i = 0; i < 100; ++i)
        bare.step();
    for (auto _ : state)
        bare.step();
}
BENCHMARK(BM_PhysicsStep_BareBullet_RaycastVehicle)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
