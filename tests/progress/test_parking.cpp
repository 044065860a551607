// The parking judge, its bay zones, the obstacles and the level countdown.

#include "Fixture.h"
#include "platform/physics/Physics.h"
#include "progress/CollisionItem.h"
#include "progress/CollisionItemCar.h"
#include "progress/CountdownClock.h"
#include "progress/Keys.h"
#include "progress/LevelOutcome.h"
#include "progress/ParkingManager.h"
#include "progress/ParkingTrigger.h"
#include "progress/TimeDown.h"
#include "progress/TriggerFrontBack.h"

namespace {

// Tests how a parking level is won and lost, with a judge, its panels and texts and a truck built
// by hand in a scene. Six flags on the judge say that the truck is in the bay. Tests set them
// directly or through the zone scripts, then run time past the four seconds a win needs. Obstacles
// report hits to the judge, and the judge's own time limit or a separate TimeDown can lose the
// level. The outcome functions hold one result per scene, and the first one decided stands.
class ParkingTest : public ProgressTest {
  protected:
    // Table tests call this again for each row and rely on a full reset: a new scene, new pointers
    // and an empty store. Otherwise totals such as TotalPassed would grow from row to row instead
    // of being 1 each time.
    void SetUp() override {
        ProgressTest::SetUp();
        open("oyun");
        auto& judgeObj = make("Manager");
        judgeObj.setTag(tags::Manager);
        j = &judgeObj.add<ParkingManager>();
        j->FinishMenu = finish = hidden("Finish");
        j->FailedMenu = hidden("Failed");
        j->TimerCountMen = hidden("Parking Countdown");
        j->TimeDownMenu = &make("Time Limit Panel");
        j->Controller = &make("Controls");
        j->CountDownText = text("Countdown Digits");
        j->CollistionCountText = text("Collisions");
        j->FinishScoreText = text("Award");
        j->bestTime = text("Best");
        j->currentTime = text("Current");
        j->_text = text("Time Limit");
        j->star1 = hidden("Star1");
        j->star2 = hidden("Star2");
        j->star3 = hidden("Star3");
        j->AlarmSound = &make("Alarm").add<hy::AudioSource>();
        // The two clips differ by name so that a test can tell from the source which one was
        // chosen.
        j->clipSucces = {"win"};
        j->clipLost = {"lost"};
        auto& bay = make("Bay").add<hy::MeshRenderer>();
        bay.material = &rt.scene().material("BayMark");
        j->ParkRenderer = &bay;
        // Four different awards, for 0, 1, 2 and 3 collisions, so the coins paid show which one
        // was used.
        j->CollisionScore0 = 300;
        j->CollisionScore1 = 200;
        j->CollisionScore2 = 100;
        j->CollisionScore3 = 50;
        // The Player tag is what obstacles and bay zones look for, and the body is what the judge
        // freezes at the end.
        auto& truck = make("Truck");
        truck.setTag(tags::Player);
        body = &truck.add<hy::RigidBody>();
    }
    hy::SceneObject* hidden(const std::string& name) {
        auto& o = make(name);
        o.setActive(false);
        return &o;
    }
    hy::Text* text(const std::string& name) { return &make(name).add<hy::Text>(); }
    // Does the work of the zones. This scene has none that would change the flags, so they keep
    // their value until the next call.
    void park(bool on) { j->t0 = j->t1 = j->t2 = j->t3 = j->tFront = j->tBack = on; }
    // Read from the panel itself: the judge may have been destroyed (the fourth hit).
    bool won() const { return finish->activeSelf(); }

    ParkingManager* j = nullptr;
    hy::SceneObject* finish = nullptr;
    // Belongs to the current scene, as do the other two, and is set again by each SetUp.
    hy::RigidBody* body = nullptr;
};

TEST_F(ParkingTest, StartShowsTheTimeLimitPanelOnlyWithATimeLimit) {
    frames(1);
    // The panel was created visible and no time limit is set, so the judge itself must have hidden
    // it.
    EXPECT_FALSE(j->TimeDownMenu->activeSelf());
    EXPECT_EQ(j->CountDownText->text, "3");
    // SetUp assigns no such source, so after its first frame the judge has to have one of its own.
    ASSERT_NE(j->winLossSource(), nullptr);
    EXPECT_FALSE(j->winLossSource()->loop);
    EXPECT_FALSE(j->winLossSource()->playing());
}

TEST_F(ParkingTest, WinsAfterFourSecondsParkedWithTheAwardOfItsCollisions) {
    struct Case {
        int collisions;
        int award;
        const char* starShown; // null: none
        int storedStars;       // -1: left as it was
        const char* clip;
    };
    // Three collisions still finish the level and pay 50, but without a star and with the losing
    // clip.
    const Case table[] = {{0, 300, "Star3", 3, "win"},
                          {1, 200, "Star2", 2, "win"},
                          {2, 100, "Star1", 1, "win"},
                          {3, 50, nullptr, -1, "lost"}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.collisions);
        SetUp();
        keys::TruckLevelID.set(12);
        keys::TruckLevelNum.set(20);
        // An earlier result of 2 shows both cases: it is replaced even by a lower one, so two
        // collisions store 1, and it stays 2 when no star is earned.
        keys::Star.set(12, 2);
        keys::Coins.set(1000);
        keys::LevelXP.set(1);
        j->CollisionCount = c.collisions;
        frames(1);
        park(true);
        std::vector<std::string> digits;
        // 235 frames are about 3.92 s, just short of the win. Only changes of the text are
        // recorded, so the list holds each digit once.
        for (int i = 0; i < 235; ++i) {
            frames(1);
            if (digits.empty() || digits.back() != j->CountDownText->text)
                digits.push_back(j->CountDownText->text);
        }
        EXPECT_EQ(digits, (std::vector<std::string>{"3", "2", "1", "0"}));
        EXPECT_TRUE(j->TimerCountMen->activeSelf());
        EXPECT_EQ(rt.scene().material("BayMark").color, hy::Color(0, 1, 0, 1));
        EXPECT_FALSE(won());
        // This carries the parked time past four seconds, so the win falls between the check above
        // and the one below.
        run(0.1);
        ASSERT_TRUE(won());
        EXPECT_TRUE(j->finished());
        EXPECT_EQ(keys::Coins.get(), 1000 + c.award);
        EXPECT_EQ(keys::LevelXP.get(), 1 + c.award);
        EXPECT_EQ(j->FinishScoreText->text, "Awarded Coins : " + std::to_string(c.award));
        for (const char* s : {"Star1", "Star2", "Star3"})
            EXPECT_EQ(rt.scene().find(s)->activeSelf(), c.starShown && std::string(s) == c.starShown) << s;
        EXPECT_EQ(keys::Star.get(12), c.storedStars < 0 ? 2 : c.storedStars);
        EXPECT_EQ(j->winLossSource()->clip.name, c.clip);
        EXPECT_TRUE(j->winLossSource()->playing());
        EXPECT_TRUE(body->isKinematic());
        EXPECT_TRUE(body->frozen);
        EXPECT_EQ(keys::TotalPassed.get(), 1);
        EXPECT_FALSE(j->TimerCountMen->activeSelf());
        EXPECT_FALSE(j->CountDownText->object().activeSelf());
        EXPECT_FALSE(j->Controller->activeSelf());
        // Routines from later parked frames do not score again.
        run(5);
        EXPECT_EQ(keys::Coins.get(), 1000 + c.award);
        EXPECT_EQ(keys::TotalPassed.get(), 1);
    }
}

TEST_F(ParkingTest, WinUnlocksTheNextLevelOnlyFromTheHighestUnlocked) {
    // The next level opens when id + 1 equals the count: 4 with 5 gives 6 and 0 with 1 gives 2,
    // while 2 with 5 leaves the count alone. PassedLevels rises in the same two cases.
    const struct { int id, num, numAfter, passed; } table[] = {{4, 5, 6, 1}, {2, 5, 5, 0}, {0, 1, 2, 1}};
    for (auto c : table) {
        SCOPED_TRACE(c.id);
        SetUp();
        keys::TruckLevelID.set(c.id);
        keys::TruckLevelNum.set(c.num);
        park(true);
        run(4.1);
        ASSERT_TRUE(won());
        EXPECT_EQ(keys::TruckLevelNum.get(), c.numAfter);
        EXPECT_EQ(keys::PassedLevels.get(), c.passed);
        // Winning does not move on to the next level. That is left to levelbasarili.
        EXPECT_EQ(keys::TruckLevelID.get(), c.id);
    }
}

TEST_F(ParkingTest, LeavingTheBayRestartsTheCountdown) {
    // Parked for 2 s, away, back at `back`: the win comes at the first moment that is 4 s
    // after some parked frame and is itself parked.
    const struct {
        double back;
        double notBefore, by; // notBefore 0: nothing to check after the return
    } table[] = {{3.0, 3.9, 4.1}, {5.0, 0, 5.1}};
    // Frames parked from 0 to 2 s fall due from 4 to 6 s. Back at 3 s, the win comes at 4 s, when
    // the first of them falls due. Back at 5 s, one falls due at once, so there is no moment to
    // check before the win.
    for (auto c : table) {
        SCOPED_TRACE(c.back);
        SetUp();
        frames(1);
        double t0 = rt.time().sinceStart();
        // Takes seconds since t0 and runs just the rest, so the steps above do not shift the later
        // moments.
        auto until = [&](double t) { run(t - (rt.time().sinceStart() - t0)); };
        park(true);
        run(2);
        park(false);
        frames(1);
        EXPECT_EQ(j->CountDownText->text, "3");
        EXPECT_FALSE(j->TimerCountMen->activeSelf());
        EXPECT_EQ(rt.scene().material("BayMark").color, hy::Color(1, 1, 1, 1));
        until(c.back);
        EXPECT_FALSE(won()); // finish checks that came due while away did nothing
        park(true);
        frames(1);
        // The digits start over on return, even though the win may come from a frame parked before
        // the truck left.
        EXPECT_EQ(j->CountDownText->text, "3");
        if (c.notBefore > 0) {
            until(c.notBefore);
            EXPECT_FALSE(won());
        }
        until(c.by);
        EXPECT_TRUE(won());
    }
}

TEST_F(ParkingTest, FiveOfSixFlagsNeverWin) {
    bool* flags[] = {&j->t0, &j->t1, &j->t2, &j->t3, &j->tFront, &j->tBack};
    // No frame runs between setting all six flags and clearing one, so the judge never sees a full
    // set. The pointers belong to this judge, and calling SetUp in the loop would leave them
    // stale.
    for (bool* missing : flags) {
        park(true);
        *missing = false;
        // Longer than the four seconds that would win with all six flags.
        run(4.5);
        EXPECT_FALSE(won());
    }
}

TEST_F(ParkingTest, BestTimeKeepsTheLargestRemainingTime) {
    // stored M:S, remaining m:s, then the record and the two texts.
    const struct {
        float M, S, m, s;
        float wantM, wantS;
        const char* best;
        const char* current;
    } table[] = {
        {1, 10, 1, 20, 1, 20, "Best Time : 01:20", "CurrentTime : 01:20"},
        {0, 50, 1, 20, 1, 20, "Best Time : 01:20", "CurrentTime : 01:20"},
        {1, 20, 1, 5, 1, 20, "Best Time : 01:20", "CurrentTime : 01:05"},
        {2, 0, 1, 30, 2, 0, "Best Time : 02:00", "CurrentTime : 01:30"},
        {0, 0, 0, 59, 0, 59, "Best Time : 00:59", "CurrentTime : 00:59"},
        {12, 30.9f, 5, 7.4f, 12, 30.9f, "Best Time : 12:30", "CurrentTime : 05:07"},
    };
    for (auto c : table) {
        SCOPED_TRACE(std::to_string(c.M) + ":" + std::to_string(c.S) + " vs " + std::to_string(c.m));
        SetUp();
        keys::TruckLevelID.set(3);
        keys::TruckMinutes.set(3, c.M);
        keys::TruckSeconds.set(3, c.S);
        // No time limit is set, so these values do not run down and are still the same when the
        // level is won.
        j->minutes = c.m;
        j->seconds = c.s;
        park(true);
        run(4.1);
        ASSERT_TRUE(won());
        EXPECT_FLOAT_EQ(keys::TruckMinutes.get(3), c.wantM);
        // The record keeps its fraction, 30.9 here, though the text shows 30.
        EXPECT_FLOAT_EQ(keys::TruckSeconds.get(3), c.wantS);
        EXPECT_EQ(j->bestTime->text, c.best);
        EXPECT_EQ(j->currentTime->text, c.current);
    }
}

TEST_F(ParkingTest, TimeTextsPadBelowTen) {
    keys::TruckLevelID.set(0);
    // Both text functions can be called without a frame. With nothing stored the best time reads
    // as zero.
    EXPECT_EQ(j->ReadBestTime(), "Best Time : 00:00");
    keys::TruckMinutes.set(0, 5);
    keys::TruckSeconds.set(0, 7.4f);
    EXPECT_EQ(j->ReadBestTime(), "Best Time : 05:07");
    keys::TruckMinutes.set(0, 0);
    // Just the minutes were replaced, so the 7.4 seconds stored above still count.
    EXPECT_EQ(j->ReadBestTime(), "Best Time : 00:07");
    j->minutes = 12;
    j->seconds = 30.99f;
    EXPECT_EQ(j->ReadCurrentTIme(), "CurrentTime : 12:30");
}

TEST_F(ParkingTest, TimeLimitCountsDownAndLosesTheLevel) {
    j->timeLimit = true;
    j->minutes = 1;
    j->seconds = 2;
    frames(1);
    EXPECT_TRUE(j->TimeDownMenu->activeSelf());
    EXPECT_EQ(j->_text->text, "1:01");
    run(2.1);
    EXPECT_EQ(j->minutes, 0);
    EXPECT_EQ(j->_text->text, "0:58");
    run(50);
    EXPECT_EQ(j->_text->text, "0:08");
    EXPECT_FALSE(j->FailedMenu->activeSelf());
    run(10);
    EXPECT_TRUE(j->FailedMenu->activeSelf());
    EXPECT_EQ(j->_text->text, "0:00");
    EXPECT_EQ(keys::TotalFailed.get(), 1);
    EXPECT_FALSE(j->enabled());
    EXPECT_EQ(j->winLossSource()->clip.name, "lost");
    EXPECT_TRUE(j->winLossSource()->playing());
    EXPECT_FALSE(j->TimerCountMen->activeSelf());
    EXPECT_FALSE(j->CountDownText->object().activeSelf());
    run(2);
    EXPECT_EQ(keys::TotalFailed.get(), 1); // switched off: it fails once
}

TEST_F(ParkingTest, ParkedWhenTimeRunsOutStaysLost) {
    j->timeLimit = true;
    j->minutes = 0;
    // Three seconds run out before the four a win needs, so parked frames are still waiting when
    // the level is lost.
    j->seconds = 3;
    park(true);
    run(3.2);
    ASSERT_TRUE(j->FailedMenu->activeSelf());
    // This reaches 6.2 s, well after the first parked frames fall due. None of them may turn the
    // loss into a win.
    run(3);
    EXPECT_FALSE(won());
    EXPECT_EQ(keys::TotalPassed.get(), 0);
    // Running out of time leaves the truck's body as it was, unlike a win or the fourth hit.
    EXPECT_FALSE(body->isKinematic());
}

TEST_F(ParkingTest, TimeLimitStopsOnceTheLevelIsWon) {
    j->timeLimit = true;
    j->minutes = 0;
    j->seconds = 30;
    park(true);
    run(4.1);
    ASSERT_TRUE(won());
    // The seconds left at the win go into the record, and the clock must not have moved on since.
    EXPECT_FLOAT_EQ(keys::TruckSeconds.get(0), j->seconds);
    float left = j->seconds;
    // About 26 s were left, so a clock still running would have lost the level by now.
    run(30);
    EXPECT_EQ(j->seconds, left);
    EXPECT_FALSE(j->FailedMenu->activeSelf());
}

TEST_F(ParkingTest, LevelbasariliAndFinishx) {
    keys::TruckLevelID.set(2);
    // finishx ends the level on its own, with no flag set and no time passed.
    j->finishx();
    EXPECT_TRUE(won());
    EXPECT_FALSE(j->CountDownText->object().activeSelf());
    // The next index is stored at once, but the reload waits for the following frame. The scene is
    // then built a second time, after the opening in SetUp.
    j->levelbasarili();
    EXPECT_EQ(keys::TruckLevelID.get(), 3);
    frames(1);
    EXPECT_EQ(builds["oyun"], 2);
}

TEST_F(ParkingTest, CornerAndEndZonesHoldTheirFlags) {
    auto& zoneObj = make("Corner");
    auto& corner = zoneObj.add<ParkingTrigger>();
    corner.tManager = j;
    // The zone handlers are called directly with these colliders, so just their tags matter and no
    // physics step is needed.
    auto collider = [&](const char* tag) -> hy::Collider& {
        auto& o = make(std::string("C-") + tag);
        o.setTag(tag);
        return o.add<hy::BoxCollider>();
    };
    hy::Collider& player = collider("Player");
    hy::Collider& trailer = collider("Trailer");
    hy::Collider& stranger = collider("Untagged");
    hy::Collider& front = collider("Front");
    hy::Collider& back = collider("Back");

    // Zone numbers start at 1 and flags at 0, so zone 3 holds t2. The entry for 0 is never used.
    bool* flagOf[] = {nullptr, &j->t0, &j->t1, &j->t2, &j->t3};
    for (int n = 0; n <= 5; ++n) {
        SCOPED_TRACE(n);
        park(false);
        corner.tNum = n;
        corner.onVolumeStay(stranger);
        // Odd zones are tried with the player and even ones with the trailer, as either may hold a
        // corner. The untagged collider before it must not count.
        corner.onVolumeStay(n % 2 ? player : trailer);
        int set = int(j->t0) + j->t1 + j->t2 + j->t3 + j->tFront + j->tBack;
        if (n >= 1 && n <= 4) {
            EXPECT_TRUE(*flagOf[n]);
            // The sum also catches a zone that sets a second flag besides its own.
            EXPECT_EQ(set, 1);
            corner.onVolumeLeave(stranger);
            EXPECT_TRUE(*flagOf[n]);
            // The player leaving clears the flag even where the trailer set it, in zones 2 and 4.
            corner.onVolumeLeave(player);
            EXPECT_FALSE(*flagOf[n]);
        } else {
            EXPECT_EQ(set, 0);
        }
    }

    auto& fz = make("FrontZone").add<TriggerFrontBack>();
    fz.manager = j;
    fz.triggerType = TriggerType::Front;
    auto& bz = make("BackZone").add<TriggerFrontBack>();
    bz.manager = j;
    bz.triggerType = TriggerType::Back;
    park(false);
    // Each end zone gets the wrong end of the truck first, and neither may react.
    fz.onVolumeEnter(back);
    bz.onVolumeEnter(front);
    EXPECT_FALSE(j->tFront || j->tBack);
    fz.onVolumeEnter(front);
    bz.onVolumeEnter(back);
    EXPECT_TRUE(j->tFront && j->tBack);
    // Leaving is judged by tag too: the back end going out of the front zone keeps the front flag.
    fz.onVolumeLeave(back);
    EXPECT_TRUE(j->tFront);
    fz.onVolumeLeave(front);
    bz.onVolumeLeave(back);
    EXPECT_FALSE(j->tFront || j->tBack);
}

TEST_F(ParkingTest, FourCountedHitsLoseTheLevelAndRemoveTheJudge) {
    auto& rock = make("Rock").add<CollisionItem>();
    auto& wall = make("Wall").add<CollisionItem>();
    auto& dog = make("Dog");
    // The obstacles were given no judge. They have found it by the end of this frame, and a hit
    // before that would have nowhere to go.
    frames(1);
    ASSERT_EQ(rock.triggerManager, j);
    hy::SceneObject& truck = body->object();

    rock.onContactStart(dog); // not the player
    EXPECT_EQ(j->CollisionCount, 0);
    rock.onContactStart(truck);
    // The wait after a counted hit is 3 s for each obstacle, so a second touch at 2.9 s is
    // ignored.
    run(2.9);
    rock.onContactStart(truck); // within 3 s of the counted hit
    EXPECT_EQ(j->CollisionCount, 1);
    wall.onContactStart(truck); // another obstacle counts on its own
    EXPECT_EQ(j->CollisionCount, 2);
    EXPECT_EQ(j->CollistionCountText->text, "2");
    EXPECT_EQ(j->AlarmSound->playCount(), 2);
    EXPECT_EQ(keys::TotalCollisions.get(), 2);
    // Now 3.1 s after the counted hit. The ignored touch at 2.9 s did not start the wait again, or
    // this hit would be refused too.
    run(0.2);
    rock.onContactStart(truck);
    EXPECT_EQ(j->CollisionCount, 3);
    EXPECT_FALSE(j->FailedMenu->activeSelf());
    // The fourth hit removes the judge, so what is read afterwards has to be copied from it now.
    hy::SceneObject* failed = j->FailedMenu;
    hy::SceneObject* controls = j->Controller;
    run(3.1);
    wall.onContactStart(truck);
    EXPECT_TRUE(failed->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(keys::TotalFailed.get(), 1);
    EXPECT_EQ(keys::TotalCollisions.get(), 4);
    frames(1);
    // The object itself is still found. What is gone is the judge component on it.
    EXPECT_EQ(rt.scene().find("Manager")->get<ParkingManager>(), nullptr);
    // Later hits find no judge and change nothing.
    run(3.1);
    rock.onContactStart(truck);
    EXPECT_EQ(keys::TotalCollisions.get(), 4);
    EXPECT_EQ(keys::TotalFailed.get(), 1);
}

TEST_F(ParkingTest, ParkedWinIsLostWithTheJudgeOnTheFourthHit) {
    auto& rock = make("Rock").add<CollisionItem>();
    // Starting at three makes the next hit the fourth without waiting between touches.
    j->CollisionCount = 3;
    frames(1);
    park(true);
    run(2);
    rock.onContactStart(body->object());
    // Five seconds have passed since parking, so the win would have come by now. It is lost
    // because the judge is gone.
    run(3);
    EXPECT_FALSE(won());
    EXPECT_EQ(keys::TotalPassed.get(), 0);
}

// Each way of losing records the loss where the goal zones look (the judge's own time
// limit, the fourth hit, the level countdown), and a judge parked when the level countdown
// runs out wins nothing: it pays no award and unlocks nothing.
TEST_F(ParkingTest, EveryWayOfLosingMarksTheLevelLostAndNoParkedWinFollows) {
    enum Loss { TimeLimit, FourthHit, Countdown };
    for (Loss loss : {TimeLimit, FourthHit, Countdown}) {
        SCOPED_TRACE(loss);
        SetUp(); // a fresh scene: the previous case's loss stays with its scene
        // With level 0 chosen and a count of 1, a win would raise the count to 2. The unchanged 1
        // below thus shows that no win took place.
        keys::TruckLevelNum.set(1);
        auto& rock = make("Rock").add<CollisionItem>();
        if (loss == TimeLimit) {
            j->timeLimit = true;
            j->minutes = 0;
            j->seconds = 2;
        } else if (loss == Countdown) {
            auto& td = make("Countdown").add<TimeDown>();
            td.minutes = 0;
            td.seconds = 2;
            // The countdown is given the judge's panel, so one check below serves all three ways
            // of losing.
            td.failed = j->FailedMenu;
        } else {
            j->CollisionCount = 3;
        }
        frames(1);
        EXPECT_FALSE(outcome::lost());
        // The fourth hit removes the judge, so keep its failure panel here.
        auto* failedMenu = j->FailedMenu;
        park(true);
        run(1);
        if (loss == FourthHit) rock.onContactStart(body->object());
        // Three seconds parked in all: past the two-second limits, but before the fourth second
        // that would win.
        run(2);
        EXPECT_TRUE(failedMenu->activeSelf());
        EXPECT_TRUE(outcome::lost());
        // This goes past the moment when the earliest parked frames fall due, so a late win would
        // show here.
        run(4);
        EXPECT_FALSE(won());
        EXPECT_EQ(keys::Coins.get(), 0);
        EXPECT_EQ(keys::TotalPassed.get(), 0);
        EXPECT_EQ(keys::TruckLevelNum.get(), 1);
    }
    // A reload of the scene is a new attempt.
    open("oyun");
    EXPECT_FALSE(outcome::lost());
}

// The mirror: once the finish panel is up the level is won, and neither a fourth hit nor
// a level countdown that runs out afterwards shows the failure panel or counts a failure.
TEST_F(ParkingTest, NoWayOfLosingUndoesAWin) {
    enum Loss { FourthHit, Countdown };
    for (Loss loss : {FourthHit, Countdown}) {
        SCOPED_TRACE(loss);
        SetUp();
        auto& rock = make("Rock").add<CollisionItem>();
        auto& td = make("Countdown").add<TimeDown>();
        td.minutes = 0;
        // Six seconds put the end of the countdown after the win at about four and before the end
        // of the test at 7.5.
        td.seconds = 6;
        td.failed = j->FailedMenu;
        j->CollisionCount = 3;
        frames(1);
        park(true);
        run(4.5);
        ASSERT_TRUE(won());
        EXPECT_TRUE(outcome::won());
        if (loss == FourthHit) rock.onContactStart(body->object());
        run(3); // the countdown has run out by now
        EXPECT_FALSE(j->FailedMenu->activeSelf());
        EXPECT_TRUE(won());
        EXPECT_FALSE(outcome::lost());
        EXPECT_EQ(keys::TotalFailed.get(), 0);
        // After a win a touch is not even counted, though the judge is still there to receive it.
        EXPECT_EQ(keys::TotalCollisions.get(), 0);
        EXPECT_TRUE(ParkingManager::alive(j));
        EXPECT_EQ(keys::TotalPassed.get(), 1);
    }
    // A lost level cannot be won either, and a reload starts undecided.
    open("oyun");
    EXPECT_FALSE(outcome::won());
    // The first mark decides and returns true. The opposite mark that follows returns false and
    // changes nothing.
    EXPECT_TRUE(outcome::markLost());
    EXPECT_FALSE(outcome::markWon());
    EXPECT_FALSE(outcome::won());
}

TEST_F(ParkingTest, CarAlarmBlinksItsLightsAndSounds) {
    auto& carObj = make("Car");
    auto& horn = carObj.add<hy::AudioSource>();
    auto& car = carObj.add<CollisionItemCar>();
    auto& l1 = make("L1").add<hy::Light>();
    auto& l2 = make("L2").add<hy::Light>();
    // The lights start in opposite states. Each blink flips a light from its own state, so the two
    // alternate.
    l2.setEnabled(false);
    car.AlarmLights = {&l1, &l2};
    car.AlarmDelay = 0.5f;
    frames(1);
    car.onContactStart(body->object());
    EXPECT_EQ(j->CollisionCount, 1);
    EXPECT_EQ(horn.playCount(), 1);
    // The first flip comes with the hit itself. Further ones follow every 0.5 s, so the checks
    // after 0.52 and 1.02 s see the second and third.
    EXPECT_FALSE(l1.enabled());
    EXPECT_TRUE(l2.enabled());
    run(0.52);
    EXPECT_TRUE(l1.enabled());
    EXPECT_FALSE(l2.enabled());
    run(0.5);
    EXPECT_FALSE(l1.enabled());
    // The registry sees the shared obstacle fields on the car.
    EXPECT_NE(car.type()->field("triggerManager"), nullptr);
    EXPECT_NE(car.type()->field("AlarmDelay"), nullptr);
}

// Sets up a lone TimeDown with both its texts and both its panels hidden, without a judge. The
// seconds are left at their default, and no frame has run when a test starts.
class CountdownTest : public ProgressTest {
  protected:
    void SetUp() override {
        ProgressTest::SetUp();
        open("oyun");
        auto& o = make("Countdown");
        td = &o.add<TimeDown>();
        td->_text = &make("Clock").add<hy::Text>();
        td->_warn = &make("Warn").add<hy::Text>();
        td->failed = &make("Failed");
        td->failed->setActive(false);
        td->warning = &make("Warning");
        td->warning->setActive(false);
    }
    TimeDown* td = nullptr;
};

TEST_F(CountdownTest, CountsDownMinuteByMinuteAndWarnsAtTwentySeconds) {
    td->minutes = 1;
    EXPECT_EQ(TimeDown::instance, nullptr);
    frames(1);
    EXPECT_EQ(TimeDown::instance, td);
    EXPECT_EQ(td->_text->text, "1:58");
    std::vector<std::string> seen{td->_text->text};
    while (td->minutes == 1) {
        frames(1);
        if (seen.back() != td->_text->text) seen.push_back(td->_text->text);
    }
    EXPECT_EQ(seen.size(), 59u);
    EXPECT_EQ(seen.back(), "1:00");
    // The minute rolls over with the text unchanged; the next frame reads 0:58.
    EXPECT_EQ(td->seconds, 59);
    EXPECT_EQ(td->_text->text, "1:00");
    EXPECT_FALSE(td->warning->activeSelf());
    frames(1);
    EXPECT_EQ(td->_text->text, "0:58");
    EXPECT_EQ(td->_warn->text, "59");
    run(38.5);
    EXPECT_FALSE(td->warning->activeSelf());
    run(0.6);
    EXPECT_TRUE(td->warning->activeSelf());
    EXPECT_EQ(td->_text->text, "0:19");
    td->warnfal(); // only in the last second
    EXPECT_TRUE(td->warning->activeSelf());
    EXPECT_FALSE(td->failed->activeSelf());
    run(19);
    td->warnfal();
    EXPECT_FALSE(td->warning->activeSelf());
    run(1.1);
    EXPECT_TRUE(td->failed->activeSelf());
    EXPECT_EQ(td->_text->text, "0:00");
    EXPECT_EQ(td->_warn->text, "0");
}

TEST_F(CountdownTest, ExtraMinutesAndSwitchingOff) {
    td->minutes = 0;
    td->seconds = 5;
    frames(1);
    // About 2:05 is left now. After ten seconds the clock stands near 1:54, so one minute has been
    // used up and nothing has failed.
    TimeDown::instance->minutes += 2; // a rewarded offer
    run(10);
    EXPECT_EQ(td->minutes, 1);
    EXPECT_FALSE(td->failed->activeSelf());
    td->setEnabled(false);
    std::string frozen = td->_text->text;
    // Far longer than the time left, so a clock still running would have shown the failure panel.
    run(200);
    EXPECT_EQ(td->_text->text, frozen);
    EXPECT_FALSE(td->failed->activeSelf());
    hy::destroy(td->object());
    // Destroying is put off until this call, and the shared pointer must not outlive the object.
    rt.flushDestroyed();
    EXPECT_EQ(TimeDown::instance, nullptr);
}

} // namespace

TEST(CountdownClockText, SecondsAlwaysInTwoPlaces) {
    struct Case {
        float minutes, seconds;
        const char* text;
    };
    for (Case c : {Case{4, 5.5f, "4:05"}, Case{4, 50, "4:50"}, Case{2, 9.99f, "2:09"},
                   Case{0, -0.01f, "0:00"}, Case{12, 59, "12:59"}})
        EXPECT_EQ(CountdownClock::text(c.minutes, c.seconds), c.text) << c.minutes << " " << c.seconds;
}

TEST_F(ParkingTest, TheBayShowsEachZoneAndWhatIsNotInYet) {
    const char* names[] = {"C1", "C2", "C3", "C4", "Front", "Back"};
    for (const char* n : names) {
        auto& r = make(std::string("Pad") + n).add<hy::MeshRenderer>();
        r.material = &rt.scene().material(std::string("Bay") + n);
        j->zoneMarks.push_back(&r);
    }
    j->reasonText = text("Reason");
    const hy::Color green{0, 1, 0, 1}, amber{1, 0.7f, 0, 1};
    frames(1);
    EXPECT_EQ(j->reasonText->text, ""); // nothing reached yet: no line
    EXPECT_EQ(j->zoneMarks[0]->material->color, amber);
    j->t0 = j->t1 = j->t3 = j->tBack = true;
    frames(1);
    EXPECT_EQ(j->reasonText->text, "Not in yet: corner 3, front mark");
    EXPECT_EQ(j->zoneMarks[0]->material->color, green);
    EXPECT_EQ(j->zoneMarks[2]->material->color, amber);
    EXPECT_EQ(j->zoneMarks[4]->material->color, amber);
    EXPECT_EQ(j->zoneMarks[5]->material->color, green);
    park(true);
    frames(1);
    EXPECT_EQ(j->reasonText->text, "");
    for (auto* r : j->zoneMarks)
        EXPECT_EQ(r->material->color, green);
}
