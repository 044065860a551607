// Goal zones: the tag test, the delayed finish panel, the forklift's swaps.

#include "Fixture.h"
#include "platform/physics/Physics.h"
#include "progress/LevelOutcome.h"
#include "progress/PileGoal.h"
#include "progress/kargo.h"
#include "progress/paletkontrol.h"
#include "progress/parket.h"
#include "progress/sensor.h"

#include <functional>

namespace {

// Drives the goal zones by calling their volume callbacks directly with a collider, then runs time
// forward and looks at which objects are active. GoalTest sets up a hidden finish panel, a sound
// source and two colliders: one tagged "Cargo", which the zones react to, and one tagged "Player",
// which they must ignore. Delayed panels are checked just before and just after they are due.
// PileGoalTest builds a pile goal on the same base, and a table-driven test marks the level lost
// at different moments and expects no win.
class GoalTest : public ProgressTest {
  protected:
    // The panel starts hidden, so a test that finds it active knows a zone showed it. Calling this
    // again within a test replaces every pointer below with objects of the newly opened scene.
    void SetUp() override {
        ProgressTest::SetUp();
        open("oyun");
        finish = &make("Finish");
        finish->setActive(false);
        ses = &make("Sound").add<hy::AudioSource>();
        cargo = &make("Cargo").add<hy::BoxCollider>();
        cargo->object().setTag("Cargo");
        other = &make("Truck").add<hy::BoxCollider>();
        other->object().setTag("Player");
    }
    hy::SceneObject* finish = nullptr;
    hy::AudioSource* ses = nullptr;
    hy::Collider* cargo = nullptr;
    hy::Collider* other = nullptr;
};

TEST_F(GoalTest, SensorShowsThePanelThreeSecondsAfterEachEntry) {
    auto& s = make("Zone").add<sensor>();
    s.finish = finish;
    s.ses = ses;
    frames(1);
    s.onVolumeEnter(*other);
    EXPECT_EQ(ses->playCount(), 0);
    // Entries at 0 s and 1 s are due at 3 s and 4 s. The first is checked at 2.95 s and 3.05 s;
    // the panel is then hidden by hand, so its return by 4.05 s can only come from the second
    // wait.
    s.onVolumeEnter(*cargo);
    EXPECT_EQ(ses->playCount(), 1);
    run(1);
    s.onVolumeEnter(*cargo); // left and came back: a second wait of its own
    EXPECT_EQ(ses->playCount(), 2);
    run(1.95);
    EXPECT_FALSE(finish->activeSelf());
    run(0.1);
    EXPECT_TRUE(finish->activeSelf());
    finish->setActive(false);
    run(1);
    EXPECT_TRUE(finish->activeSelf());
}

TEST_F(GoalTest, SensorWaitStandsStillWhileTimeIsPausedAndEndsWithItsObject) {
    auto& s = make("Zone").add<sensor>();
    s.finish = finish;
    s.ses = ses;
    frames(1);
    rt.time().setScale(0);
    s.onVolumeEnter(*cargo);
    // The sound comes from the entry call itself, so it plays even at time scale 0; only the wait
    // needs time to move.
    EXPECT_EQ(ses->playCount(), 1);
    frames(600);
    EXPECT_FALSE(finish->activeSelf());
    rt.time().setScale(1);
    run(3.05);
    EXPECT_TRUE(finish->activeSelf());

    finish->setActive(false);
    s.onVolumeEnter(*cargo);
    // Deactivating the zone's object must drop the running wait: 4 s is longer than the 3 s it
    // needed, yet the panel stays hidden.
    s.object().setActive(false);
    run(4);
    EXPECT_FALSE(finish->activeSelf());
}

TEST_F(GoalTest, KargoSwapsPalletsHidesSixBoxesAndShowsThePanelLater) {
    auto& k = make("Zone").add<kargo>();
    k.finish = finish;
    k.ses = ses;
    k.forklift_paletler = &make("OnFork");
    k.bicakpalet = &make("Blade");
    k.sensor_paletler = &make("Placed");
    k.sensor_paletler->setActive(false);
    // Eight boxes are two more than the zone hides, so 0 to 5 must go while 6 and 7 stay.
    for (int i = 0; i < 8; ++i)
        k.box.push_back(&make("Box" + std::to_string(i)));
    frames(1);
    k.onVolumeEnter(*other);
    EXPECT_TRUE(k.forklift_paletler->activeSelf());
    k.onVolumeEnter(*cargo);
    EXPECT_FALSE(k.forklift_paletler->activeSelf());
    EXPECT_FALSE(k.bicakpalet->activeSelf());
    EXPECT_TRUE(k.sensor_paletler->activeSelf());
    EXPECT_EQ(ses->playCount(), 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(k.box[i]->activeSelf(), i >= 6) << i;
    EXPECT_FALSE(finish->activeSelf());
    run(3.05);
    EXPECT_TRUE(finish->activeSelf());

    // A shorter list hides what it has.
    k.box.resize(2);
    k.box[0]->setActive(true);
    k.box[1]->setActive(true);
    // With only two boxes in the list, the zone must stop at its end instead of reaching for six.
    k.onVolumeEnter(*cargo);
    EXPECT_FALSE(k.box[0]->activeSelf());
    EXPECT_FALSE(k.box[1]->activeSelf());
}

TEST_F(GoalTest, ParketShowsThePanelAtOnceForCargoOnly) {
    auto& p = make("Zone").add<parket>();
    p.finsih = finish;
    // No frame is run in this test, so the panel has to be switched inside the entry call, without
    // a wait.
    p.onVolumeEnter(*other);
    EXPECT_FALSE(finish->activeSelf());
    p.onVolumeEnter(*cargo);
    EXPECT_TRUE(finish->activeSelf());
}

TEST_F(GoalTest, PaletkontrolRepeatsItsSequenceWhileTheLoadStays) {
    auto& first = make("First");
    auto& pk = first.add<paletkontrol>();
    pk.ilkhedef = &make("Target1");
    pk.sonrakihedef = &make("Target2");
    pk.sonrakihedef->setActive(false);
    pk.okisaret = &make("Arrow");
    pk.bicakpalet = &make("Blade");
    pk.bicakpalet->setActive(false);
    pk.tasinanpalet = &make("Pallet");
    pk.kamera = &make("Camera");
    pk.ses = ses;
    pk.onVolumeStay(*other);
    EXPECT_TRUE(pk.ilkhedef->activeSelf());
    EXPECT_EQ(ses->playCount(), 0);
    // Two stay calls give two sounds, since nothing latches after the first. The switches are set
    // to fixed states and not toggled, so the second call leaves them as they were.
    pk.onVolumeStay(*cargo);
    pk.onVolumeStay(*cargo);
    EXPECT_FALSE(pk.ilkhedef->activeSelf());
    EXPECT_TRUE(pk.sonrakihedef->activeSelf());
    EXPECT_FALSE(pk.okisaret->activeSelf());
    EXPECT_TRUE(pk.bicakpalet->activeSelf());
    EXPECT_FALSE(pk.tasinanpalet->activeSelf());
    EXPECT_FALSE(pk.kamera->activeSelf());
    EXPECT_EQ(ses->playCount(), 2);
}

// Once the level is lost (its countdown ran out, the fourth hit), no goal zone wins it:
// not a load that arrives afterwards, nor one whose wait was running when the level was
// lost. A zone ignores the late load altogether: no delivery sound, no pallet swap.
TEST_F(GoalTest, NoGoalZoneWinsALostLevel) {
    enum Kind { Sensor, Kargo, Parket, Pile };
    // Before is ahead of the arrival, During is 1.5 s into the wait, and Never leaves the level
    // winnable, which proves that the same setup does win otherwise.
    enum When { Before, During, Never };
    struct Case {
        Kind kind;
        When lost;
        // Expected for both the panel and outcome::won(). Parket has no During row because it wins
        // in the entry call and has no wait to interrupt.
        bool won;
    } cases[] = {
        {Sensor, Before, false}, {Sensor, During, false}, {Sensor, Never, true},   {Kargo, Before, false},
        {Kargo, During, false},  {Kargo, Never, true},    {Parket, Before, false}, {Parket, Never, true},
        {Pile, Before, false},   {Pile, During, false},   {Pile, Never, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " lost " << c.lost);
        SetUp(); // a fresh scene: the previous case's loss stays with its scene
        hy::SceneObject* carried = &make("OnFork");
        // Each branch stores its zone's entry call here, so the timeline below is the same for
        // every kind.
        std::function<void()> arrive;
        if (c.kind == Sensor) {
            auto& s = make("Zone").add<sensor>();
            s.finish = finish;
            s.ses = ses;
            arrive = [&s, this] { s.onVolumeEnter(*cargo); };
        } else if (c.kind == Kargo) {
            auto& k = make("Zone").add<kargo>();
            k.finish = finish;
            k.ses = ses;
            // The other pallet objects and the box list stay unset, and the Never row still
            // expects a win, so the zone must cope without them.
            k.forklift_paletler = carried;
            arrive = [&k, this] { k.onVolumeEnter(*cargo); };
        } else if (c.kind == Parket) {
            auto& p = make("Zone").add<parket>();
            p.finsih = finish;
            arrive = [&p, this] { p.onVolumeEnter(*cargo); };
        } else {
            auto& g = make("Zone").add<PileGoal>();
            g.finish = finish;
            g.needed = 1;
            // Matches the 3 s wait of the sensor and kargo zones, so one timeline fits all: the
            // loss falls at 1.5 s and the check at 3.5 s.
            g.hold = 3;
            arrive = [&g, this] { g.onVolumeEnter(*cargo); };
        }
        frames(1);
        if (c.lost == Before) outcome::markLost();
        arrive();
        run(1.5);
        if (c.lost == During) outcome::markLost();
        run(2);
        EXPECT_EQ(finish->activeSelf(), c.won);
        EXPECT_EQ(outcome::won(), c.won);
        // A late load must leave no trace: the sensor and kargo zones hold the sound, and kargo
        // would hide the carried pallets. During is left out because its load arrived while the
        // level was still open, so those effects are allowed.
        if (c.lost == Before) {
            EXPECT_EQ(ses->playCount(), 0);
            EXPECT_TRUE(carried->activeSelf());
        }
    }
}

} // namespace

// A pile goal counts bodies of loose material, not colliders, and only what stays.
class PileGoalTest : public GoalTest {
  protected:
    void SetUp() override {
        GoalTest::SetUp();
        lit = &make("Lit");
        lit->setActive(false);
        goal = &make("Goal").add<PileGoal>();
        goal->finish = finish;
        goal->lit = lit;
        goal->label = &make("Count").add<hy::Text>();
        // Two bodies are needed for 2 s, so a single clod can never win, however many colliders it
        // has.
        goal->needed = 2;
        goal->hold = 2;
        frames(1);
    }
    // A body tagged "Cargo" with a collider of its own and one on a child, as a clod
    // that a scene builds of two boxes has.
    std::pair<hy::Collider*, hy::Collider*> clod(const std::string& name) {
        // Only the parent gets the tag and the rigid body. The child's collider is untagged, so
        // the goal has to trace it back to its body to count it.
        auto& o = make(name);
        o.setTag("Cargo");
        o.add<hy::RigidBody>();
        auto* a = &o.add<hy::BoxCollider>();
        auto* b = &make(name + "Top", &o).add<hy::BoxCollider>();
        return {a, b};
    }
    hy::SceneObject* lit = nullptr;
    PileGoal* goal = nullptr;
};

TEST_F(PileGoalTest, ABodyCountsOnceWhileAnyOfItsCollidersIsInside) {
    auto [a, b] = clod("Clod");
    goal->onVolumeEnter(*other); // the truck: not loose material
    goal->onVolumeEnter(*a);
    goal->onVolumeEnter(*b);
    EXPECT_EQ(goal->count(), 1);
    EXPECT_EQ(goal->label->text, "1 / 2");
    // The child's collider is still inside, so the body keeps counting until that one leaves too.
    goal->onVolumeLeave(*a);
    EXPECT_EQ(goal->count(), 1);
    goal->onVolumeLeave(*b);
    // The truck was never counted, so its leaving must not pull the count below 0.
    goal->onVolumeLeave(*other);
    EXPECT_EQ(goal->count(), 0);
    EXPECT_EQ(goal->label->text, "0 / 2");
}

TEST_F(PileGoalTest, TheCountMustHoldForTheHoldTimeAndALoadPassingThroughDoesNotCount) {
    auto [a, aTop] = clod("A");
    auto [b, bTop] = clod("B");
    goal->onVolumeEnter(*a);
    goal->onVolumeEnter(*b);
    EXPECT_TRUE(lit->activeSelf());
    // The hold has run 1.5 s of its 2 s when B leaves. One more second makes 2.5 s since the count
    // was first reached, so the panel would show here if the hold were not cancelled.
    run(1.5);
    goal->onVolumeLeave(*b); // pushed through and out again
    EXPECT_FALSE(lit->activeSelf());
    run(1);
    EXPECT_FALSE(finish->activeSelf());
    // B returns by its other collider, which must count just as well. The checks at 1.9 s and 2.05
    // s show that the earlier 1.5 s is not carried over.
    goal->onVolumeEnter(*bTop); // back in: the hold starts again
    run(1.9);
    EXPECT_FALSE(finish->activeSelf());
    run(0.15);
    EXPECT_TRUE(finish->activeSelf());
    // Once won it stays won: a load leaving afterwards does not hide or reshow the panel.
    finish->setActive(false);
    goal->onVolumeLeave(*bTop);
    goal->onVolumeEnter(*bTop);
    // Longer than the 2 s hold, so a goal that started over after its win would have shown the
    // panel again.
    run(3);
    EXPECT_FALSE(finish->activeSelf());
}

namespace {
class SetDownTest : public GoalTest {
  protected:
    void SetUp() override {
        GoalTest::SetUp();
        auto& z = make("SetDownZone");
        auto& box = z.add<hy::BoxCollider>();
        box.isTrigger = true;
        box.center = {0, 1, 0};
        box.size = {3, 2, 3};
        s = &z.add<sensor>();
        s->finish = finish;
        s->ses = ses;
        s->setDown = true;
        s->delay = 2;
        auto& o = make("Crate");
        o.setTag("Cargo");
        o.add<hy::RigidBody>().setKinematic(true);
        crate = &o.add<hy::BoxCollider>();
        crate->size = {1.2f, 1.2f, 1.2f};
        frames(1);
    }
    void at(float y) { crate->transform().setPosition({0, y, 0}); }
    sensor* s = nullptr;
    hy::BoxCollider* crate = nullptr;
};
} // namespace

TEST_F(SetDownTest, ALoadCountsOnlyOnceItLiesStillOnTheFloor) {
    // The zone's trigger sees the crate through the physics world's own contacts.
    at(2.0f); // hanging in the zone's volume, its underside 1.4 m up
    run(3);
    EXPECT_EQ(ses->playCount(), 0);
    at(0.62f); // set down (2 cm of settling)
    run(0.9);
    EXPECT_EQ(ses->playCount(), 0);
    at(2.0f); // lifted again before a second: the rest starts over
    run(0.5);
    at(0.62f);
    run(0.9);
    EXPECT_EQ(ses->playCount(), 0);
    run(0.15);
    EXPECT_EQ(ses->playCount(), 1);
    run(1.9);
    EXPECT_FALSE(finish->activeSelf());
    run(0.15);
    EXPECT_TRUE(finish->activeSelf());
    run(3);
    EXPECT_EQ(ses->playCount(), 1); // delivered once
}

TEST_F(PileGoalTest, WithClearTheMachineMustLeaveTheAreaAndOnlyStillLoadsCount) {
    goal->clear = true;
    goal->restSpeed = 0.3f;
    auto [a, aTop] = clod("A");
    auto [b, bTop] = clod("B");
    a->attachedBody()->setKinematic(true);
    b->attachedBody()->setKinematic(true);
    auto& blade = make("Blade", &other->object()).add<hy::BoxCollider>(); // a part of the machine
    goal->onVolumeEnter(*a);
    goal->onVolumeEnter(*b);
    goal->onVolumeEnter(blade); // still pushing them
    run(3);
    EXPECT_FALSE(finish->activeSelf());
    EXPECT_EQ(goal->label->text, "2 / 2  back away");
    goal->onVolumeLeave(blade);
    frames(1);
    EXPECT_EQ(goal->label->text, "2 / 2");
    run(2.05);
    EXPECT_TRUE(finish->activeSelf());
}
