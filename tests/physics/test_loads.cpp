// Loads that reach the machines that carry them, measured on the shipped prefabs against the
// laws of statics: the crane carrier pitches on its springs and tips over its tyres or its
// outrigger pads when the load's moment beats its own; the hook hangs plumb under the boom
// head; the forklift tips forward over its front axle; the dozer stalls against what its
// tracks cannot move; the service brakes stop every wheeled machine at 5-7 m/s^2.

#include "crane/CraneController.h"
#include "crane/HookCrane.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/scene_io/SceneLoader.h"
#include "vehicles/CarControllerCrane.h"

#include "MachineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace hy;

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr float kG = 9.81f;

float deg(float rad) {
    return rad * 57.29578f;
}

// A scene text on the game's prefabs; reference errors of parts left out are tolerated.
bool loadYard(Runtime& rt, const std::string& text) {
    SceneLoadOptions opt;
    opt.prefabDirs = {std::string(HY_SOURCE_DIR) + "/scenes/prefabs"};
    rt.registerScene("yard", [opt, text](Scene& scene) {
        SceneLoader loader(opt);
        loader.loadText(text, "yard.json", scene);
        for (auto& e : loader.errors())
            if (e.find("Power") == std::string::npos && e.find("Canvas") == std::string::npos)
                ADD_FAILURE() << e;
        return true;
    });
    return rt.loadSceneNow("yard");
}

// The crane carrier with its hook on a flat asphalt yard, engine off.
struct CraneYard {
    Runtime rt;
    SceneObject *crane = nullptr, *hook = nullptr, *head = nullptr, *upper = nullptr;
    CraneController* cc = nullptr;
    RigidBody* body = nullptr;

    bool load() {
        input() = Input();
        std::string text = R"({"objects": [
            {"name": "Ground", "components": [{"type": "GroundCollider", "friction": 0.8}]},
            {"name": "Keys", "prefab": "vehicles/keys"},
            {"name": "Crane", "prefab": "vehicles/crane", "position": [0, 1.2, 0]},
            {"name": "Hook", "prefab": "vehicles/hook", "position": [0, 2.3, 5.3]}]})";
        if (!loadYard(rt, text)) return false;
        crane = rt.scene().find("Crane");
        hook = rt.scene().find("Hook");
        head = rt.scene().find("Crane/Upper/Boom/Section3/Head");
        upper = rt.scene().find("Crane/Upper");
        if (!crane || !hook || !head || !upper) return false;
        cc = crane->get<CraneController>();
        body = crane->get<RigidBody>();
        return cc && body;
    }
    void run(double s) {
        for (int i = 0, n = int(std::lround(s / kDt)); i < n; ++i)
            rt.frame(kDt);
    }
    // Luffs the boom straight to `angle` by its own step, its bounds pinned there.
    void boom(float angle) {
        float lo = cc->minValueArrow0, hi = cc->maxValueArrow0;
        cc->minValueArrow0 = cc->maxValueArrow0 = angle;
        cc->Arron0UP();
        cc->minValueArrow0 = lo;
        cc->maxValueArrow0 = hi;
    }
    // Pitch (nose down positive) and roll (right side down positive), degrees.
    float pitch() const {
        Vec3 f = crane->transform().forward();
        return deg(std::asin(-f.y));
    }
    float roll() const {
        Vec3 r = crane->transform().right();
        return deg(std::asin(-r.y));
    }
};

} // namespace

namespace {

// The crane set up to lift: outriggers out and down, or left stowed; the boom at `angle`,
// slewed `slew` degrees from over the front (positive to the right); the hook released and
// reeled to `rope` metres.
struct Lift : CraneYard {
    SceneObject* load = nullptr;
    bool setUp(bool outriggers, float angle, float slew, float rope = 2, float telescope = 0) {
        if (!CraneYard::load()) return false;
        // The engine runs: the parked carrier holds on its zero-throttle brake.
        crane->get<CarControllerCrane>()->setEnabled(true);
        run(1);
        if (outriggers) {
            cc->ayakgenisac();
            cc->ayaklarikapattir();
            run(4);
            cc->ayakgenisacdur();
            cc->ayaklarkapattirdur();
        }
        boom(angle);
        if (telescope > 0) {
            cc->koluzatac();
            run(telescope);
            cc->koluzaltdur();
        }
        upper->transform().turn(Vec3::up(), slew, Space::World);
        run(0.2);
        // Hung from the sheave at the boom head on `rope` metres, as the pendulum tests hang it.
        cc->hokac();
        auto* j = hook->get<ConfigurableJoint>();
        j->autoConfigureConnectedAnchor = false;
        j->connectedAnchor = {};
        j->linearLimit = {rope, 0, 0};
        cc->limitHook = rope;
        hook->transform().setPosition(head->transform().position() - Vec3{0, rope + 0.62f, 0});
        hook->transform().setRotation(Quat());
        run(6);
        return true;
    }
    // A load of `mass` kg tied under the hook as a cargo piece is.
    void hang(float mass, Vec3 size = {1.5f, 1, 1.5f}) {
        load = &rt.scene().createObject("Load");
        load->transform().setPosition(hook->transform().position() - Vec3{0, 0.36f + size.y / 2, 0});
        load->add<RigidBody>().mass = mass;
        load->add<BoxCollider>().size = size;
        load->add<FixedJoint>().connectedBody = hook->get<RigidBody>();
    }
    // The hook's position in the carrier's frame, metres: x to the right, z forward.
    Vec3 hookInCarrier() const { return crane->transform().pointToLocal(hook->transform().position()); }
    int wheelsOnGround() const {
        int n = 0;
        for (PhysicsWheel* w : crane->getAllInChildren<PhysicsWheel>())
            n += w->isGrounded();
        return n;
    }
};

} // namespace

// A load hung over the front pitches the carrier on its springs as its axles share it: the
// front axle takes W (L/2 + x) / L, the rear the rest, and the nose sinks by the difference
// over the wheelbase, W x / (k L^2) for wheel springs k.
TEST(CraneLoads, ALoadOverTheFrontPitchesTheCarrierAsItsSpringsAndLeversSay) {
    for (float tonnes : {5.0f, 10.0f, 20.0f}) {
        SCOPED_TRACE(tonnes);
        Lift y;
        // Telescoped out so the load hangs clear beyond the nose.
        ASSERT_TRUE(y.setUp(false, 10, 0, 2, 3));
        float before = y.pitch();
        y.hang(tonnes * 1000);
        y.run(8);
        PhysicsWheel* w = y.crane->getAllInChildren<PhysicsWheel>()[0];
        float wheelbase = 2 * std::fabs(w->transform().localPosition().z);
        float x = y.hookInCarrier().z;
        // The hook already hangs before the load is tied: the load alone moves the pitch.
        float law = deg(tonnes * 1000 * kG * x / (w->spring * wheelbase * wheelbase));
        float got = y.pitch() - before;
        std::printf("%.0f t at %.2f m ahead: pitch %.3f deg, law %.3f deg\n", tonnes, x, got, law);
        EXPECT_NEAR(got, law, 0.1f * law);
    }
}

namespace {

struct Tip {
    bool tipped = false;
    float comOut = 0, loadOut = 0; // horizontal distances beyond the tipping line, metres
    float carrier = 0;             // t
};

// A load of `tonnes` slewed to the side and taken up over 8 s, as a hoist lifts it off the
// ground (no jerk adds to its weight); then 8 s to tip or stand. With it the carrier's
// centre of mass and the hook, measured across the tipping line in the loaded pose: the
// tyres' contact line or the outrigger pads' outer edge on the load's side.
Tip tips(bool outriggers, float angle, float tonnes) {
    Lift y;
    Tip t;
    if (!y.setUp(outriggers, angle, 90)) return t;
    y.hang(1);
    RigidBody* load = y.load->get<RigidBody>();
    load->drag = 1; // still air would let its swing go on for minutes
    for (int i = 1; i <= 480; ++i) {
        load->mass = tonnes * 1000 * float(i) / 480;
        y.run(kDt);
    }
    y.run(8);
    t.tipped = std::fabs(y.roll()) > 10;
    const Transform& c = y.crane->transform();
    float side = y.hookInCarrier().x > 0 ? 1.0f : -1.0f;
    Vec3 across = c.right() * side;
    across.y = 0;
    across = across.normalized();
    float line = -1e9f;
    if (outriggers) {
        for (const char* leg : {"FL", "FR", "BL", "BR"}) {
            Vec3 pad = y.rt.scene()
                           .find(std::string("Crane/Support") + leg + "/Rack" + leg + "/Pad")
                           ->transform()
                           .position();
            line = std::max(line, dot(pad, across) + 0.35f); // the pad's radius
        }
    } else {
        for (PhysicsWheel* w : y.crane->getAllInChildren<PhysicsWheel>())
            if (auto hit = w->groundHit()) line = std::max(line, dot(hit->point, across));
    }
    t.carrier = y.body->mass / 1000;
    t.comOut = dot(c.pointToWorld(y.body->centerOfMass()), across) - line;
    t.loadOut = dot(y.head->transform().position(), across) - line; // the swing's middle
    return t;
}

} // namespace

// Slewed to the side, the crane tips when the load's moment about the tipping line (the tyres,
// or the outrigger pads once they carry it) beats the carrier's own: with the carrier's
// centre a inside the line and the hook b beyond it, at (M a / b) less the hook block.
TEST(CraneLoads, TheSideTippingLoadIsTheMomentBalanceOverTyresAndOverOutriggers) {
    struct Case {
        bool outriggers;
        float angle, guess; // t
    };
    for (Case k : {Case{false, 30, 10}, Case{false, 50, 15}, Case{true, 30, 60}}) {
        SCOPED_TRACE(k.outriggers);
        SCOPED_TRACE(k.angle);
        float lo = 0.5f * k.guess, hi = 1.5f * k.guess;
        Tip below = tips(k.outriggers, k.angle, lo);
        ASSERT_FALSE(below.tipped);
        ASSERT_TRUE(tips(k.outriggers, k.angle, hi).tipped);
        for (int i = 0; i < 6; ++i) {
            float mid = (lo + hi) / 2;
            Tip t = tips(k.outriggers, k.angle, mid);
            if (t.tipped) {
                hi = mid;
            } else {
                lo = mid;
                below = t;
            }
        }
        float got = (lo + hi) / 2;
        // The balance in the pose the heaviest standing load gave: springs and pads let the
        // carrier lean before it goes, which the rigid figure of its drawing would miss.
        float law = below.carrier * -below.comOut / below.loadOut - 0.5f;
        std::printf(
            "%s, boom %.0f deg: centre %.2f m inside, hook %.2f m beyond: tips at %.2f t, balance %.2f t\n",
            k.outriggers ? "outriggers" : "tyres", k.angle, -below.comOut, below.loadOut, got, law);
        EXPECT_NEAR(got, law, 0.1f * law);
    }
}

// The jacks lowered from their stowed stroke set the pads down and lift the tyres clear.
TEST(CraneLoads, OutriggersLoweredLiftTheTyresClear) {
    Lift y;
    ASSERT_TRUE(y.CraneYard::load());
    y.run(2);
    float before = y.crane->transform().position().y;
    EXPECT_EQ(y.wheelsOnGround(), 4);
    y.cc->ayakgenisac();
    y.cc->ayaklarikapattir();
    y.run(4);
    EXPECT_EQ(y.wheelsOnGround(), 0);
    float raised = y.crane->transform().position().y - before;
    std::printf("outriggers down: carrier raised %.2f m, %d tyres on the ground\n", raised,
                y.wheelsOnGround());
    EXPECT_GT(raised, 0.15f);
    // Raised again, the tyres take the carrier back.
    y.cc->ayaklarkapattirdur();
    y.cc->ayaklariactir();
    y.run(4);
    EXPECT_EQ(y.wheelsOnGround(), 4);
    EXPECT_NEAR(y.crane->transform().position().y, before, 0.02f);
}

// The rated-capacity limiter reads the rope's load, the radius and the share of the rated
// load there; it warns from 90 % and from 100 % stops lowering the boom, telescoping out and
// hoisting, while raising the boom and paying out stay free. Switched off, nothing stops.
TEST(CraneLoads, TheLimiterWarnsAt90AndStopsWhatRaisesTheMomentAt100) {
    struct Case {
        float percent; // of the rated load
        bool limiter, warns, stops;
    };
    for (Case k : {Case{85, true, false, false}, Case{95, true, true, false}, Case{104, true, true, true},
                   Case{104, false, true, false}}) {
        SCOPED_TRACE(k.percent);
        SCOPED_TRACE(k.limiter);
        Lift y;
        ASSERT_TRUE(y.setUp(false, 30, 90));
        y.cc->ratedCapacityLimiter = k.limiter;
        // Taken up slowly until the limiter reads the share asked for, then held.
        y.hang(1);
        RigidBody* load = y.load->get<RigidBody>();
        load->drag = 1;
        for (int i = 0; i < 60 * 30 && y.cc->limiterPercent < k.percent; ++i) {
            load->mass += 5;
            y.run(kDt);
        }
        y.run(3);
        float real = load->mass + y.hook->get<RigidBody>()->mass;
        std::printf("%.0f %%: %.2f t hung at %.2f m reads %.2f t, %.1f %%\n", k.percent, real / 1000,
                    y.cc->limiterRadius, y.cc->limiterLoad / 1000, y.cc->limiterPercent);
        EXPECT_NEAR(y.cc->limiterLoad, real, 0.03f * real);
        EXPECT_NEAR(y.cc->limiterPercent, k.percent, 3.0f);
        EXPECT_EQ(y.cc->limiterWarning(), k.warns);
        EXPECT_EQ(y.cc->limiterStops(), k.stops);
        // One second of each motion, by its button.
        auto moved = [&](void (CraneController::*press)(), void (CraneController::*release)(), auto&& read) {
            float a = read();
            (y.cc->*press)();
            y.run(1);
            (y.cc->*release)();
            return std::fabs(read() - a) > 1e-4f;
        };
        auto boom = [&] { return y.cc->arrow0->localEuler().x; };
        auto section = [&] { return y.cc->arrowFor[3]->localPosition().z; };
        auto rope = [&] { return y.cc->limitHook; };
        EXPECT_EQ(moved(&CraneController::koluindir, &CraneController::kolindirdur, boom), !k.stops);
        EXPECT_EQ(moved(&CraneController::koluzatac, &CraneController::koluzaltdur, section), !k.stops);
        EXPECT_EQ(moved(&CraneController::halatkaldirac, &CraneController::halatkaldiracdur, rope), !k.stops);
        EXPECT_TRUE(moved(&CraneController::kolukaldir, &CraneController::kolkaldirdur, boom));
        EXPECT_TRUE(moved(&CraneController::halatindirac, &CraneController::halatindiracdur, rope));
    }
}

// The chart the limiter keeps, from the carrier's own mass and supports, printed for the
// record: rated loads slewed over the side at a few radii, on tyres and on outriggers.
TEST(CraneLoads, TheChartFallsWithRadiusAndOutriggersRaiseIt) {
    float tyres[3], pads[3];
    const float angles[3] = {60, 35, 10};
    for (int out = 0; out < 2; ++out)
        for (int i = 0; i < 3; ++i) {
            Lift y;
            ASSERT_TRUE(y.setUp(out == 1, angles[i], 90));
            float rated = y.cc->limiterLoad / (y.cc->limiterPercent / 100) / 1000;
            (out ? pads : tyres)[i] = rated;
            std::printf("%s, radius %.1f m: rated %.1f t\n", out ? "outriggers" : "tyres",
                        y.cc->limiterRadius, rated);
        }
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(pads[i], 0.99f * std::min(2.5f * tyres[i], 50.0f));
        if (i > 0) {
            EXPECT_LT(tyres[i], tyres[i - 1]);
        }
    }
}

// Throttle against the motion works the service brakes on every axle: 5-7 m/s^2 from
// 30 km/h on dry asphalt, where the hand brake on the rear axle alone gives about half.
TEST(Machines, ServiceBrakesStopTheWheeledMachinesAt5To7) {
    struct Case {
        const char* name;
        const char* controller;
        bool prefab;
    };
    for (Case k : {Case{"Truck", "CarControllerTruck", false}, Case{"Crane", "CarControllerCrane", true}}) {
        SCOPED_TRACE(k.name);
        physics_test::MachineRig m;
        ASSERT_TRUE(k.prefab
                        ? m.load("scenes/oyun.json", {"Keys"}, k.name, "vehicles/crane", {"CraneController"})
                        : m.load("scenes/oyun.json", {"Keys", k.name}, k.name));
        m.component(k.controller)->setEnabled(true);
        m.frames(60);
        const float from = 30 / 3.6f;
        ASSERT_TRUE(m.reach(from));
        m.throttle(-1);
        Vec3 p0 = m.pos();
        float v0 = m.forwardSpeed();
        int n = 0;
        while (m.forwardSpeed() > 0.3f && n < 600) {
            m.frames(1);
            ++n;
        }
        m.throttle(0);
        Vec3 d = m.pos() - p0;
        d.y = 0;
        float decel = v0 * v0 / (2 * d.length());
        std::printf("%s: service brake from %.1f km/h in %.2f m, %.2f m/s^2\n", k.name, v0 * 3.6f, d.length(),
                    decel);
        EXPECT_GE(decel, 5.0f);
        EXPECT_LE(decel, 7.0f);
    }
}

// Heavy loads hang steadily from the 0.5 t hook block: tied on, taken up and left to hang,
// a load's attitude settles and then holds within a degree.
TEST(CraneLoads, HeavyLoadsHangSteadilyWithoutTumbling) {
    for (float tonnes : {10.0f, 30.0f, 50.0f}) {
        SCOPED_TRACE(tonnes);
        Lift y;
        ASSERT_TRUE(y.setUp(true, 60, 0, 3));
        y.hang(1, {2.4f, 2.6f, 6});
        RigidBody* load = y.load->get<RigidBody>();
        for (int i = 1; i <= 240; ++i) {
            load->mass = tonnes * 1000 * float(i) / 240;
            y.run(kDt);
        }
        y.run(4);
        Quat settled = y.load->transform().rotation();
        float worst = 0;
        for (int i = 0; i < 10 * 60; ++i) {
            y.run(kDt);
            Quat q = y.load->transform().rotation();
            float d =
                std::fabs(dot(Vec3{q.x, q.y, q.z}, Vec3{settled.x, settled.y, settled.z}) + q.w * settled.w);
            worst = std::max(worst, 2 * deg(std::acos(std::min(d, 1.0f))));
        }
        float clear = y.load->transform().position().y - 1.3f;
        std::printf("%.0f t hanging %.2f m clear of the ground: attitude within %.2f deg over 10 s\n", tonnes,
                    clear, worst);
        EXPECT_GT(clear, 0.5f);
        EXPECT_NEAR(y.cc->limiterLoad, load->mass + 500, 0.03f * load->mass);
        EXPECT_LT(worst, 1.0f);
    }
}
