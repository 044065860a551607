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

// Released at any boom angle, the hook swings in under the boom head and hangs there, on
// the rope the winch gives it.
TEST(CraneLoads, TheShippedHookHangsPlumbOnceReleasedAtEveryBoomAngle) {
    struct Case {
        float angle, rope;
    };
    for (Case k : {Case{10, 1}, Case{30, 3}, Case{50, 5}, Case{70, 6}}) {
        SCOPED_TRACE(k.angle);
        CraneYard y;
        ASSERT_TRUE(y.load());
        y.run(1);
        y.boom(k.angle);
        y.run(0.2);
        y.cc->hokac();
        y.run(12);
        y.cc->limitHook = k.rope;
        y.cc->hookCraneScript->UpDownHook();
        y.run(8);
        Vec3 top = y.hook->transform().pointToWorld({0, 0.62f, 0});
        Vec3 rope = y.head->transform().position() - top;
        float off = deg(std::acos(std::clamp(rope.y / rope.length(), -1.0f, 1.0f)));
        std::printf("boom %.0f deg: rope %.2f m, %.2f deg off plumb\n", k.angle, rope.length(), off);
        EXPECT_LT(off, 1.0f);
        EXPECT_NEAR(rope.length(), k.rope, 0.05f);
    }
}
