// The wheel model the vehicles stand on: a ray-cast suspension under each wheel, tyre forces
// from one grip budget per tyre, and the wheels' spin.

#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace hy {

float storedFriction(const btCollisionObject* o, int, const void*) {
    // Bullet multiplies the two sides' values, so each side stores the root of its own.
    float f = o->getFriction();
    return f * f;
}

namespace {
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self(self) {}
    const btCollisionObject* self;
    int part = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != self && !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

btVector3 groundVelocity(const btCollisionObject* o, const btVector3& p) {
    const btRigidBody* b = btRigidBody::upcast(o);
    return b ? b->getVelocityInLocalPoint(p - b->getCenterOfMassPosition()) : btVector3(0, 0, 0);
}

float clampf(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

constexpr float kAirSpinDecay = 1.0f; // 1/s, a lifted wheel's spin dies away
constexpr int kFrictionIterations = 4;

// Suspension: each wheel's ray to the ground, its contact frame, and (when pushing) the spring
// and damper impulse along the contact normal.
void suspend(btDynamicsWorld& world, btRigidBody& ch, bool push, const WheelParams* P, WheelState* const* S,
             int n, float dt, GroundFriction friction, const void* ctx) {
    const btVector3 com = ch.getCenterOfMassPosition();
    // A ray from the mount along -up, a spring over the travel and a hard stop
    // past it. The spring pushes along the contact normal: pushed along a tilted body's
    // own up axis it would drive the vehicle along the ground.
    for (int i = 0; i < n; ++i) {
        const WheelParams& p = P[i];
        WheelState& s = *S[i];
        s.accSide = s.accBrake = 0;
        s.impulse = 0;
        float rayLen = p.travel + p.radius;
        btVector3 to = p.mount - p.up * rayLen;
        WheelRay ray(p.mount, to, &ch);
        world.rayTest(p.mount, to, ray);
        if (!ray.hasHit()) {
            s.grounded = false;
            s.length = p.travel;
            s.ground = nullptr;
            s.groundPart = -1;
            s.forwardSlip = s.sidewaysSlip = 0;
            continue;
        }
        s.grounded = true;
        s.point = ray.m_hitPointWorld;
        s.normal = ray.m_hitNormalWorld.normalized();
        s.ground = ray.m_collisionObject;
        s.groundPart = ray.part;
        s.groundFriction = clampf(friction(ray.m_collisionObject, ray.part, ctx), 0, 1);
        float dist = ray.m_closestHitFraction * rayLen;
        float comp = rayLen - dist;
        s.length = clampf(dist - p.radius, 0, p.travel);
        s.rel = s.point - com;
        btVector3 f = quatRotate(btQuaternion(p.up, p.steerDegrees * kDeg2Rad), p.forward);
        f -= s.normal * s.normal.dot(f);
        if (f.length2() < 1e-8f) f = p.forward;
        s.fwd = f.normalized();
        s.side = s.normal.cross(s.fwd);
        if (!push) continue;
        btVector3 v = ch.getVelocityInLocalPoint(s.rel) - groundVelocity(s.ground, s.point);
        float closing = -s.normal.dot(v);
        float k = ch.computeImpulseDenominator(s.point, s.normal);
        float meff = 1 / k;
        float j = p.spring * std::min(comp, p.travel) * dt;
        // Damping never more than stops the compression this step (stiff dampers on light
        // bodies would otherwise overshoot).
        float cap = meff * std::fabs(closing);
        j += clampf(p.damper * closing * dt, -cap, cap);
        if (j < 0) j = 0;
        if (comp > p.travel) {
            float vAfter = -closing + j * k;
            float target = std::min((comp - p.travel) * 0.2f / dt, 2.0f);
            if (vAfter < target) j += (target - vAfter) * meff;
        }
        ch.applyImpulse(s.normal * j, s.rel);
        if (btRigidBody* g = const_cast<btRigidBody*>(btRigidBody::upcast(s.ground));
            g && g->getInvMass() > 0)
            g->applyImpulse(-s.normal * j, s.point - g->getCenterOfMassPosition());
        s.impulse = j;
    }
}

// Tyre forces by sequential impulses on the grounded wheels.
void tyreForces(btRigidBody& ch, const WheelParams* P, WheelState* const* S, int n, float dt) {
    // Tyre forces by sequential impulses. Each tyre has one budget, mu times its load
    // (an ellipse of the two stiffnesses), shared by the drive, the brake, the rolling
    // resistance and the sideways grip.
    // The brake works against the motor on the wheel itself before the tyre sees either,
    // so a brake stronger than the motor stops the vehicle.
    constexpr int kMaxWheels = 64;
    float drive[kMaxWheels], holdCap[kMaxWheels];
    int m = std::min(n, kMaxWheels);
    for (int i = 0; i < m; ++i) {
        const WheelParams& p = P[i];
        WheelState& s = *S[i];
        drive[i] = holdCap[i] = 0;
        if (!s.grounded || s.impulse <= 0) continue;
        float motor = p.motorTorque, brakeT = std::fabs(p.brakeTorque);
        float vf = s.fwd.dot(ch.getVelocityInLocalPoint(s.rel) - groundVelocity(s.ground, s.point));
        if (motor != 0 && brakeT > 0 && (vf * motor >= 0 || std::fabs(vf) < 0.1f)) {
            float cancel = std::min(std::fabs(motor), brakeT);
            motor -= std::copysign(cancel, motor);
            brakeT -= cancel;
        }
        // The governor eases the motor off over the last few per cent below its speed.
        if (p.governedSpeed > 0 && motor * vf > 0) {
            float band = std::max(0.05f * p.governedSpeed, 0.2f);
            motor *= clampf((p.governedSpeed - std::fabs(vf)) / band, 0, 1);
        }
        float capX = s.groundFriction * std::max(p.forwardStiffness, 0.0f) * s.impulse;
        drive[i] = clampf(motor / p.radius * dt, -capX, capX);
        holdCap[i] = brakeT / p.radius * dt + std::max(p.rollingResistance, 0.0f) * s.impulse;
        s.accBrake = drive[i];
        ch.applyImpulse(s.fwd * drive[i], s.rel);
    }
    for (int it = 0; it < kFrictionIterations; ++it)
        for (int i = 0; i < m; ++i) {
            const WheelParams& p = P[i];
            WheelState& s = *S[i];
            if (!s.grounded || s.impulse <= 0) continue;
            float capX = s.groundFriction * std::max(p.forwardStiffness, 0.0f) * s.impulse;
            float capY = s.groundFriction * std::max(p.sidewaysStiffness, 0.0f) * s.impulse;
            btVector3 gv = groundVelocity(s.ground, s.point);
            btVector3 v = ch.getVelocityInLocalPoint(s.rel) - gv;
            float y = clampf(s.accSide - s.side.dot(v) / ch.computeImpulseDenominator(s.point, s.side), -capY,
                             capY);
            ch.applyImpulse(s.side * (y - s.accSide), s.rel);
            s.accSide = y;
            v = ch.getVelocityInLocalPoint(s.rel) - gv;
            // Along the wheel: the drive, and against the rolling at most the brake and
            // the rolling resistance.
            float x = clampf(s.accBrake - s.fwd.dot(v) / ch.computeImpulseDenominator(s.point, s.fwd),
                             drive[i] - holdCap[i], drive[i] + holdCap[i]);
            float ex = capX > 0 ? x / capX : 0, ey = capY > 0 ? y / capY : 0;
            if (capX <= 0) x = 0;
            float q = ex * ex + ey * ey;
            if (q > 1) {
                float scale = 1 / std::sqrt(q);
                x *= scale;
                float y2 = y * scale;
                ch.applyImpulse(s.side * (y2 - s.accSide), s.rel);
                s.accSide = y2;
            }
            ch.applyImpulse(s.fwd * (x - s.accBrake), s.rel);
            s.accBrake = x;
        }
    for (int i = 0; i < m; ++i) {
        const WheelParams& p = P[i];
        WheelState& s = *S[i];
        float capX = s.groundFriction * p.forwardStiffness * s.impulse;
        float capY = s.groundFriction * p.sidewaysStiffness * s.impulse;
        s.forwardSlip = capX > 0 ? s.accBrake / capX : 0;
        s.sidewaysSlip = capY > 0 ? s.accSide / capY : 0;
    }
}

// Spin: a grounded wheel rolls with the ground; a lifted one spins under its torques.
void spinWheels(btRigidBody& ch, const WheelParams* P, WheelState* const* S, int n, float dt) {
    for (int i = 0; i < n; ++i) {
        const WheelParams& p = P[i];
        WheelState& s = *S[i];
        if (s.grounded) {
            btVector3 v = ch.getVelocityInLocalPoint(s.rel) - groundVelocity(s.ground, s.point);
            s.omega = s.fwd.dot(v) / p.radius;
        } else {
            float inertia = std::max(0.5f * p.mass * p.radius * p.radius, 0.05f);
            s.omega += p.motorTorque / inertia * dt;
            float brake = std::fabs(p.brakeTorque) / inertia * dt;
            s.omega = std::fabs(s.omega) <= brake ? 0 : s.omega - std::copysign(brake, s.omega);
            s.omega *= std::exp(-kAirSpinDecay * dt);
        }
        s.spin = std::fmod(s.spin + s.omega * dt * kRad2Deg, 360.0f);
        if (s.spin < 0) s.spin += 360;
    }
}

} // namespace

void stepWheels(btDynamicsWorld& world, btRigidBody& ch, const btVector3& gravity, bool push,
                const WheelParams* P, WheelState* const* S, int n, float dt, GroundFriction friction,
                const void* ctx) {
    push = push && ch.getInvMass() > 0;
    if (!friction) friction = storedFriction;
    if (push) ch.applyCentralImpulse(gravity * (dt / ch.getInvMass()));
    suspend(world, ch, push, P, S, n, dt, friction, ctx);
    if (push) tyreForces(ch, P, S, n, dt);
    spinWheels(ch, P, S, n, dt);
}

} // namespace hy
