// The backhoe loader's rear legs, carriage, slides and digging-arm sections.

#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "vehicles/RearArron.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace hy;

namespace {

// Runs a RearArron component through its button handlers and key groups and checks where its legs,
// slides and four arm sections end up. Legs and slides travel between a rear and a forward local
// position; sections turn by angles kept in the myRotation fields, which each frame writes to
// their transforms. The two ways in differ in sound: key groups change the pitch, the buttons
// tested here leave it alone. The fixture has already run start, so tests that need other starting
// angles build a Runtime of their own.
constexpr double kDt = 0.1;

// A machine with one child object for each moving part, all at rest at the local origin, with the
// end positions one unit away on either side.
class RearArmTest : public ::testing::Test {
  protected:
    void SetUp() override {
        input() = Input();
        machine = &rt.scene().createObject("Backhoe");
        sound = &machine->add<AudioSource>();
        r = &machine->add<RearArron>();
        r->targetA_L = part("LegL");
        r->targetB_R = part("LegR");
        r->arrow0 = part("Carriage");
        r->arrow5 = part("Slide");
        r->Arrow1 = part("Boom");
        r->Arrow2 = part("Dipper");
        r->Arrow3 = part("Stick");
        r->Arrow4 = part("Bucket");
        r->speed = 1;
        // The three speeds differ on purpose of the checks: with a frame of 0.1 the legs move 0.1,
        // the carriage 0.2 and the second slide 0.3, so a part driven at another's speed gives a
        // wrong number.
        r->speedRear_Arron = 2;
        r->speedRear_Arron5 = 3;
        r->forwardPos_L = {0, 0, 1};
        r->rearPos_L = {0, 0, -1};
        r->forwardPos_R = {0, 0, 1};
        r->rearPos_R = {0, 0, -1};
        r->forwardPos_Arrow = {1, 0, 0};
        r->rearPos_Arrow = {-1, 0, 0};
        r->forwardPos_Arrow5 = {0, 1, 0};
        r->rearPos_Arrow5 = {0, -1, 0};
        r->speedRear_Arrow1 = r->speedRear_Arrow2 = r->speedRear_Arrow3 = r->speedRear_Arrow4 =
            50; // 5 a frame
        r->minValue_Arrow1 = r->minValue_Arrow2 = r->minValue_Arrow3 = r->minValue_Arrow4 = -20;
        r->maxValue_Arrow1 = r->maxValue_Arrow2 = r->maxValue_Arrow3 = r->maxValue_Arrow4 = 20;
        // One key group each: a modifier and the two direction keys.
        setGroup(r->KeyAB_L, r->KeyFOR_L, r->KeyBAK_L, Key::Num1);
        setGroup(r->KeyAB_R, r->KeyFOR_R, r->KeyBAK_R, Key::Num2);
        setGroup(r->KeyAB_Arrow, r->KeyFOR_Arrow, r->KeyBAK_Arrow, Key::Num3);
        setGroup(r->KeyAB_Arrow1, r->KeyFOR_Arrow1, r->KeyBAK_Arrow1, Key::Num4);
        setGroup(r->KeyAB_Arrow2, r->KeyFOR_Arrow2, r->KeyBAK_Arrow2, Key::Num5);
        setGroup(r->KeyAB_Arrow3, r->KeyFOR_Arrow3, r->KeyBAK_Arrow3, Key::Num6);
        setGroup(r->KeyAB_Arrow4, r->KeyFOR_Arrow4, r->KeyBAK_Arrow4, Key::Num7);
        setGroup(r->KeyAB_Arrow5, r->KeyFOR_Arrow5, r->KeyBAK_Arrow5, Key::Num8);
        // Start reads the sections' angles here, while they are still unturned. The pitch is set
        // afterwards, so every test begins at 1 whatever start did to it.
        rt.frame(kDt); // start
        sound->pitch = 1;
    }
    void TearDown() override { input() = Input(); }
    // Parts are children of the machine, so their local positions can be compared directly with
    // the forward and rear positions.
    Transform* part(const char* name) { return &rt.scene().createObject(name, machine).transform(); }
    static void setGroup(Key& ab, Key& fore, Key& back, Key modifier) {
        ab = modifier;
        fore = Key::Up;
        back = Key::Down;
    }
    void hold(std::initializer_list<Key> keys) {
        for (Key k : keys)
            input().keyDown(k);
    }
    void let(std::initializer_list<Key> keys) {
        for (Key k : keys)
            input().keyUp(k);
    }
    Vec3 pos(Transform* t) const { return t->localPosition(); }

    Runtime rt;
    SceneObject* machine = nullptr;
    AudioSource* sound = nullptr;
    RearArron* r = nullptr;
};

// Each pair gets one frame pressed and one released; the second must change nothing. The pitch of
// 0.7 is neither the rest value 1 nor the working value 1.14, so a write of either would show.
TEST_F(RearArmTest, ButtonPairsMoveTheirPartsWithoutTouchingThePitch) {
    sound->pitch = 0.7f;
    struct Case {
        const char *press, *release;
        std::function<float()> read;
        float expected; // after one frame
    };
    // The first two pairs drive both legs at once, so the sum of the two is read: 0.1 + 0.1 = 0.2.
    // Section 2 appears under two sets of handlers, which lead to the same angle.
    std::vector<Case> cases{
        {"arkakaldirbuton", "arkakaldirbutondur", [&] { return pos(r->targetA_L).z + pos(r->targetB_R).z; },
         0.2f},
        {"arkaindirbuton", "arkaindirdurbuton", [&] { return pos(r->targetA_L).z + pos(r->targetB_R).z; },
         -0.2f},
        {"arkakepcesabirsol", "arkakepcesabirsoldur", [&] { return pos(r->arrow0).x; }, 0.2f},
        {"arkakepcesabitsag", "arkakepcesabitsagdur", [&] { return pos(r->arrow0).x; }, -0.2f},
        {"kepcebirac", "kepcebiracdur", [&] { return r->myRotation_Arrow1.x; }, 5},
        {"kepcekapats", "kepcekapatdur", [&] { return r->myRotation_Arrow1.x; }, -5},
        {"bombirileriac", "bombirileriacdur", [&] { return r->myRotation_Arrow2.x; }, 5},
        {"bombirgeriac", "bombirgeriacdur", [&] { return r->myRotation_Arrow2.x; }, -5},
        {"bomkokac", "bombacdur", [&] { return r->myRotation_Arrow2.x; }, 5},
        {"bomkokkapat", "bombkokkapatdur", [&] { return r->myRotation_Arrow2.x; }, -5},
        {"bomikiileriac", "bomikiileriacdur", [&] { return r->myRotation_Arrow3.x; }, 5},
        {"bomikigeriac", "bomikigeriacdur", [&] { return r->myRotation_Arrow3.x; }, -5},
        {"arkabomacs", "arkabomacdur", [&] { return r->myRotation_Arrow4.x; }, 5},
        {"arkabomkapat", "arkabomkapatdur", [&] { return r->myRotation_Arrow4.x; }, -5},
    };
    for (auto& c : cases) {
        // Positions and angles are put back because the cases share one machine and the expected
        // values count from rest.
        for (Transform* t : {r->targetA_L, r->targetB_R, r->arrow0})
            t->setLocalPosition({});
        r->myRotation_Arrow1 = r->myRotation_Arrow2 = r->myRotation_Arrow3 = r->myRotation_Arrow4 = {};
        ASSERT_EQ(callHandler(*r, c.press, Json(), activeContext()), "") << c.press;
        rt.frame(kDt);
        EXPECT_NEAR(c.read(), c.expected, 1e-4f) << c.press;
        ASSERT_EQ(callHandler(*r, c.release, Json(), activeContext()), "") << c.release;
        rt.frame(kDt);
        EXPECT_NEAR(c.read(), c.expected, 1e-4f) << c.release << " stops it";
    }
    EXPECT_FLOAT_EQ(sound->pitch, 0.7f);
    EXPECT_EQ(sound->playCount(), 0);
}

// Each handler adds its own 5 degrees in the same frame, and the sum of 10 is still inside the
// bound of 20.
TEST_F(RearArmTest, TheTwoHandlersOfSectionTwoAddUp) {
    r->bomkokac();
    r->bombirileriac();
    rt.frame(kDt);
    EXPECT_NEAR(r->myRotation_Arrow2.x, 10, 1e-4f);
    EXPECT_NEAR(r->Arrow2->localEuler().x, 10, 1e-3f);
}

TEST_F(RearArmTest, LegsAndSlidesLandOnTheirEndPositions) {
    // Ten steps of 0.1 cover the unit to the forward end; the extra five show that the legs stop
    // there. The checks ask for equality, not nearness, so the last step has to land on the end
    // position itself.
    r->arkakaldirbuton();
    for (int i = 0; i < 15; ++i)
        rt.frame(kDt);
    EXPECT_EQ(pos(r->targetA_L), r->forwardPos_L);
    EXPECT_EQ(pos(r->targetB_R), r->forwardPos_R);
    // Raising is released first so that lowering acts alone. The way from 1 to -1 takes 20 steps,
    // and 25 are run.
    r->arkakaldirbutondur();
    r->arkaindirbuton();
    for (int i = 0; i < 25; ++i)
        rt.frame(kDt);
    EXPECT_EQ(pos(r->targetA_L), r->rearPos_L);
    EXPECT_EQ(pos(r->targetB_R), r->rearPos_R);
}

// Walks each group through four stages in both directions: direction key alone, modifier added,
// direction key released, modifier released. The part moves for one frame, in the second stage, so
// the expected value is a single step.
TEST_F(RearArmTest, KeyGroupsMoveTheirOwnPartAndSetThePitch) {
    struct Case {
        const char* group;
        Key modifier;
        std::function<float()> read;
        float up, down; // after one frame from rest
    };
    std::vector<Case> cases{
        {"left leg", Key::Num1, [&] { return pos(r->targetA_L).z; }, 0.1f, -0.1f},
        {"right leg", Key::Num2, [&] { return pos(r->targetB_R).z; }, 0.1f, -0.1f},
        {"carriage", Key::Num3, [&] { return pos(r->arrow0).x; }, 0.2f, -0.2f},
        {"section 1", Key::Num4, [&] { return r->myRotation_Arrow1.x; }, 5, -5},
        {"section 2", Key::Num5, [&] { return r->myRotation_Arrow2.x; }, 5, -5},
        {"section 3", Key::Num6, [&] { return r->myRotation_Arrow3.x; }, 5, -5},
        {"section 4", Key::Num7, [&] { return r->myRotation_Arrow4.x; }, 5, -5},
        {"second slide", Key::Num8, [&] { return pos(r->arrow5).y; }, 0.3f, -0.3f},
    };
    for (auto& c : cases) {
        for (int dir = 0; dir < 2; ++dir) {
            // Back to rest for each direction too, since the step up would otherwise be counted in
            // the step down.
            for (Transform* t : {r->targetA_L, r->targetB_R, r->arrow0, r->arrow5})
                t->setLocalPosition({});
            r->myRotation_Arrow1 = r->myRotation_Arrow2 = r->myRotation_Arrow3 = r->myRotation_Arrow4 = {};
            Key k = dir == 0 ? Key::Up : Key::Down;
            // A direction key without the modifier does nothing.
            hold({k});
            rt.frame(kDt);
            EXPECT_FLOAT_EQ(c.read(), 0) << c.group;
            EXPECT_FLOAT_EQ(sound->pitch, 1) << c.group;
            hold({c.modifier});
            rt.frame(kDt);
            EXPECT_NEAR(c.read(), dir == 0 ? c.up : c.down, 1e-4f) << c.group << " dir " << dir;
            EXPECT_FLOAT_EQ(sound->pitch, 1.14f) << c.group;
            // The modifier stays down while the direction key goes up, so the pitch must return
            // through the direction key's release.
            let({k});
            rt.frame(kDt);
            EXPECT_FLOAT_EQ(sound->pitch, 1) << c.group << " release";
            let({c.modifier});
            // Lets the component see a frame with no keys held before the next direction or group
            // starts.
            rt.frame(kDt);
        }
    }
}

// Raising the left leg starts the sound anew in each frame, so three frames give a count of 3,
// while the right leg leaves it at 0. A change that started it once per key press would fail here.
TEST_F(RearArmTest, OnlyTheLeftLegRestartsTheSound) {
    hold({Key::Num2, Key::Up}); // right leg
    for (int i = 0; i < 3; ++i)
        rt.frame(kDt);
    EXPECT_EQ(sound->playCount(), 0);
    let({Key::Num2});
    // Up was never released, so changing the modifier is enough to hand the movement from the
    // right leg to the left.
    hold({Key::Num1}); // left leg, Up still held
    for (int i = 0; i < 3; ++i)
        rt.frame(kDt);
    EXPECT_EQ(sound->playCount(), 3);
    EXPECT_TRUE(sound->playing());
    // Lowering the left leg only bends the pitch.
    let({Key::Up});
    hold({Key::Down});
    for (int i = 0; i < 3; ++i)
        rt.frame(kDt);
    EXPECT_EQ(sound->playCount(), 3);
}

// Needs its own Runtime because the angles must be in place before start reads them. The angle
// runs 20, 30, 40 and then 45: the step to 50 is cut to the bound, not refused. The way back ends
// at the lower bound of 0 in the same manner.
TEST_F(RearArmTest, SectionTurnsAboutItsChosenAxisWithinItsBounds) {
    Runtime rt2;
    auto& o = rt2.scene().createObject("Backhoe");
    auto& sec = rt2.scene().createObject("Dipper", &o);
    sec.transform().setLocalEuler({10, 20, 30});
    auto& rr = o.add<RearArron>();
    rr.Arrow3 = &sec.transform();
    rr.myRotAxis_Arrow3 = RotAxis_Arrow3::YAxis;
    rr.speedRear_Arrow3 = 100; // 10 a frame
    rr.minValue_Arrow3 = 0;
    rr.maxValue_Arrow3 = 45;
    rr.bomikiileriac();
    for (int i = 0; i < 5; ++i)
        rt2.frame(kDt);
    EXPECT_NEAR(rr.myRotation_Arrow3.y, 45, 1e-3f); // 20 + 50 held at 45
    EXPECT_NEAR(rr.myRotation_Arrow3.x, 10, 1e-3f);
    EXPECT_NEAR(rr.myRotation_Arrow3.z, 30, 1e-3f);
    Vec3 e = sec.transform().localEuler();
    EXPECT_NEAR(e.x, 10, 1e-2f);
    EXPECT_NEAR(e.y, 45, 1e-2f);
    EXPECT_NEAR(e.z, 30, 1e-2f);
    rr.bomikiileriacdur();
    // Ten frames of 10 degrees are more than the 45 needed, so the result shows the lower bound
    // holding.
    rr.bomikigeriac();
    for (int i = 0; i < 10; ++i)
        rt2.frame(kDt);
    EXPECT_NEAR(rr.myRotation_Arrow3.y, 0, 1e-3f);
}

// With an axis value that matches no enumerator the press adds nothing, so myRotation stays at 5,
// 0, 0. The frame still writes those angles to the transform, which replaces the 60 degrees set
// from outside.
TEST_F(RearArmTest, AnAxisOutsideTheEnumTurnsNothingButStillAppliesTheAngles) {
    r->myRotAxis_Arrow1 = static_cast<RotAxis_Arrow1>(7);
    r->myRotation_Arrow1 = {5, 0, 0};
    r->Arrow1->setLocalEuler({0, 60, 0}); // moved by something else
    r->kepcebirac();
    rt.frame(kDt);
    EXPECT_EQ(r->myRotation_Arrow1, (Vec3{5, 0, 0}));
    EXPECT_NEAR(r->Arrow1->localEuler().x, 5, 1e-3f);
    EXPECT_NEAR(r->Arrow1->localEuler().y, 0, 1e-3f);
}

// Start has to bring the 350 it reads back to -10. Held to the range of -45 to 45 as it stands,
// 350 would become 45 and the section would jump. From -10 one step of 1 gives -9, which the
// transform reports as 351.
TEST_F(RearArmTest, ASectionStartingAtANegativeAngleDoesNotJumpToItsBound) {
    Runtime rt2;
    auto& o = rt2.scene().createObject("Backhoe");
    auto& sec = rt2.scene().createObject("Boom", &o);
    sec.transform().setLocalEuler({-10, 0, 0}); // reads back as 350
    auto& rr = o.add<RearArron>();
    rr.Arrow1 = &sec.transform();
    rr.speedRear_Arrow1 = 10; // 1 a frame
    rr.minValue_Arrow1 = -45;
    rr.maxValue_Arrow1 = 45;
    rr.kepcebirac();
    rt2.frame(kDt);
    EXPECT_NEAR(rr.myRotation_Arrow1.x, -9, 1e-3f);
    EXPECT_NEAR(sec.transform().localEuler().x, 351, 1e-2f);
}

// The pair is assigned after start has run, so the component must look at these fields during the
// frame. The first object is turned by 90 degrees beforehand, so it has to be turned back to face
// along z.
TEST_F(RearArmTest, CylinderAndLinkagePairsAimAtEachOther) {
    auto& a = rt.scene().createObject("A");
    auto& b = rt.scene().createObject("B");
    a.transform().setPosition({1, 0, 0});
    b.transform().setPosition({1, 0, 4});
    r->Det1C = &a.transform();
    r->Det2C = &b.transform();
    a.transform().setEuler({0, 90, 0});
    rt.frame(kDt);
    EXPECT_NEAR(dot(a.transform().forward(), {0, 0, 1}), 1, 1e-4f);
    EXPECT_NEAR(dot(b.transform().forward(), {0, 0, -1}), 1, 1e-4f);
}

// Looks up a sample of fields and handlers by their exact registered spelling; renaming one in the
// registry breaks whatever refers to it by that name. The last step shows that an enum field
// accepts the name of its enumerator as text.
TEST_F(RearArmTest, EveryFieldAndHandlerIsRegistered) {
    const TypeInfo* t = registry::find("RearArron");
    ASSERT_NE(t, nullptr);
    for (const char* f :
         {"targetA_L", "myRotAxis_Arrow4", "speedRear_Arron5", "Det2C", "arkakovakapat", "audioF"})
        EXPECT_NE(t->field(f), nullptr) << f;
    for (const char* h : {"arkaindirdurbuton", "bombkokkapatdur", "Arrow5dowen", "RearliftupR"})
        EXPECT_NE(t->handler(h), nullptr) << h;
    ASSERT_EQ(setField(*r, "myRotAxis_Arrow2", Json("ZAxis"), activeContext()), "");
    EXPECT_EQ(r->myRotAxis_Arrow2, RotAxis_Arrow2::ZAxis);
}

} // namespace
