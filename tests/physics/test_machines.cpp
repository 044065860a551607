// The shipped machines measured as a driver meets them, against the figures of real
// machines of their class and the laws they follow: standing still when parked, stopping
// from a set speed with the brake, rolling out with the throttle released, the governed top
// speed, and the turning circle of their steering lock.

#include "MachineRig.h"

#include <cstdio>

using namespace physics_test;

namespace {

struct Figures {
    float creep = 0;        // m moved in 20 s at rest, no throttle
    float brakeDist = 0;    // m from the test speed with the brake held
    float brakeDecel = 0;   // m/s^2, mean
    float rollOut = 0;      // m from the test speed with the throttle released
    bool rolledOut = false; // came to rest within 60 s
    float top = 0;          // km/h after 120 s of full throttle
    float circle = 0;       // m, kerb to kerb
};

Figures measure(MachineRig& m, float from) {
    Figures f;
    m.start();
    m.frames(120);
    Vec3 p0 = m.pos();
    m.frames(20 * 60);
    Vec3 d = m.pos() - p0;
    d.y = 0;
    f.creep = d.length();

    if (m.reach(from)) {
        m.throttle(0);
        m.brake(true);
        auto s = m.runToRest(30);
        m.brake(false);
        f.brakeDist = s.distance;
        f.brakeDecel = from * from / (2 * std::max(s.distance, 1e-3f));
    }
    m.frames(60);
    if (m.reach(from)) {
        m.throttle(0);
        auto s = m.runToRest(60);
        f.rollOut = s.distance;
        f.rolledOut = s.stopped;
    }
    m.brake(true);
    m.runToRest(30);
    m.brake(false);
    f.circle = m.turningCircle(1.5f);
    m.brake(true);
    m.runToRest(30);
    m.brake(false);
    f.top = m.topSpeed(120) * 3.6f;
    m.throttle(0);
    return f;
}

struct Machine {
    const char* name;
    std::function<bool(MachineRig&)> load;
    float from;       // m/s, the speed braking and roll-out start from
    float brakeLo;    // m/s^2: the brake's mean deceleration, at least
    float brakeHi;    //        and at most
    float rollOutMax; // m
    float topKmh;     // the governed top speed
    float wheelbase, track, lockDeg;
};

// Kerb-to-kerb turning circle of front-wheel (or rear-wheel) steering at a lock angle with
// both wheels turned alike: the outer steered wheel's path.
float circleLaw(float wheelbase, float track, float lockDeg) {
    float r = wheelbase / std::tan(lockDeg * kDeg2Rad);
    return 2 * std::sqrt((r + track / 2) * (r + track / 2) + wheelbase * wheelbase);
}

} // namespace

TEST(Machines, ShippedVehiclesMoveLikeTheMachinesTheyStandFor) {
    auto keyBrake = [](MachineRig&) {
        return [](bool on) { on ? input().keyDown(Key::Space) : input().keyUp(Key::Space); };
    };
    const Machine machines[] = {
        // Truck: its hand brake holds the rear axle only (about half the load at 0.8: up to
        // 3.9 m/s^2); released, the Part's zero-throttle brake stops it.
        {"truck",
         [&](MachineRig& m) {
             if (!m.load("scenes/oyun.json", {"Keys", "Truck"}, "Truck")) return false;
             m.start = [&m] { m.component("CarControllerTruck")->setEnabled(true); };
             m.brake = keyBrake(m);
             return true;
         },
         30 / 3.6f, 2.5f, 4.5f, 35, 90, 3.8f, 2.0f, 45}, // the prefab's maxSteer: a 13 m circle
        // Crane carrier: road speed 80 km/h.
        {"crane carrier",
         [&](MachineRig& m) {
             if (!m.load("scenes/oyun.json", {"Keys"}, "Crane", "vehicles/crane", {"CraneController"}))
                 return false;
             m.start = [&m] { m.component("CarControllerCrane")->setEnabled(true); };
             m.brake = keyBrake(m);
             return true;
         },
         30 / 3.6f, 2.5f, 5.0f, 35, 80, 0, 0, 0},
        // Forklift: its service brake is the throttle against the motion.
        {"forklift",
         [&](MachineRig& m) {
             if (!m.load("scenes/oyun2.json", {}, "Forklift", "vehicles/forklift")) return false;
             m.start = [] {};
             m.brake = [&m](bool on) { m.throttle(on ? -1.0f : 0.0f); };
             return true;
         },
         10 / 3.6f, 1.5f, 3.5f, 5, 18, 1.6f, 0.95f, 40},
    };
    for (const Machine& k : machines) {
        SCOPED_TRACE(k.name);
        MachineRig m;
        ASSERT_TRUE(k.load(m));
        Figures f = measure(m, k.from);
        std::printf(
            "%s: creep %.2f m, brake %.2f m (%.2f m/s^2), roll-out %.2f m%s, top %.1f km/h, circle %.1f m\n",
            k.name, f.creep, f.brakeDist, f.brakeDecel, f.rollOut, f.rolledOut ? "" : " (still rolling)",
            f.top, f.circle);
        EXPECT_LT(f.creep, 0.05f);
        EXPECT_GE(f.brakeDecel, k.brakeLo);
        EXPECT_LE(f.brakeDecel, k.brakeHi);
        EXPECT_TRUE(f.rolledOut);
        EXPECT_LT(f.rollOut, k.rollOutMax);
        EXPECT_NEAR(f.top, k.topKmh, 0.05f * k.topKmh);
        if (k.lockDeg > 0) {
            EXPECT_NEAR(f.circle, circleLaw(k.wheelbase, k.track, k.lockDeg), 0.15f * f.circle);
        }
    }
}

// The forklift's blades in a loaded pallet's openings; the lift key raises the fork at its
// rated 0.55 m/s and the pallet goes up with it, level, whatever its rated load.
TEST(Machines, ForkliftLiftsLoadedPalletsAtItsRatedSpeed) {
    for (float mass : {1000.0f, 2500.0f}) {
        SCOPED_TRACE(mass);
        MachineRig m;
        nlohmann::json pallet = {{"name", "Pallet"},
                                 {"prefab", "props/pallet"},
                                 {"position", {0, 0, 1.95}},
                                 {"components", {{{"type", "RigidBody"}, {"mass", mass}}}}};
        ASSERT_TRUE(m.load("scenes/oyun2.json", {}, "Forklift", "vehicles/forklift", {},
                           nlohmann::json::array({pallet})));
        m.vehicle->transform().setPosition({0, 0.05f, 0});
        SceneObject* p = m.rt.scene().find("Pallet");
        SceneObject* fork = m.vehicle->transform().find("Mast/Fork")
                                ? &m.vehicle->transform().find("Mast/Fork")->object()
                                : nullptr;
        ASSERT_TRUE(p && fork);
        m.frames(60);
        float p0 = p->transform().position().y, f0 = fork->transform().position().y;
        input().keyDown(Key::R);
        m.frames(120);
        input().keyUp(Key::R);
        m.frames(30);
        float lifted = fork->transform().position().y - f0;
        std::printf("pallet of %.0f kg: fork up %.2f m, pallet up %.2f m\n", mass, lifted,
                    p->transform().position().y - p0);
        EXPECT_NEAR(lifted, 1.1f, 0.05f);
        EXPECT_NEAR(p->transform().position().y - p0, lifted, 0.12f);
        EXPECT_LT(angleBetween(p->transform().rotation(), m.vehicle->transform().rotation()), 5.0f);
    }
}
