// The order of a frame, the lifecycle calls and routines.

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

using namespace hy;

namespace {

// Drives a Runtime by hand, one frame() call at a time with a chosen length, and checks which
// calls reach behaviours and in what order. Recorders append "id:call" strings through this
// pointer, which the fixture aims at its own vector, so calls from several behaviours form one
// sequence. Other helpers count frames, physics steps or how far a coroutine has come. Later tests
// use the same runtime for scene loads, re-parenting, destruction and lookups. Input is shared
// between tests as well, so the fixture resets it first.
std::vector<std::string>* g_calls = nullptr;

struct Recorder : Behaviour {
    explicit Recorder(std::string i = "") : id(std::move(i)) {}
    std::string id;
    void note(const std::string& s) {
        // The pointer is null outside a running test. TearDown clears it before the runtime is
        // destroyed, so a late call is dropped.
        if (g_calls) g_calls->push_back(id + ":" + s);
    }
    void onCreate() override { note("create"); }
    void onStart() override { note("start"); }
    void onFrame() override { note("frame"); }
    void onPhysicsStep() override { note("physics"); }
    void onLateFrame() override { note("late"); }
};

struct FrameOnly : Behaviour {
    int frames = 0;
    void onFrame() override { ++frames; }
};

// With Space held throughout a test, the counter equals the number of physics steps run.
struct KeyInPhysics : Behaviour {
    int seenInPhysics = 0;
    void onPhysicsStep() override {
        if (input().held(Key::Space)) ++seenInPhysics;
    }
};

// The counter shows where the coroutine stands: 1 while in the seconds wait, 2 while waiting for
// the next frame, 3 when finished.
struct Waiter : Behaviour {
    int steps = 0;
    Routine run() {
        ++steps;
        co_await wait(1.0);
        ++steps;
        co_await nextFrame();
        ++steps;
    }
};

// Records its calls and, from its start on, a routine step every frame.
struct RoutineRecorder : Recorder {
    using Recorder::Recorder;
    Routine tick() {
        for (;;) {
            // Waiting comes first, so nothing is noted in the frame whose start call launched the
            // routine.
            co_await nextFrame();
            note("routine");
        }
    }
    void onStart() override {
        // The base call keeps "start" in the record, since this override replaces it.
        Recorder::onStart();
        startRoutine("tick", tick());
    }
};

// Starts a seconds-wait from its every-frame call once, and notes when it resumes.
struct FrameWaiter : Behaviour {
    double seconds = 0;
    // -1 means not resumed yet; otherwise it is the frame count at the moment of resuming.
    long resumedInFrame = -1;
    bool started = false;
    Routine run() {
        co_await wait(seconds);
        resumedInFrame = time().frameCount();
    }
    void onFrame() override {
        if (started) return;
        started = true;
        startRoutine("run", run());
    }
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        input() = Input();
        g_calls = &calls;
    }
    void TearDown() override { g_calls = nullptr; }
    std::vector<std::string> calls;
    Runtime rt;
};

TEST_F(FrameTest, LifecycleOrderInOneFrame) {
    auto& a = rt.scene().createObject("A");
    a.add<RoutineRecorder>("a");
    // Creation is recorded by add() itself, before any frame has run.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:create"}));
    calls.clear();
    // A step as long as the frame gives one physics call per frame, so the expected lists can be
    // exact.
    rt.time().setPhysicsStep(1.0f / 60.0f);
    rt.frame(1.0 / 60.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:start", "a:physics", "a:frame", "a:late"}));
    calls.clear();
    // Routines resume after the every-frame calls and before the late ones.
    rt.frame(1.0 / 60.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:physics", "a:frame", "a:routine", "a:late"}));
}

TEST_F(FrameTest, WholeStepsAreCountedThroughRounding) {
    // Frame times that add up to the step only within float rounding still give every step.
    struct Case {
        double frameTime;
        float step;
        int frames, steps;
    } cases[] = {{1.0 / 60, 1.0f / 60, 100, 100},
                 {1.0 / 180, 1.0f / 60, 300, 100},
                 {1.0 / 600, 1.0f / 60, 1000, 100},
                 {0.01, 0.02f, 200, 100}};
    // In the first case 1.0f / 60 is about 0.0166666675, slightly more than the double 1.0 / 60. A
    // hundred frames then add up to a hair less than 100 steps, and an exact comparison would
    // count 99.
    for (const Case& c : cases) {
        Runtime r;
        auto& k = r.scene().createObject("O").add<KeyInPhysics>();
        input().keyDown(Key::Space);
        r.time().setPhysicsStep(c.step);
        for (int i = 0; i < c.frames; ++i)
            r.frame(c.frameTime);
        EXPECT_EQ(k.seenInPhysics, c.steps) << c.frameTime;
    }
}

TEST_F(FrameTest, SecondsWaitNeverResumesInTheFrameItBegan) {
    // The wait begins in the every-frame call, and routines resume later in that same frame. A
    // wait of zero or 1e-7 seconds could therefore end at once; it has to hold until frame 2. A
    // wait of exactly one frame must not slip to frame 3 either.
    for (double s : {0.0, 1e-7, 1.0 / 60}) {
        Runtime r;
        auto& w = r.scene().createObject("O").add<FrameWaiter>();
        w.seconds = s;
        r.frame(1.0 / 60);
        EXPECT_EQ(w.resumedInFrame, -1) << s;
        r.frame(1.0 / 60);
        EXPECT_EQ(w.resumedInFrame, 2) << s;
    }
}

TEST_F(FrameTest, ObjectShownMidSceneStartsInTheNextFrame) {
    auto& a = rt.scene().createObject("A");
    auto& b = rt.scene().createObject("B");
    b.setActive(false);
    b.add<Recorder>("b");
    struct Shower : Behaviour {
        SceneObject* target = nullptr;
        void onFrame() override { target->setActive(true); }
    };
    a.add<Shower>().target = &b;
    rt.frame(0.01);
    // B is activated from A's every-frame call, after the point where starts happen, so its start
    // is left for the next frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"b:create"}));
    calls.clear();
    rt.frame(0.02);
    // Fatal, because the lines below index into the list.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "b:start");
    EXPECT_EQ(calls[1], "b:physics");
    EXPECT_EQ(calls[2], "b:frame");
}

TEST_F(FrameTest, SceneOrderIsDepthFirstParentsFirst) {
    auto& r1 = rt.scene().createObject("R1");
    auto& c1 = rt.scene().createObject("C1", &r1);
    auto& r2 = rt.scene().createObject("R2");
    // Recorders are added in the reverse of the expected order, so sorting by time of adding would
    // fail this test.
    r2.add<Recorder>("r2");
    c1.add<Recorder>("c1");
    r1.add<Recorder>("r1");
    calls.clear();
    rt.frame(0.001);
    std::vector<std::string> starts;
    for (auto& c : calls)
        if (c.ends_with(":start")) starts.push_back(c);
    EXPECT_EQ(starts, (std::vector<std::string>{"r1:start", "c1:start", "r2:start"}));
}

TEST_F(FrameTest, PhysicsStepsSeeThisFramesInputAndAreCapped) {
    auto& o = rt.scene().createObject("O");
    auto& k = o.add<KeyInPhysics>();
    rt.time().setPhysicsStep(0.02f);
    input().keyDown(Key::Space);
    rt.frame(0.02);
    // The key went down before frame() was called, and the step inside that same frame already
    // sees it.
    EXPECT_EQ(k.seenInPhysics, 1);
    // A frame time equal to the step gives exactly one step every frame.
    for (int i = 0; i < 100; ++i) rt.frame(0.02);
    EXPECT_EQ(k.seenInPhysics, 101);
    // A long frame runs at most 16 steps.
    rt.frame(10.0);
    // Ten seconds would be 500 steps of 0.02. Only 16 run, taking the count from 101 to 117.
    EXPECT_EQ(k.seenInPhysics, 117);
}

TEST_F(FrameTest, DisabledBehaviourGetsNoCalls) {
    auto& o = rt.scene().createObject("O");
    auto& f = o.add<FrameOnly>();
    f.setEnabled(false);
    rt.frame(0.01);
    EXPECT_EQ(f.frames, 0);
    f.setEnabled(true);
    rt.frame(0.01);
    EXPECT_EQ(f.frames, 1);
}

TEST_F(FrameTest, RoutinesWaitGameTimeAndStopWithTheirObject) {
    auto& o = rt.scene().createObject("O");
    auto& w = o.add<Waiter>();
    w.startRoutine("run", w.run());
    EXPECT_EQ(w.steps, 1); // ran at once up to its first wait
    // 59 frames are about 0.983 s, just short of the wait; the sixtieth completes the second.
    for (int i = 0; i < 59; ++i) rt.frame(1.0 / 60.0);
    EXPECT_EQ(w.steps, 1);
    rt.frame(1.0 / 60.0);
    EXPECT_EQ(w.steps, 2);
    // Deactivating ends the routine for good and does not merely suspend it, as routineRunning
    // shows below.
    o.setActive(false);
    rt.frame(1.0 / 60.0);
    EXPECT_EQ(w.steps, 2);
    EXPECT_FALSE(w.routineRunning("run"));
}

TEST_F(FrameTest, NothingTimedMovesAtTimeScaleZero) {
    auto& o = rt.scene().createObject("O");
    auto& w = o.add<Waiter>();
    w.startRoutine("run", w.run());
    rt.time().setScale(0);
    for (int i = 0; i < 200; ++i) rt.frame(1.0 / 60.0);
    EXPECT_EQ(w.steps, 1);
    EXPECT_EQ(rt.time().sinceStart(), 0.0);
    rt.time().setScale(1);
    // Sixty frames use up the full second, which shows that the paused frames counted for nothing.
    // The sixty-first passes the nextFrame wait.
    for (int i = 0; i < 61; ++i) rt.frame(1.0 / 60.0);
    EXPECT_EQ(w.steps, 3);
}

TEST_F(FrameTest, StopRoutineByNameStopsEveryOneOfThatName) {
    auto& o = rt.scene().createObject("O");
    auto& w = o.add<Waiter>();
    w.startRoutine("run", w.run());
    w.startRoutine("run", w.run());
    // Both routines share one counter, and each has run up to its first wait.
    EXPECT_EQ(w.steps, 2);
    w.stopRoutine("run");
    for (int i = 0; i < 100; ++i) rt.frame(1.0 / 60.0);
    EXPECT_EQ(w.steps, 2);
}

TEST_F(FrameTest, DestroyedObjectGetsNoFurtherCalls) {
    auto& o = rt.scene().createObject("O");
    auto& f = o.add<FrameOnly>();
    rt.frame(0.01);
    EXPECT_EQ(f.frames, 1);
    destroy(o);
    // Destruction is marked at once and lookups skip the object, but its memory stays valid until
    // the next frame. After that frame neither o nor f may be read.
    EXPECT_TRUE(o.destroyed());
    EXPECT_EQ(rt.scene().find("O"), nullptr);
    rt.frame(0.01);
    EXPECT_TRUE(rt.scene().roots().empty());
}

TEST_F(FrameTest, SceneLoadTakesEffectNextFrameAfterLaterWrites) {
    int builtA = 0, builtB = 0;
    int* marker = nullptr;
    int value = 0;
    marker = &value;
    rt.registerScene("a", [&](Scene& s) {
        ++builtA;
        s.createObject("InA");
        return true;
    });
    rt.registerScene("b", [&](Scene& s) {
        ++builtB;
        EXPECT_EQ(*marker, 7); // the write after the request already landed
        s.createObject("InB");
        return true;
    });
    ASSERT_TRUE(rt.loadSceneNow("a"));
    rt.requestLoad("b");
    // Written after the request. If requestLoad built the scene on the spot, the builder would see
    // 0 here and its check would fail.
    value = 7;
    EXPECT_EQ(rt.activeSceneName(), "a");
    rt.frame(0.01);
    EXPECT_EQ(rt.activeSceneName(), "b");
    EXPECT_EQ(builtB, 1);
    EXPECT_EQ(findObject("InA"), nullptr);
    EXPECT_NE(findObject("InB"), nullptr);
}

TEST_F(FrameTest, FailedLoadKeepsTheSceneAndSurvivorsStay) {
    rt.registerScene("a", [](Scene& s) {
        s.createObject("Keep").keepAcrossLoads();
        s.createObject("Gone");
        return true;
    });
    rt.registerScene("bad", [](Scene&) { return false; });
    ASSERT_TRUE(rt.loadSceneNow("a"));
    // A builder that reports failure and a name that was never registered end alike: false is
    // returned and the active scene stays.
    EXPECT_FALSE(rt.loadSceneNow("bad"));
    EXPECT_FALSE(rt.loadSceneNow("nothing"));
    EXPECT_EQ(rt.activeSceneName(), "a");
    ASSERT_TRUE(rt.loadSceneNow("a"));
    int keeps = 0;
    for (auto& r : rt.persistentScene().roots()) keeps += r->name() == "Keep";
    // Survivors are not matched by name, so a scene that makes its own survivor gains another on
    // each reload.
    EXPECT_EQ(keeps, 2); // the first survivor plus the one the reload made
}

TEST_F(FrameTest, AChildMovedUnderASurvivorGoesToItsScene) {
    rt.registerScene("a", [](Scene& s) {
        s.createObject("Keep").keepAcrossLoads();
        s.createObject("Kid").add<Recorder>("kid");
        return true;
    });
    rt.registerScene("b", [](Scene& s) {
        s.createObject("Yard");
        return true;
    });
    ASSERT_TRUE(rt.loadSceneNow("a"));
    SceneObject* kid = findObject("Kid");
    SceneObject* keep = findObject("Keep");
    ASSERT_TRUE(kid && keep);
    kid->transform().setParent(&keep->transform());
    // Ownership follows the new parent immediately, not at the next load.
    EXPECT_EQ(kid->scene(), &rt.persistentScene());
    // The old scene is freed by this load; the child must not point at it.
    ASSERT_TRUE(rt.loadSceneNow("b"));
    EXPECT_EQ(findObject("Keep/Kid"), kid);
    // Changing the state and running a frame uses the child's scene after the old one is gone.
    kid->setActive(false);
    rt.frame(0.01);
    // And the way back: under an object of the active scene it goes with that scene.
    SceneObject* yard = findObject("Yard");
    ASSERT_TRUE(yard);
    kid->transform().setParent(&yard->transform());
    EXPECT_EQ(kid->scene(), rt.activeScene());
    ASSERT_TRUE(rt.loadSceneNow("a"));
    // Looked up by path because loading "a" makes a new root Kid and a new Keep; a plain "Kid"
    // would find that one. The kid pointer is dead by now.
    EXPECT_EQ(findObject("Keep/Kid"), nullptr);
}

TEST_F(FrameTest, AParentUnderItsOwnDescendantIsAnErrorAndNothingMoves) {
    // Log lines are kept between tests, and the count below must cover this test alone.
    log::clearLines();
    auto& a = rt.scene().createObject("A");
    auto& b = rt.scene().createObject("B", &a);
    a.transform().setParent(&b.transform());
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
    ASSERT_EQ(log::lines().size(), 1u);
    EXPECT_EQ(log::lines()[0].channel, LogChannel::Error);
    EXPECT_EQ(log::lines()[0].text,
              "Transform.setParent: 'A' cannot go under its own descendant 'A/B'; it stays where it was");
}

// Components come from a pool that keeps its memory, so only the poisoning of freed slots
// lets AddressSanitizer see a read through a stale pointer.
TEST_F(FrameTest, AFreedComponentCannotBeReadUnnoticedUnderAsan) {
#if defined(__SANITIZE_ADDRESS__)
    // GCC announces AddressSanitizer with a macro, Clang through __has_feature. The latter sits in
    // its own branch because compilers without it could not parse the call.
    constexpr bool asan = true;
#elif defined(__has_feature)
    constexpr bool asan = __has_feature(address_sanitizer);
#else
    constexpr bool asan = false;
#endif
    if (!asan) GTEST_SKIP() << "only an AddressSanitizer build can see the read";
    Recorder& r = rt.scene().createObject("A").add<Recorder>("a");
    hy::destroy(r);
    // The frame carries out the destruction, and only then is the slot freed and poisoned.
    rt.frame(0.01);
    // The read happens in a child process, so the crash does not end the test run. Volatile keeps
    // the compiler from dropping a value nobody uses.
    EXPECT_DEATH(
        {
            volatile bool on = r.enabled();
            (void)on;
        },
        "use-after-poison");
}

TEST_F(FrameTest, FindByTagSkipsInactiveObjectsInSceneOrder) {
    auto& a = rt.scene().createObject("A");
    a.setTag("Player");
    auto& b = rt.scene().createObject("B");
    auto& bc = rt.scene().createObject("BC", &b);
    bc.setTag("Player");
    EXPECT_EQ(findWithTag("Player"), &a);
    a.setActive(false);
    EXPECT_EQ(findWithTag("Player"), &bc);
    // BC's own flag is still on; it is skipped because its parent is inactive.
    b.setActive(false);
    EXPECT_EQ(findWithTag("Player"), nullptr);
    b.setActive(true);
    a.setActive(true);
    // A comes first although B was switched on before it: results follow scene order, not the
    // order of activation.
    EXPECT_EQ(findAllWithTag("Player"), (std::vector<SceneObject*>{&a, &bc}));
    EXPECT_EQ(findObject("B/BC"), &bc);
}

} // namespace
