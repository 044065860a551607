#pragma once
// Rigid-body physics that scripts see: bodies, colliders, trigger volumes, physics wheels,
// joints, constant forces and ray casts. Bullet works behind this header; nothing of it
// shows here. Public fields may be changed at any time; the world applies them at its
// next step. Metres, kilograms, seconds, degrees.

#include "platform/core/Registry.h"

#include <optional>

namespace hy {

class RigidBody;

enum class ForceMode { Force, Impulse, Acceleration, VelocityChange };

class RigidBody : public Component {
    HY_TYPE(RigidBody)
  public:
    RigidBody();
    ~RigidBody() override;
    float mass = 1;            // kg
    float drag = 0;            // linear drag, 1/s
    float angularDrag = 0.05f; // 1/s
    // Air drag: drag coefficient times frontal area, m^2; a force of 1/2 rho CdA v^2
    // against the motion through still air (rho 1.225 kg/m^3). 0: none.
    float dragArea = 0;
    bool useGravity = true;
    // Kinematic bodies follow their transform and are not moved by forces; switching it
    // on freezes the body where it is.
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool on);
    // Centre of mass in the body's local space; unset means the colliders' centre.
    Vec3 centerOfMass() const { return com_; }
    void setCenterOfMass(Vec3 c);
    bool centerOfMassSet() const { return comSet_; }
    // Freezes every degree of freedom while set (the vehicle at a level's end).
    bool frozen = false;

    Vec3 velocity() const; // m/s, world
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const; // degrees/s, world
    void setAngularVelocity(Vec3 v);
    Vec3 pointVelocity(Vec3 worldPoint) const;
    void addForce(Vec3 f, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 f, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 t, ForceMode mode = ForceMode::Force);
    void wakeUp();
    // A kinematic part mounted on a body (the boom head): the force its joints passed to
    // that body in the last step, N, world. Zero for any other body.
    Vec3 carriedForce() const;

    // Internal to the physics world.
    struct Impl;
    Impl* impl() const { return impl_.get(); }

  protected:
    void onLiveChanged(bool live) override;
    void onDestroyed() override;

  private:
    std::unique_ptr<Impl> impl_;
    bool kinematic_ = false;
    Vec3 com_;
    bool comSet_ = false;
};

class Collider : public Component {
    HY_TYPE(Collider)
  public:
    Collider();
    ~Collider() override;
    bool isTrigger = false;
    Vec3 center;           // in the object's local space
    float friction = 0.6f; // 0 to 1
    float bounciness = 0;  // 0 to 1
    // The body this collider belongs to (on its object or the nearest parent), or null.
    RigidBody* attachedBody() const;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

  protected:
    void onLiveChanged(bool live) override;
    void onDestroyed() override;

  private:
    std::unique_ptr<Impl> impl_;
};

class BoxCollider : public Collider {
    HY_TYPE(BoxCollider)
  public:
    Vec3 size{1, 1, 1}; // full extents, metres
};

class SphereCollider : public Collider {
    HY_TYPE(SphereCollider)
  public:
    float radius = 0.5f;
};

enum class Axis { XAxis, YAxis, ZAxis };

class CapsuleCollider : public Collider {
    HY_TYPE(CapsuleCollider)
  public:
    float radius = 0.5f;
    float height = 2; // end to end, caps included
    Axis direction = Axis::YAxis;
};

class CylinderCollider : public Collider {
    HY_TYPE(CylinderCollider)
  public:
    float radius = 0.5f;
    float height = 2;
    Axis direction = Axis::YAxis;
};

// Static ground: an endless plane through the object's position facing its up, or a
// height field when `heights` is given (rows along z, `cells` samples a side, `size`
// metres across in x and z, centred on the object, heights in metres above it).
class GroundCollider : public Collider {
    HY_TYPE(GroundCollider)
  public:
    std::vector<float> heights;
    int cells = 0;
    Vec2 size{100, 100};
};

struct WheelHit {
    Vec3 point;  // world
    Vec3 normal; // world
    float force = 0;
    float forwardSlip = 0, sidewaysSlip = 0;
    Collider* collider = nullptr;
};

// A suspension wheel on a child object of a body. Positive motor torque and rpm roll the
// wheel forward (+z of the body); a positive steer angle turns it toward the body's +x.
class PhysicsWheel : public Component {
    HY_TYPE(PhysicsWheel)
  public:
    PhysicsWheel();
    ~PhysicsWheel() override;
    Vec3 center;                     // suspension mount, in the wheel object's local space
    float radius = 0.5f;             // metres
    float suspensionDistance = 0.3f; // metres of travel
    float spring = 35000;            // N/m
    float damper = 4500;             // N·s/m
    float mass = 20;                 // kg
    // The tyre's grip: the ground collider's friction times these, along and across.
    float forwardStiffness = 1, sidewaysStiffness = 1;
    float rollingResistance = 0.015f; // coefficient: a force of this times the load against the rolling
    float governedSpeed = 0;          // m/s; the motor stops pulling as the wheel nears it (0: no governor)
    float motorTorque = 0;            // N·m
    float brakeTorque = 0;            // N·m
    float steerAngle = 0;             // degrees

    float rpm() const;
    bool isGrounded() const;
    std::optional<WheelHit> groundHit() const;
    // Where the wheel's model should sit and how it is turned (steer and spin), world.
    void worldPose(Vec3& position, Quat& rotation) const;
    RigidBody* body() const;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

  protected:
    void onLiveChanged(bool live) override;
    void onDestroyed() override;

  private:
    std::unique_ptr<Impl> impl_;
};

enum class JointMotion { Locked, Limited, Free };

struct SoftJointLimit {
    float limit = 0;           // metres (a value below 0 acts as 0)
    float bounciness = 0;      // 0 to 1
    float contactDistance = 0; // metres
    bool operator==(const SoftJointLimit&) const = default;
};

// Ties its body to `connectedBody`, or to a fixed point of the world when that is null.
class ConfigurableJoint : public Component {
    HY_TYPE(ConfigurableJoint)
  public:
    ConfigurableJoint();
    ~ConfigurableJoint() override;
    RigidBody* connectedBody = nullptr;
    Vec3 anchor; // in this body's local space
    bool autoConfigureConnectedAnchor = true;
    Vec3 connectedAnchor; // in the connected body's local space (world when none)
    JointMotion xMotion = JointMotion::Free, yMotion = JointMotion::Free, zMotion = JointMotion::Free;
    JointMotion angularXMotion = JointMotion::Free, angularYMotion = JointMotion::Free,
                angularZMotion = JointMotion::Free;
    SoftJointLimit linearLimit;
    float angularLimit = 0; // degrees, for limited angular axes (symmetric)

    struct Impl;
    Impl* impl() const { return impl_.get(); }

  protected:
    void onLiveChanged(bool live) override;
    void onDestroyed() override;

  private:
    std::unique_ptr<Impl> impl_;
};

class FixedJoint : public Component {
    HY_TYPE(FixedJoint)
  public:
    FixedJoint();
    ~FixedJoint() override;
    RigidBody* connectedBody = nullptr;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

  protected:
    void onLiveChanged(bool live) override;
    void onDestroyed() override;

  private:
    std::unique_ptr<Impl> impl_;
};

// A world-space force (and a force in the body's own frame) applied every step.
class ConstantForce : public Component {
    HY_TYPE(ConstantForce)
  public:
    ~ConstantForce() override;
    Vec3 force;         // N, world
    Vec3 relativeForce; // N, in the body's own frame

  protected:
    void onLiveChanged(bool live) override;
    void onDestroyed() override;
};

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
};

// Closest hit of a ray against the active scene's colliders (triggers skipped unless asked).
std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e6f,
                                  bool hitTriggers = false);

template <> struct ValueTraits<SoftJointLimit> {
    static std::string kind() { return "a limit {limit, bounciness, contactDistance}"; }
    static std::string read(const Json& j, SoftJointLimit& v, const ResolveContext& ctx);
    static void write(const SoftJointLimit& v, Json& out);
};

} // namespace hy

HY_ENUM(hy::JointMotion, {"Locked", hy::JointMotion::Locked}, {"Limited", hy::JointMotion::Limited},
        {"Free", hy::JointMotion::Free})
HY_ENUM(hy::Axis, {"XAxis", hy::Axis::XAxis}, {"YAxis", hy::Axis::YAxis}, {"ZAxis", hy::Axis::ZAxis})
HY_ENUM(hy::ForceMode, {"Force", hy::ForceMode::Force}, {"Impulse", hy::ForceMode::Impulse},
        {"Acceleration", hy::ForceMode::Acceleration}, {"VelocityChange", hy::ForceMode::VelocityChange})
