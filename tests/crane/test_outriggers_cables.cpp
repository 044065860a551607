// Outriggers, rope lines and the lifting cylinder.

#include "CraneFixture.h"

using hy::Key;

namespace {

struct Leg {
    Key a, b, ab;
};

} // namespace

class OutriggerTest : public CraneFixture {
  protected:
    std::array<hy::Transform*, 4> rackT() const {
        return {crane->rackFL, crane->rackFR, crane->rackBL, crane->rackBR};
    }
    std::array<hy::Transform*, 4> supT() const {
        return {crane->supportFL, crane->supportFR, crane->supportBL, crane->supportBR};
    }
    std::array<Leg, 4> rackKeys() const {
        return {Leg{keys->supportsFL_A, keys->supportsFL_B, keys->supportsFL_AB},
                Leg{keys->supportsFR_A, keys->supportsFR_B, keys->supportsFR_AB},
                Leg{keys->supportsBL_A, keys->supportsBL_B, keys->supportsBL_AB},
                Leg{keys->supportsBR_A, keys->supportsBR_B, keys->supportsBR_AB}};
    }
    std::array<Leg, 4> supportKeys() const {
        return {Leg{keys->supportsLiftFL_A, keys->supportsLiftFL_B, keys->supportsLiftFL_AB},
                Leg{keys->supportsLiftFR_A, keys->supportsLiftFR_B, keys->supportsLiftFR_AB},
                Leg{keys->supportsLiftBL_A, keys->supportsLiftBL_B, keys->supportsLiftBL_AB},
                Leg{keys->supportsLiftBR_A, keys->supportsLiftBR_B, keys->supportsLiftBR_AB}};
    }
    float rackY(int l) const { return rackT()[l]->localPosition().y; }
    float supX(int l) const { return supT()[l]->localPosition().x; }
};

TEST_F(OutriggerTest, RackKeysNeedModifierAndCraneMode) {
    crane->onOffCrane_Bool = true;
    const Leg fl = rackKeys()[0];
    hold(fl.a);
    frame();
    EXPECT_FLOAT_EQ(rackY(0), 0.5f);
    // Modifier, A and B together: A wins, the rack goes up.
    hold(fl.b);
    hold(fl.ab);
    frame();
    EXPECT_NEAR(rackY(0), 0.6, 1e-5);
    EXPECT_TRUE(flag("rackFL_Bool"));
    // Crane mode off: no outrigger key acts; the hook never needed releasing.
    crane->onOffCrane_Bool = false;
    frame(2);
    EXPECT_NEAR(rackY(0), 0.6, 1e-5);
    for (Key k : {fl.a, fl.b, fl.ab})
        lift(k);
    // The buttons still act with crane mode off.
    crane->ayaklarikapattir();
    frame();
    crane->ayaklarkapattirdur();
    for (int l = 1; l < 4; ++l)
        EXPECT_NEAR(rackY(l), 0.4, 1e-5);
    EXPECT_NEAR(rackY(0), 0.5, 1e-5);
}

// All four legs in one frame, each by its own keys and its own flag.
TEST_F(OutriggerTest, LegsAreIndependent) {
    crane->onOffCrane_Bool = true;
    auto rk = rackKeys();
    auto sk = supportKeys();
    for (int l = 0; l < 4; ++l) {
        hold(rk[l].ab);
        hold(l % 2 ? rk[l].b : rk[l].a);
        hold(sk[l].ab);
        hold(l % 2 ? sk[l].b : sk[l].a);
    }
    frame();
    for (int l = 0; l < 4; ++l) {
        SCOPED_TRACE(l);
        EXPECT_NEAR(rackY(l), l % 2 ? 0.4 : 0.6, 1e-5);
        // Supports move by their old flag (true: out) before taking the new one.
        EXPECT_NEAR(supX(l), 0.6, 1e-5);
    }
    frame();
    for (int l = 0; l < 4; ++l)
        EXPECT_NEAR(supX(l), l % 2 ? 0.5 : 0.7, 1e-5);
    EXPECT_FALSE(flag("supportFR_Bool"));
    EXPECT_TRUE(flag("supportBL_Bool"));
}

TEST_F(OutriggerTest, RackButtonsLeaveFlagsSetAndStopAtTargets) {
    crane->ayaklarikapattir();
    frame(10);
    crane->ayaklarkapattirdur();
    for (int l = 0; l < 4; ++l)
        EXPECT_FLOAT_EQ(rackY(l), 0);
    for (const char* f : {"rackFL_Bool", "rackFR_Bool", "rackBL_Bool", "rackBR_Bool"})
        EXPECT_FALSE(flag(f));
    // A later key for one leg changes that leg's flag only.
    crane->onOffCrane_Bool = true;
    auto fr = rackKeys()[1];
    hold(fr.ab);
    hold(fr.a);
    frame();
    EXPECT_TRUE(flag("rackFR_Bool"));
    EXPECT_FALSE(flag("rackFL_Bool"));
    EXPECT_NEAR(rackY(1), 0.1, 1e-5);
    // Four legs, four pulls on the engine pitch per frame of the all-racks button.
    lift(fr.ab);
    lift(fr.a);
    frame();
    engine->pitch = 1;
    crane->ayaklariactir();
    frame();
    float p = 1;
    for (int i = 0; i < 4; ++i)
        p += (1.89f - p) * 0.08f;
    EXPECT_NEAR(engine->pitch, p, 1e-5);
}

// The all-supports buttons move without touching the key flags, so a key reversal after
// them first takes one more step outward.
TEST_F(OutriggerTest, SupportButtonsThenKeyReversal) {
    crane->ayakgenisac();
    frame(10);
    crane->ayakgenisacdur();
    for (int l = 0; l < 4; ++l)
        EXPECT_FLOAT_EQ(supX(l), 1);
    EXPECT_FLOAT_EQ(engine->pitch, 1); // no engine sound from these two
    crane->ayakdaraltkapat();
    frame(3);
    crane->ayakdaraltkapatdur();
    EXPECT_NEAR(supX(2), 0.7, 1e-5);
    EXPECT_TRUE(flag("supportFL_Bool"));
    crane->onOffCrane_Bool = true;
    auto fl = supportKeys()[0];
    hold(fl.ab);
    hold(fl.b);
    frame();
    EXPECT_NEAR(supX(0), 0.8, 1e-5);
    frame();
    EXPECT_NEAR(supX(0), 0.7, 1e-5);
}

class CableTest : public CraneFixture {
  protected:
    void SetUp() override {
        CraneFixture::SetUp();
        auto& s = rt.scene();
        hy::PolylineRenderer** lines[5] = {&crane->cableArrow1, &crane->cableHook1, &crane->cableHook2,
                                           &crane->cableHook3, &crane->cableHook4};
        hy::Transform** ends[5][2] = {{&crane->pointCable_1A, &crane->pointCable_2A},
                                      {&crane->pointHook1A, &crane->pointHook2A},
                                      {&crane->pointHook1B, &crane->pointHook2B},
                                      {&crane->pointHook1C, &crane->pointHook2C},
                                      {&crane->pointHook1D, &crane->pointHook2D}};
        for (int i = 0; i < 5; ++i) {
            auto& o = s.createObject("Line" + std::to_string(i));
            *lines[i] = &o.add<hy::PolylineRenderer>();
            // Top ends ride on the boom head, bottom ends on the hook.
            auto& top = s.createObject("Top" + std::to_string(i), crane->arrowToHook->object().parent());
            top.transform().setLocalPosition({float(i), 0, 5});
            auto& bottom = s.createObject("Bottom" + std::to_string(i), hookObj);
            bottom.transform().setLocalPosition({0, float(i), 0});
            *ends[i][0] = &top.transform();
            *ends[i][1] = &bottom.transform();
        }
    }
};

TEST_F(CableTest, LinesAreWorldPositionsRedrawnEveryFrame) {
    crane->cableHook2->widthMultiplier = 3;
    frame(); // crane off: drawn anyway
    hy::PolylineRenderer* lines[5] = {crane->cableArrow1, crane->cableHook1, crane->cableHook2,
                                      crane->cableHook3, crane->cableHook4};
    hy::Transform* tops[5] = {crane->pointCable_1A, crane->pointHook1A, crane->pointHook1B,
                              crane->pointHook1C, crane->pointHook1D};
    hy::Transform* bottoms[5] = {crane->pointCable_2A, crane->pointHook2A, crane->pointHook2B,
                                 crane->pointHook2C, crane->pointHook2D};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(lines[i]->positions.size(), 2u);
        expectNear(lines[i]->positions[0], tops[i]->position());
        expectNear(lines[i]->positions[1], bottoms[i]->position());
    }
    EXPECT_FLOAT_EQ(crane->cableHook2->widthMultiplier, 0.017f);
    EXPECT_FLOAT_EQ(crane->cableHook1->widthMultiplier, 1);
    // Moving the hook moves the lines' lower ends at the next frame.
    hookObj->transform().setPosition({3, -2, 1});
    crane->cableHook2->widthMultiplier = 3;
    frame();
    expectNear(crane->cableHook3->positions[1], crane->pointHook2C->position());
    EXPECT_FLOAT_EQ(crane->cableHook2->widthMultiplier, 0.017f);
}

// Drawn after the button motions and before the key motions of the frame.
TEST_F(CableTest, KeyStepsShowInTheLinesOneFrameLate) {
    startWork();
    hy::Vec3 before = crane->pointCable_1A->position();
    hold(keys->rotationCraneLeft);
    frame();
    expectNear(crane->cableArrow1->positions[0], before);
    EXPECT_GT(distance(crane->pointCable_1A->position(), before), 1e-3f);
    lift(keys->rotationCraneLeft);
    before = crane->pointCable_1A->position();
    crane->kabinsagac();
    frame();
    expectNear(crane->cableArrow1->positions[0], crane->pointCable_1A->position());
    EXPECT_GT(distance(crane->pointCable_1A->position(), before), 1e-3f);
}

TEST_F(CraneFixture, CylinderPartsAimAtEachOther) {
    frame(); // unset: nothing happens
    auto& a = rt.scene().createObject("PisA", &crane->arrow0->object());
    auto& b = rt.scene().createObject("PisB", &crane->rotationCrane->object());
    a.transform().setLocalPosition({0, -1, 1});
    b.transform().setLocalPosition({0, 0, 3});
    crane->pisA = &a.transform();
    crane->pisB = &b.transform();
    crane->kolukaldir();
    frame();
    hy::Vec3 ab = (b.transform().position() - a.transform().position()).normalized();
    expectNear(a.transform().forward(), ab, 1e-4f);
    expectNear(b.transform().forward(), -ab, 1e-4f);
}
