// The crane's dispatcher, its motions, the hook and its gates.

#include "CraneFixture.h"

using hy::Key;

namespace {

struct Opposed {
    const char* name;
    Key KeyController::*first;
    Key KeyController::*second;
    Key KeyController::*modifier; // null: the group has none
};

} // namespace

// Both keys of a group held: the first-tested one acts alone.
TEST_F(CraneFixture, FirstTestedKeyOfEachGroupWins) {
    startWork();
    const Opposed groups[] = {
        {"slew", &KeyController::rotationCraneLeft, &KeyController::rotationCraneRight, nullptr},
        {"boom", &KeyController::arrowUp, &KeyController::arrowDown, nullptr},
        {"telescope", &KeyController::arrowForward_A, &KeyController::arrowBack_B, &KeyController::arrow_AB},
        {"winch", &KeyController::hookUp_A, &KeyController::hookDown_B, &KeyController::hook_AB},
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.name);
        float slew0 = slew(), boom0 = boomX(), limit0 = crane->limitHook;
        hy::Vec3 sec0 = sections[0]->transform().localPosition();
        hold(keys->*g.first);
        hold(keys->*g.second);
        if (g.modifier) hold(keys->*g.modifier);
        frame();
        lift(keys->*g.first);
        lift(keys->*g.second);
        if (g.modifier) lift(keys->*g.modifier);
        frame();
        if (g.first == &KeyController::rotationCraneLeft)
            EXPECT_NEAR(slew() - slew0, 1, 1e-3);
        else
            EXPECT_NEAR(slew() - slew0, 0, 1e-4);
        if (g.first == &KeyController::arrowUp)
            EXPECT_NEAR(boomX() - boom0, 1, 1e-3);
        else
            EXPECT_NEAR(boomX() - boom0, 0, 1e-4);
        if (g.first == &KeyController::arrowForward_A)
            EXPECT_NEAR(sections[0]->transform().localPosition().z - sec0.z, 0.1, 1e-4);
        else
            EXPECT_NEAR(sections[0]->transform().localPosition().z - sec0.z, 0, 1e-5);
        if (g.first == &KeyController::hookUp_A)
            EXPECT_NEAR(crane->limitHook - limit0, 0.1, 1e-4);
        else
            EXPECT_NEAR(crane->limitHook - limit0, 0, 1e-5);
    }
}

TEST_F(CraneFixture, GroupKeysNeedTheirModifier) {
    startWork();
    hold(keys->arrowForward_A);
    hold(keys->hookUp_A);
    hold(keys->hookDown_B);
    frame(3);
    expectNear(sections[0]->transform().localPosition(), {0, 0, 0});
    EXPECT_FLOAT_EQ(crane->limitHook, 1);
    // The modifier alone moves nothing either; with it the held A keys act.
    lift(keys->arrowForward_A);
    lift(keys->hookUp_A);
    lift(keys->hookDown_B);
    hold(keys->arrow_AB);
    hold(keys->hook_AB);
    frame();
    EXPECT_FLOAT_EQ(crane->limitHook, 1);
    hold(keys->hookDown_B);
    frame();
    EXPECT_NEAR(crane->limitHook, 0.9, 1e-5);
}

// Keys act only with crane mode on and the hook released by its key; buttons always act.
TEST_F(CraneFixture, KeyGatesAndUngatedButtons) {
    struct Case {
        const char* name;
        bool craneMode;
    };
    frame(); // the boom's angle is read before the first frame
    for (const Case& c : {Case{"crane mode off", false}, Case{"hook stowed", true}}) {
        SCOPED_TRACE(c.name);
        crane->onOffCrane_Bool = c.craneMode;
        float slew0 = slew(), boom0 = boomX(), limit0 = crane->limitHook;
        for (Key k : {keys->rotationCraneLeft, keys->arrowUp, keys->arrowForward_A, keys->arrow_AB,
                      keys->hookUp_A, keys->hook_AB})
            hold(k);
        frame(2);
        for (Key k : {keys->rotationCraneLeft, keys->arrowUp, keys->arrowForward_A, keys->arrow_AB,
                      keys->hookUp_A, keys->hook_AB})
            lift(k);
        frame();
        EXPECT_NEAR(slew(), slew0, 1e-4);
        EXPECT_NEAR(boomX(), boom0, 1e-4);
        EXPECT_FLOAT_EQ(crane->limitHook, limit0);
        expectNear(sections[0]->transform().localPosition(), {0, 0, 0});
    }
    // The same motions from buttons, crane mode off and hook stowed.
    crane->onOffCrane_Bool = false;
    crane->kabinsagac();
    crane->kolukaldir();
    crane->koluzatac();
    crane->halatindirac();
    frame();
    crane->kabinsagacdur();
    crane->kolkaldirdur();
    crane->koluzaltdur();
    crane->halatindiracdur();
    frame();
    EXPECT_NEAR(slew(), 1, 1e-3);
    EXPECT_NEAR(boomX(), 11, 1e-3);
    EXPECT_NEAR(crane->limitHook, 1.1, 1e-5);
    expectNear(sections[0]->transform().localPosition(), {0, 0, 0.1f});
}

TEST_F(CraneFixture, ButtonAndKeyInOneFrameMakeTwoSteps) {
    startWork();
    crane->kabinsagac();
    hold(keys->rotationCraneLeft);
    frame();
    EXPECT_NEAR(slew(), 2, 1e-3);
    EXPECT_NEAR(panel->rotZ, -2, 1e-4);
}

// Slewing: clockwise seen from above for rotationCraneLeft / kabinsagac; the panel angle
// runs the other way and is never wrapped.
TEST_F(CraneFixture, SlewDirectionAndPanelAngle) {
    crane->kabinsagac();
    frame(90);
    hy::Vec3 fwd = crane->rotationCrane->forward();
    EXPECT_NEAR(fwd.x, 1, 1e-3); // +z turned toward +x
    EXPECT_NEAR(panel->rotZ, -90, 1e-3);
    EXPECT_EQ(panel->textRotation->text, "-90");
    frame(300);
    EXPECT_NEAR(panel->rotZ, -390, 1e-2);
    crane->kabinsagacdur();
    crane->kabinsolac();
    frame(10);
    EXPECT_NEAR(panel->rotZ, -380, 1e-2);
}

TEST_F(CraneFixture, BoomStopsAtBoundWhilePanelKeepsCounting) {
    crane->kolukaldir();
    frame(5); // 10 -> 12 in two steps, then held at the bound
    EXPECT_NEAR(boomX(), 12, 1e-4);
    EXPECT_NEAR(crane->arrow0->localEuler().x, 12, 1e-3);
    EXPECT_NEAR(panel->arrowPos2, 50 - 5, 1e-4);
    crane->kolkaldirdur();
    crane->koluindir();
    frame(3);
    EXPECT_NEAR(boomX(), 9, 1e-4);
    EXPECT_EQ(panel->meterArrowPos2, 3);
    // The readout shows the counter as it stood before the step's own increment.
    EXPECT_EQ(panel->textPosition2->text, "2");
    crane->kolindirdur();
    crane->koluindir();
    frame(20);
    EXPECT_NEAR(boomX(), 0, 1e-4);
    EXPECT_EQ(panel->meterArrowPos2, 23);
}

// The first step after a reversal still moves toward the previous direction's targets.
TEST_F(CraneFixture, TelescopeFirstStepAfterReversal) {
    crane->koluzatac();
    frame(3);
    crane->koluzaltdur();
    expectNear(sections[1]->transform().localPosition(), {0, 0, 0.3f});
    crane->kolkisaltac();
    frame();
    expectNear(sections[1]->transform().localPosition(), {0, 0, 0.4f});
    EXPECT_FALSE(flag("arrowFor_Bool"));
    frame();
    expectNear(sections[1]->transform().localPosition(), {0, 0, 0.3f});
    frame(10);
    for (auto* s : sections)
        expectNear(s->transform().localPosition(), {0, 0, 0});
    crane->kolkisaltdur();
    // The first extend step still retracts (nothing left to retract); each section then
    // lands exactly on its target.
    crane->koluzatac();
    frame(45);
    for (int i = 0; i < 4; ++i)
        expectNear(sections[i]->transform().localPosition(), {0, 0, float(i + 1)});
}

// The TELESCOPE reading grows as the sections draw out and is back at 0 drawn in, where
// the stow gate wants it.
TEST_F(CraneFixture, TelescopeReadingGrowsDrawnOut) {
    crane->koluzatac();
    frame(10);
    crane->koluzaltdur();
    const int out = std::stoi(panel->textPosition1->text);
    EXPECT_GT(out, 5);
    EXPECT_GT(sections[0]->transform().localPosition().z, 0.5f);
    crane->kolkisaltac();
    frame(4);
    EXPECT_LT(std::stoi(panel->textPosition1->text), out);
    frame(20);
    crane->kolkisaltdur();
    expectNear(sections[0]->transform().localPosition(), {0, 0, 0});
    EXPECT_EQ(panel->textPosition1->text, "0");
}

TEST_F(CraneFixture, HaulInStopsOneStepBelowZeroByKeyButtonOrBoth) {
    startWork();
    enum Input { Key, Button, Both };
    for (Input in : {Key, Button, Both}) {
        SCOPED_TRACE(in);
        crane->limitHook = 0.05f;
        if (in != Button) {
            hold(keys->hook_AB);
            hold(keys->hookDown_B);
        }
        if (in != Key) crane->halatkaldirac();
        // Both held: the button's step takes the rope below 0, so the key's stops.
        frame();
        EXPECT_NEAR(crane->limitHook, -0.05, 1e-5);
        frame(3);
        EXPECT_NEAR(crane->limitHook, -0.05, 1e-5);
        EXPECT_FALSE(flag("stopHook"));
        lift(keys->hookDown_B);
        lift(keys->hook_AB);
        crane->halatkaldiracdur();
        frame();

        // Paying out lifts it again, and haul-in resumes once it is not below 0.
        crane->halatindirac();
        frame();
        crane->halatindiracdur();
        EXPECT_NEAR(crane->limitHook, 0.05, 1e-5);
        crane->halatkaldirac();
        frame();
        crane->halatkaldiracdur();
        EXPECT_NEAR(crane->limitHook, -0.05, 1e-5);
        frame();
    }
}

TEST_F(CraneFixture, HookKeyReleasesWithJointAndForce) {
    crane->onOffCrane_Bool = true;
    tap(keys->onOffHook);
    EXPECT_FALSE(crane->onHook_Bool);
    EXPECT_TRUE(flag("startArrow_Bool"));
    EXPECT_FALSE(dopCable->activeSelf());
    EXPECT_FALSE(hookBody->isKinematic());
    EXPECT_FLOAT_EQ(hookBody->drag, 2);
    auto* joint = hookObj->get<hy::ConfigurableJoint>();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->connectedBody, headBody);
    EXPECT_EQ(joint->xMotion, hy::JointMotion::Locked);
    EXPECT_EQ(joint->yMotion, hy::JointMotion::Limited);
    EXPECT_EQ(joint->zMotion, hy::JointMotion::Locked);
    EXPECT_EQ(joint->angularXMotion, hy::JointMotion::Free);
    EXPECT_EQ(joint->angularYMotion, hy::JointMotion::Locked);
    EXPECT_EQ(joint->angularZMotion, hy::JointMotion::Free);
    expectNear(joint->anchor, {0, 0.62f, 0});
    // No limit until the first winch step: the hook is held where it was released.
    EXPECT_FLOAT_EQ(joint->linearLimit.limit, 0);
    auto* force = hookObj->get<hy::ConstantForce>();
    ASSERT_NE(force, nullptr);
    expectNear(force->force, {0, 0.01f, 0});
    // The power panel hears that the hook is out from the next dispatcher run on.
    frame();
    EXPECT_FALSE(power->checkOoOffCraneTruck);
    // Every winch step hands the joint the rope length and the force again.
    force->force = {};
    crane->halatindirac();
    frame();
    EXPECT_NEAR(joint->linearLimit.limit, 1.1, 1e-5);
    EXPECT_EQ(joint->linearLimit.bounciness, 0);
    EXPECT_EQ(joint->linearLimit.contactDistance, 0);
    expectNear(force->force, {0, 0.01f, 0});
}

TEST_F(CraneFixture, HookKeyStowsOnlyWhenAllReadoutsReadZero) {
    startWork();
    crane->kabinsagac();
    frame(2);
    crane->kabinsagacdur();
    struct Case {
        const char* rot;
        const char* pos1;
        const char* pos2;
        bool stows;
    };
    const Case cases[] = {
        {"-2", "0", "0", false},  {"0", "1", "0", false}, {"0", "0", "1", false},
        {"360", "0", "0", false}, {"0", "0", "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rot) + " " + c.pos1 + " " + c.pos2);
        panel->textRotation->text = c.rot;
        panel->textPosition1->text = c.pos1;
        panel->textPosition2->text = c.pos2;
        frame(); // the panel recomputes its indicator
        tap(keys->onOffHook);
        EXPECT_EQ(crane->onHook_Bool, c.stows);
        EXPECT_EQ(hookBody->isKinematic(), c.stows);
        EXPECT_EQ(hookObj->get<hy::ConfigurableJoint>() == nullptr, c.stows);
    }
    EXPECT_EQ(hookObj->get<hy::ConstantForce>(), nullptr);
    EXPECT_FALSE(flag("startArrow_Bool"));
    EXPECT_TRUE(dopCable->activeSelf());
    expectNear(hookObj->transform().position(), crane->onHookPoint->position());
    EXPECT_LT(hy::angleBetween(hookObj->transform().rotation(), crane->onHookPoint->rotation()), 0.01f);
    frame();
    EXPECT_TRUE(power->checkOoOffCraneTruck);
    // Stowed again, the keys are refused.
    hold(keys->rotationCraneLeft);
    frame();
    EXPECT_NEAR(slew(), 2, 1e-3);
}

TEST_F(CraneFixture, HookKeyNeedsCraneMode) {
    tap(keys->onOffHook);
    EXPECT_TRUE(crane->onHook_Bool);
    EXPECT_TRUE(hookBody->isKinematic());
    startWork();
    crane->onOffCrane_Bool = false;
    tap(keys->onOffHook);
    EXPECT_FALSE(crane->onHook_Bool);
}

// The buttons move the hook only, and twice in a row leave one joint and one force.
TEST_F(CraneFixture, HookButtonsMoveTheHookOnly) {
    crane->hokac();
    crane->hokac();
    EXPECT_EQ(hookObj->getAll<hy::ConfigurableJoint>().size(), 1u);
    EXPECT_EQ(hookObj->getAll<hy::ConstantForce>().size(), 1u);
    EXPECT_TRUE(crane->onHook_Bool);
    EXPECT_FALSE(flag("startArrow_Bool"));
    EXPECT_FALSE(dopCable->activeSelf());
    crane->hokkapat();
    crane->hokkapat();
    EXPECT_TRUE(hookBody->isKinematic());
    EXPECT_EQ(hookObj->get<hy::ConfigurableJoint>(), nullptr);
    // OnOffHook follows onHook_Bool, which only the key changes.
    crane->OnOffHook();
    EXPECT_NE(hookObj->get<hy::ConfigurableJoint>(), nullptr);
}

// The carrier drives off with its hook: a stowed hook rides on its stowing point, a hanging
// one is left to its joint.
TEST_F(CraneFixture, StowedHookRidesOnItsStowingPoint) {
    hy::Transform& carrier = rt.scene().find("Crane")->transform();
    carrier.setPosition({3, 0, 7});
    carrier.setRotation(hy::Quat::euler(0, 30, 0));
    frame(1);
    expectNear(hookObj->transform().position(), crane->onHookPoint->position());
    EXPECT_NEAR(std::fabs(hy::dot(hookObj->transform().rotation(), crane->onHookPoint->rotation())), 1.0f,
                1e-5f);

    crane->hokac();
    carrier.setPosition({-4, 0, 0});
    frame(1);
    EXPECT_GT(hy::distance(hookObj->transform().position(), crane->onHookPoint->position()), 1.0f);
}

TEST_F(CraneFixture, WinchWithHookStowedChangesOnlyTheLength) {
    crane->halatindirac();
    frame(2);
    EXPECT_NEAR(crane->limitHook, 1.2, 1e-5);
    EXPECT_EQ(hookObj->get<hy::ConfigurableJoint>(), nullptr);
    EXPECT_TRUE(hookBody->isKinematic());
}

TEST_F(CraneFixture, CraneWorkPullsEnginePitchTowardTop) {
    crane->kabinsagac();
    frame();
    float p1 = 1 + (1.89f - 1) * 0.08f;
    EXPECT_NEAR(engine->pitch, p1, 1e-5);
    // One per motion step: two motions in a frame pull twice.
    crane->kolukaldir();
    frame();
    float p2 = p1 + (1.89f - p1) * 0.08f;
    EXPECT_NEAR(engine->pitch, p2 + (1.89f - p2) * 0.08f, 1e-5);
}
