// Replay files: the up-front check, the extension point, recording, and whole runs of the
// game binary (exit codes, the store, repeatable output).

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene_io/Recording.h"
#include "platform/scene_io/ReplayArgs.h"
#include "platform/scene_io/ReplayCommands.h"
#include "platform/scene_io/ReplayRecorder.h"
#include "platform/scene_io/ReplayRunner.h"
#include "platform/scene_io/SceneLibrary.h"
#include "platform/scene_io/StateHash.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace hy;
namespace fs = std::filesystem;

namespace {

// Running total behind the testping family: the command adds to it and the expectation compares
// with it. SetUp sets it back to 0 for a new test, but several play() calls inside one test keep
// adding to the same total.
int g_pings = 0;

// A command family of the kind other modules add.
const bool registered = [] {
    // This lambda runs while a line is being parsed and returns the action that runs later, in the
    // line's turn. Argument checks therefore belong out here, and changes to state belong in the
    // returned action.
    replay::registerCommand("testping", [](ReplayArgs& a) -> replay::Action {
        long n = a.integer("N");
        a.end();
        // Throwing during parsing makes this a bad line and not a failed run: "testping 0" gives
        // exit code 2 and nothing in the replay has acted yet.
        if (n < 1) throw ReplayLineError("N: expected a count of 1 or more, found " + std::to_string(n));
        // The count is captured by value because the action is called after this parse function
        // has returned.
        return [n] {
            g_pings += int(n);
            // An empty string means the action succeeded. The expectation below returns text
            // instead when it fails, and that text becomes the error after the line number.
            return std::string();
        };
    });
    // Commands and expectations are registered apart, so the two can share one family name:
    // "testping 2" reaches the first and "expect testping total 2" reaches this one.
    replay::registerExpectation("testping", [](ReplayArgs& a) -> replay::Action {
        // The first argument is the label used in the message and the list holds the accepted
        // words, so "expect testping sum 1" gives "what: expected total, found sum".
        a.oneOf("what", {"total"});
        long n = a.integer("N");
        a.end();
        // The comparison waits until the line is reached, so it sees the total left by the
        // testping lines before it and not the total at parse time.
        return [n] {
            if (g_pings == n) return std::string();
            return "expected testping total " + std::to_string(n) + ", got " + std::to_string(g_pings);
        };
    });
    // The value itself carries nothing. Initialising the constant is what makes the two
    // registrations run, ahead of the tests that use them.
    return true;
}();

// Runs replay text inside the test process. The members start new for each test, but the log, the
// input state, the store and g_pings belong to the whole process, so SetUp has to reset those by
// hand.
class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log::clearLines();
        input() = Input();
        // The in-memory store keeps prefs lines of a replay from touching a file, and drops values
        // an earlier test may have left.
        prefs().open(":memory:");
        g_pings = 0;
        lib.addFolder(std::string(HY_SOURCE_DIR) + "/tests/scenes");
        // The folder is added first so that its scenes are known when the library registers them
        // with the runtime; "scene probe_basic" in a replay then finds its file by name.
        lib.registerWith(rt);
    }
    // Parses and runs `text`: 2 for a bad line, else the run's code.
    int play(const std::string& text) {
        // The two callbacks gather normal output and errors apart, with a newline after each line.
        // Both strings are appended to and not reset here, so a test that compares err after
        // several calls must clear it in between or allow for the earlier text.
        ReplayRunner r(rt, {[this](const std::string& s) { out += s + "\n"; },
                            [this](const std::string& s) { err += s + "\n"; }});
        // The second argument is the name that messages show, as in "r.replay:5: ...". Returning
        // before run() mirrors the exit code 2 that the game binary gives for a bad line.
        if (!r.parse(text, "r.replay")) return 2;
        return r.run();
    }
    Runtime rt;
    SceneLibrary lib;
    std::string out, err;
};

// How expectations compare numbers: the same 32-bit float, within a default tolerance for
// positions and angles (angles modulo 360), or within the tolerance a line gives.
TEST_F(ReplayTest, NumbersMatchAsFloatsOrWithinTheirTolerance) {
    struct Case {
        const char* line;
        int code;
    } cases[] = {
        {"expect position Probe [1, 2, 3]", 0},
        {"expect position Probe [1, 2, 3.00005]", 0},
        {"expect position Probe [1, 2, 3.001]", 1},
        {"expect position Probe [1.001, 2, 3] ~0.01", 0},
        {"expect position Probe [1.1, 2, 3] ~0.01", 1},
        {"expect rotation Probe/Arm [0, 90, 0]", 0},
        {"expect rotation Probe/Arm [359.9999, 90.0005, 0]", 0},
        {"expect rotation Probe/Arm [360, 450, -360]", 0},
        {"expect rotation Probe/Arm [0, 89.99, 0]", 1},
        {"expect field Probe AudioSource volume 0.5", 0},
        {"expect field Probe AudioSource volume 0.5001", 1},
        {"expect field Probe AudioSource volume 0.5001 ~0.001", 0},
        {"expect field Probe AudioSource volume 0.6 ~0.001", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        err.clear();
        EXPECT_EQ(play(std::string("scene probe_basic\nframes 1\n") + c.line + "\n"), c.code) << err;
    }
}

TEST_F(ReplayTest, BadLinesAreFoundBeforeAnythingRuns) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"expect nothing", "unknown expectation \"nothing\""},
        {"servic ads init ok", "unknown command \"servic\""},
        {"service ads init maybe", "result: expected ok|fail, found maybe"},
        {"frames", "missing N"},
        {"frames -1", "N: expected a frame count of 0 or more, found -1"},
        {"frames 2.5", "N: expected an integer, found 2.5"},
        {"frames 2 3", "unexpected \"3\" at the end of the line"},
        {"frames 10000001", "N: expected a replay of at most 10000000 frames, found 10000001 more after 0"},
        {"frametime 0", "SECONDS: expected a frame time above 0, found 0"},
        {"seconds 200000",
         "T: expected at most 10000000 frames, found 200000 seconds at frame time 0.01666667"},
        {"key hold A", "key: expected down|up|tap, found hold"},
        {"key down Spacebar", "KEY: expected a key name, found \"Spacebar\""},
        {"axis Horizontal fast", "VALUE: expected a JSON value, found fast"},
        {"call Probe NoSuchType Count", "TYPE: expected a registered type, found \"NoSuchType\""},
        {"call Probe ReplayProbe Fly", "HANDLER: expected a handler of ReplayProbe, found \"Fly\""},
        {"call Probe ReplayProbe Count 3", "VALUE: ReplayProbe.Count takes no value"},
        {"call Probe ReplayProbe Add", "missing VALUE: ReplayProbe.Add takes one"},
        {"call Probe ReplayProbe Add true", "VALUE: Add cannot take true"},
        {"call Probe ReplayProbe Log hello", "VALUE: expected a JSON value, found hello"},
        {"set Probe ReplayProbe speeed 2", "FIELD: expected a field of ReplayProbe, found \"speeed\""},
        {"set Probe AudioSource playing true", "FIELD: AudioSource.playing is read-only"},
        {"activate Probe yes", "true|false: expected true|false, found yes"},
        {"prefs int Coins 1.5", "N: expected an integer, found 1.5"},
        {"expect text \"Canvas/Counter", "PATH: unterminated string"},
        {"expect position Probe [1, 2]", "VALUE: expected [x, y, z], found [1, 2]"},
        {"expect field Probe ReplayProbe paint \"red\"", "VALUE: expected a colour, found \"red\""},
        {"expect cursor hidden", "cursor: expected locked|free, found hidden"},
        {"expect log \"a\" x-1", "LINE: expected a JSON value, found \"a\" x-1"},
        {"log flush", "log: expected mark, found flush"},
        {"testping 0", "N: expected a count of 1 or more, found 0"},
        // A push token is never shown, even on a line that is wrong.
        {"service push token tok-secret extra",
         "VALUE: expected a push token (one word or a JSON string) or null; the text is not shown"},
        {"expect service attribution pushtoken tok-secret",
         "VALUE: expected a push token (one word or a JSON string) or null; the text is not shown"},
        {"expect testping sum 1", "what: expected total, found sum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        err.clear();
        log::clearLines();
        // The good lines before it never run.
        EXPECT_EQ(play(std::string("scene probe_basic\n# comment\n\ncall Probe ReplayProbe Log \"ran\"\n") +
                       c.line + "\n"),
                  2);
        EXPECT_EQ(err, std::string("r.replay:5: ") + c.message + "\n");
        EXPECT_TRUE(log::lines().empty());
    }
}

// The frame bound holds for the whole replay, not only for one line.
TEST_F(ReplayTest, AReplayRunsAtMostTenMillionFrames) {
    EXPECT_EQ(play("frametime 0.5\nseconds 4500000\nframes 1000000\nframes 1\n"), 2);
    EXPECT_EQ(err,
              "r.replay:4: N: expected a replay of at most 10000000 frames, found 1 more after 10000000\n");
}

TEST_F(ReplayTest, RegisteredFamiliesRunInOrderWithTheBuiltIns) {
    // The total goes 0, 2, then 5, with a matching expectation after each step, so commands and
    // expectations must run strictly in file order.
    EXPECT_EQ(play("testping 2\nexpect testping total 2\ntestping 3\nexpect testping total 5\n"), 0);
    EXPECT_EQ(play("testping 1\nexpect testping total 2\necho not reached\n"), 1);
    EXPECT_EQ(err, "r.replay:2: expected testping total 2, got 6\n");
    EXPECT_EQ(out, "");
}

TEST_F(ReplayTest, AFamilyRegisteredTwiceKeepsTheFirstAndSaysSo) {
    // This second factory would hand back an empty action. The replay at the end of the test still
    // counts to 1, which shows that the first registration is the one in use.
    replay::registerCommand("testping", [](ReplayArgs&) -> replay::Action { return nullptr; });
    // A fatal check, because back() on an empty list is undefined.
    ASSERT_FALSE(log::lines().empty());
    EXPECT_EQ(log::lines().back().channel, LogChannel::Error);
    EXPECT_EQ(log::lines().back().text,
              "replay: the command family \"testping\" is registered twice; the later one is ignored");
    EXPECT_EQ(play("testping 1\nexpect testping total 1\n"), 0) << err;
}

TEST_F(ReplayTest, SecondsAreBoundedByTheFrameTimeInForce) {
    // A frame time that makes one line run for ever is refused before anything runs.
    EXPECT_EQ(play("frametime 0.5\nseconds 2\nframetime 1e-300\nseconds 1\n"), 2);
    EXPECT_EQ(err, "r.replay:4: T: expected at most 10000000 frames, found 1 seconds at frame time 1e-300\n");
    EXPECT_EQ(play("scene probe_basic\nframetime 0.25\nseconds 1\nexpect field Probe ReplayProbe count 0\n"),
              0)
        << err;
}

TEST_F(ReplayTest, OnlyARegularReplayFileIsRead) {
    const std::string folder = fs::temp_directory_path().string();
    // Three paths that exist in the wrong form or not at all. /dev/zero has no end, so the kind of
    // file must be settled before its contents are read.
    const std::pair<std::string, std::string> cases[] = {
        {folder, "a folder"},
        {"/dev/zero", "a file that is not a regular file"},
        {folder + "/hy-no-such.replay", "none"},
    };
    for (auto& [path, found] : cases) {
        SCOPED_TRACE(path);
        ReplayRunner r(rt, {[](const std::string&) {}, [](const std::string&) {}});
        EXPECT_FALSE(r.parseFile(path));
        EXPECT_EQ(r.parseError(), path + ":0: expected a readable replay file, found " + found);
    }
}

TEST_F(ReplayTest, TolerancesCountsAndTextValues) {
    // The probe stands at [1, 2, 3], so x = 1.05 is 0.05 off and within ~0.1. The items are
    // integers, so 3.4 with ~0.5 matches 3. Two equal log lines satisfy x2, and the form without a
    // count accepts them too. A quoted echo is decoded as a string, a bare one is printed as
    // written.
    EXPECT_EQ(play("scene probe_basic\n"
                   "expect position Probe [1.05, 2, 3] ~0.1\n"
                   "expect field Probe ReplayProbe items [1, 2, 3.4] ~0.5\n"
                   "call Probe ReplayProbe Log \"a b\"\n"
                   "call Probe ReplayProbe Log \"a b\"\n"
                   "expect log \"probe: a b\" x2\n"
                   "expect logcontains \"a b\" x2\n"
                   "expect log \"probe: a b\"\n"
                   "echo \"quoted \\\"text\\\"\"\n"
                   "echo plain words\n"),
              0)
        << err;
    EXPECT_EQ(out, "quoted \"text\"\nplain words\n");
    // The same position without a tolerance fails, so a difference of 0.05 is not forgiven by
    // default.
    EXPECT_EQ(play("scene probe_basic\nexpect position Probe [1.05, 2, 3]\n"), 1);
    EXPECT_EQ(err, "r.replay:2: expected Probe position [1.05, 2, 3], got [1, 2, 3]\n");
    err.clear();
    // One matching line where two are asked for is a failure, and the message gives the number
    // found.
    EXPECT_EQ(play("scene probe_basic\ncall Probe ReplayProbe Log \"x\"\nexpect log \"probe: x\" x2\n"), 1);
    EXPECT_EQ(err, "r.replay:3: expected log \"probe: x\" x2, got x1\n");
}

// Writes a replay through the recorder, fixes its exact text, then plays that text and checks what
// the scene made of it.
TEST_F(ReplayTest, RecordedInputPlaysBackToTheSameResult) {
    ReplayRecorder rec;
    rec.comment("recorded");
    rec.scene("probe_basic");
    rec.frame();
    rec.keyDown(Key::Space);
    rec.frame();
    rec.frame();
    rec.keyUp(Key::Space);
    rec.click("Canvas/CountButton");
    rec.frame();
    rec.slider("Canvas/Volume", 0.3f);
    rec.axis("Mouse X", -1.5f);
    rec.frame();
    // Consecutive frames are joined, so two frame() calls become "frames 2", but an input between
    // them starts a new line. The float 0.3f is written with nine significant digits, enough to
    // read back the same float. "Mouse X" is quoted because of its space.
    EXPECT_EQ(rec.text(),
              "# recorded\nscene probe_basic\nframes 1\nkey down Space\nframes 2\nkey up Space\n"
              "click Canvas/CountButton\nframes 1\nslider Canvas/Volume 0.300000012\naxis \"Mouse X\" -1.5\n"
              "frames 1\n");
    // Space is held for two frames yet gives one press and one release. The count comes from the
    // recorded click, and the volume from the slider.
    EXPECT_EQ(play(rec.text() +
                   "expect log \"probe: Space pressed\" x1\nexpect log \"probe: Space released\" x1\n"
                   "expect field Probe ReplayProbe count 1\nexpect listenervolume 0.3\n"),
              0)
        << err;
}

// ---- the game binary ----

struct GameRun {
    // The exit codes the tests rely on: 0 for a run that passed, 1 for a run that failed, 2 for a
    // replay with a bad line.
    int code;
    std::string out;
    std::string err;
};

// Opened as binary so the comparison is byte for byte. A file that cannot be opened gives an empty
// string and no error.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Starts the real game binary through the shell, in a folder made for the test. Resets of this
// process's globals do not reach that child process; what it gets is its files, options and
// environment.
class BinaryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps runs from other worktrees on this machine out of the folder.
        dir = fs::temp_directory_path() /
              ("hy-replay-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        // The tmp folder must exist before a run, because run() passes it as TMPDIR. It also lets
        // a test look at what the game leaves behind there.
        fs::create_directories(dir / "tmp");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs `replayText` headless, with `extra` placed last on the command line. The replay, out
    // and err files are overwritten by the next call, so their contents are returned as strings.
    GameRun run(const std::string& replayText, const std::string& extra = "") {
        fs::path r = dir / "t.replay";
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the game reads it.
        std::ofstream(r) << replayText;
        // Changing to the source folder makes the relative tests/scenes work, and it is also why
        // scene errors show paths such as tests/scenes/broken/probe_broken.json.
        std::string cmd = "cd '" + std::string(HY_SOURCE_DIR) + "' && TMPDIR='" + (dir / "tmp").string() +
                          "' '" + HY_BINARY + "' --headless --replay '" + r.string() +
                          "' --scenes tests/scenes " + extra + " >'" + (dir / "out").string() + "' 2>'" +
                          (dir / "err").string() + "'";
        int status = std::system(cmd.c_str());
        // system() returns a wait status and not the exit code itself, so the code has to be
        // extracted.
        return {WEXITSTATUS(status), readAll(dir / "out"), readAll(dir / "err")};
    }
    fs::path dir;
};

TEST_F(BinaryTest, TheSameReplayPrintsTheSameBytes) {
    const std::string replay = readAll(std::string(HY_SOURCE_DIR) + "/tests/replays/state.replay");
    GameRun a = run(replay), b = run(replay);
    EXPECT_EQ(a.code, 0) << a.err;
    // Without this, two runs that printed nothing would pass as equal.
    EXPECT_FALSE(a.out.empty());
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, b.err);
}

TEST_F(BinaryTest, ExitCodesAndWhereLinesGo) {
    // An error that a script logs does not fail the run. It goes to stderr, while debug lines and
    // echo share stdout. "probe: destroyed" follows "done" because the scene is taken down after
    // the last replay line.
    GameRun ok = run("scene probe_basic\ncall Probe ReplayProbe Error \"bad thing\"\necho done\n");
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.out, "probe: create\ndone\nprobe: destroyed\n");
    EXPECT_EQ(ok.err, "probe: bad thing\n");

    GameRun bad = run("frames 1\nframes x\n");
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.err, (dir / "t.replay").string() + ":2: N: expected an integer, found x\n");

    GameRun failed = run("scene probe_basic\nexpect active Panel true\n");
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.err, (dir / "t.replay").string() + ":2: expected Panel active True, got False\n");

    GameRun broken = run("scene probe_broken\n");
    EXPECT_EQ(broken.code, 1);
    // The loader's own line is the whole of stderr, naming the scene file and not the replay line
    // that asked for it.
    EXPECT_EQ(
        broken.err,
        "tests/scenes/broken/probe_broken.json: Probe: ReplayProbe.speeed: expected a field of ReplayProbe, "
        "found \"speeed\"\n");

    GameRun unknown = run("scene nowhere\n");
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.err.find("nowhere"), std::string::npos);

    // A script's load of a broken scene ends the run too, and the old scene stayed.
    GameRun later =
        run("scene probe_basic\ncall Probe ReplayProbe LoadScene \"probe_broken\"\nframes 1\necho no\n");
    EXPECT_EQ(later.code, 1);
    // The echo after the failed load must not run, so its text is looked for in stdout.
    EXPECT_EQ(later.out.find("no\n"), std::string::npos);

    // The same folder twice counts once; two folders with one name are an error.
    EXPECT_EQ(run("scene probe_basic\n", "--scenes tests/scenes/").code, 0);
    fs::create_directories(dir / "extra");
    std::ofstream(dir / "extra/probe_basic.json") << R"({"objects": []})";
    // run() already passes tests/scenes, which holds a probe_basic. The replay loads no scene, so
    // the clash is reported by the folders alone.
    GameRun dup = run("frames 1\n", "--scenes '" + (dir / "extra").string() + "'");
    EXPECT_EQ(dup.code, 1);
    EXPECT_NE(dup.err.find("expected a unique scene name"), std::string::npos);
}

TEST_F(BinaryTest, TheWorkingFolderCannotSwapTheGamesScenes) {
    // A "scenes" folder where the game is started from is not the game's own.
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes/giris.json") << R"({"objects": [{"name": "Swapped"}]})";
    fs::path r = dir / "t.replay";
    // The expectation holds only if the planted scene was loaded, so a run that passes here means
    // the swap worked and the test fails.
    std::ofstream(r) << "scene giris\nexpect active Swapped true\n";
    // Built by hand because run() starts from the source folder and adds --scenes, and both would
    // hide what is being checked.
    std::string cmd = "cd '" + dir.string() + "' && '" + std::string(HY_BINARY) + "' --headless --replay '" +
                      r.string() + "' >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the swapped menu was loaded";
}

TEST_F(BinaryTest, AScreenshotThatIsNotTakenFailsTheRun) {
    const fs::path shot = dir / "shot.png";
    // Two frames long, so the case that wants a picture at frame 50 runs out of replay first.
    std::ofstream(dir / "short.replay") << "scene probe_basic\nframes 2\n";
    struct Case {
        const char* driver;
        std::string args;
        std::string line;
    };
    // No video driver: the game would go on headless, but the picture cannot be taken; a
    // watched replay that ends before the picture's frame has none to take.
    const std::string noWindow = "screenshot: cannot write " + shot.string() + ": no window could be opened";
    for (const Case& c : {
             Case{"no-such-driver", "--scene probe_basic --frames 2", noWindow},
             Case{"no-such-driver", "--replay '" + (dir / "short.replay").string() + "' --frames 2",
                  noWindow},
             Case{"offscreen", "--replay '" + (dir / "short.replay").string() + "' --frames 50",
                  "screenshot: not written, the replay ended before frame 50"},
         }) {
        // Not headless, unlike run(): SDL reads SDL_VIDEODRIVER to choose its video driver, and a
        // name it does not know leaves the game without a window.
        std::string cmd = "cd '" + std::string(HY_SOURCE_DIR) + "' && SDL_VIDEODRIVER=" + c.driver + " '" +
                          HY_BINARY + "' --scenes tests/scenes --mute " + c.args + " --screenshot '" +
                          shot.string() + "' --data-dir '" + (dir / "data").string() + "' >/dev/null 2>'" +
                          (dir / "err").string() + "'";
        int status = std::system(cmd.c_str());
        std::string err = readAll(dir / "err");
        // The driver is part of the condition because the first two cases expect this very message
        // and must not be skipped for it.
        if (std::string(c.driver) == "offscreen" &&
            err.find("no window could be opened") != std::string::npos)
            continue; // no offscreen OpenGL here
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.args;
        // A search and not an equality, so other lines on stderr do not matter.
        EXPECT_NE(err.find(c.line), std::string::npos) << c.args << "\n" << err;
        EXPECT_FALSE(fs::exists(shot)) << c.args;
    }
}

TEST_F(BinaryTest, TheStoreIsTemporaryUnlessADataDirIsGiven) {
    GameRun temp = run("prefs int Coins 7\nexpect pref int Coins 7\n");
    EXPECT_EQ(temp.code, 0) << temp.err;
    // TMPDIR points at this folder, so a store left by the run would show up here.
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "the temporary store must be removed at exit";

    // Folders left by runs that were killed are removed; a live run's folder stays.
    pid_t dead = ::fork();
    // The child exits at once through _exit, which skips the exit handlers it copied from the test
    // process. Waiting for it matters, since an unreaped child still holds its process id;
    // afterwards the id belongs to a process that has ended.
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const fs::path left = dir / "tmp" / ("heavyyard-replay-" + std::to_string(dead) + "-abcdef");
    // Same name pattern, but with the id of this test process, which is alive for as long as the
    // test runs.
    const fs::path live = dir / "tmp" / ("heavyyard-replay-" + std::to_string(::getpid()) + "-abcdef");
    for (const fs::path& p : {left, live}) {
        fs::create_directories(p);
        std::ofstream(p / "prefs.sqlite3") << "x";
    }
    EXPECT_EQ(run("frames 1\n").code, 0);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(live));
    fs::remove_all(live);

    fs::path data = dir / "data";
    GameRun kept = run("prefs int Coins 7\n", "--data-dir '" + data.string() + "'");
    EXPECT_EQ(kept.code, 0) << kept.err;
    // A second process that sets nothing itself, so the 7 can come only from the store in the data
    // folder.
    GameRun again = run("expect pref int Coins 7\n", "--data-dir '" + data.string() + "'");
    EXPECT_EQ(again.code, 0) << again.err;
    // Opens the file directly to pin down its name and place, after both runs have ended.
    Prefs p;
    ASSERT_TRUE(p.open((data / "prefs.sqlite3").string()));
    EXPECT_EQ(p.getInt("Coins"), 7);
}

// The last "hash HEX" line a run printed.
std::string printedHash(const std::string& out) {
    // "hash " is five characters, so the digits start at at + 5, and 16 of them are taken. With no
    // such line the result is empty, which callers must tell apart from a real hash.
    size_t at = out.rfind("hash ");
    return at == std::string::npos ? std::string() : out.substr(at + 5, 16);
}

TEST_F(BinaryTest, TheStateHashIsTheSameForTheSameRunAndChangesWithOneFrame) {
    // Four lines long, so lines appended below are numbered from 5. That is where the ":6:" in the
    // failure message comes from.
    const std::string replay = "scene probe_motion\nframetime 0.25\nframes 3\nprefs int Coins 5\n";
    GameRun a = run(replay, "--print-hash"), b = run(replay, "--print-hash");
    ASSERT_EQ(a.code, 0) << a.err;
    const std::string h = printedHash(a.out);
    // Fatal, because two empty results would compare equal below.
    ASSERT_EQ(h.size(), 16u) << a.out;
    EXPECT_EQ(h, printedHash(b.out));
    // One frame more, or one store value other, is another state.
    EXPECT_NE(printedHash(run(replay + "frames 1\n", "--print-hash").out), h);
    // The frame count is unchanged here, so the difference comes from the store value.
    EXPECT_NE(printedHash(run(replay + "prefs int Coins 6\n", "--print-hash").out), h);

    // The replay line checks it.
    EXPECT_EQ(run(replay + "expect hash " + h + "\n").code, 0);
    GameRun wrong = run(replay + "frames 1\nexpect hash " + h + "\n");
    EXPECT_EQ(wrong.code, 1);
    EXPECT_NE(wrong.err.find(":6: expected hash " + h + ", got "), std::string::npos) << wrong.err;
    // Four digits do not form a hash, and this is found while parsing, hence 2 and not 1.
    EXPECT_EQ(run("expect hash 12ab\n").code, 2);
    // "hash" prints it where a replay stands.
    EXPECT_NE(run(replay + "hash\n").out.find("hash " + h + "\n"), std::string::npos);
}

TEST_F(BinaryTest, ARecordedRunPlaysBackHeadlessToTheSameState) {
    // The forklift scene played as the window would feed it: axes written every frame,
    // the on-screen lift button pressed and released, a key, a finger sliding off.
    const fs::path file = dir / "recorded.replay";
    std::string want, where;
    {
        wallClock().simulate();
        prefs().open(":memory:");
        prefs().clear();
        prefs().setInt("TruckLevelNumforklift", 1);
        prefs().setFloat("Volume", 0.5f);
        input() = Input();
        Runtime rt;
        SceneLibrary lib;
        lib.addShippedFolder();
        lib.registerWith(rt);
        Recording rec;
        rec.start(rt, file.string(), 1.0 / 60.0, "oyun2");
        ASSERT_TRUE(rt.loadSceneNow("oyun2"));
        auto frames = [&](int n, float vertical, float horizontal) {
            for (int i = 0; i < n; ++i) {
                input().setAxis("Vertical", vertical);
                input().setAxis("Horizontal", horizontal);
                rt.frame(1.0 / 60.0);
            }
        };
        frames(10, 0, 0);
        frames(90, 0.6f, 0);
        frames(40, 0.3f, 0.5f);
        Button* lift = findObject("Canvas/Lift")->get<Button>();
        ASSERT_NE(lift, nullptr);
        // The first lift as a player's mouse does it, at the button's drawn centre in a
        // 1280 x 720 window, with a small slip while held; a drag on the view turns it.
        UiList layer;
        layer.update(rt);
        UiCanvas canvas = UiCanvas::forWindow(1280, 720);
        Vec2 centre;
        for (const UiElement& e : layer.elements())
            if (e.component == lift) {
                UiRect r = UiList::rectOf(e, canvas);
                centre = {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
            }
        ASSERT_GT(centre.x, 0);
        PointerInput& pi = pointerInput();
        pi.setWindowSize(1280, 720);
        pi.down(PointerInput::kMouse, centre);
        frames(10, 0, 0);
        pi.move(PointerInput::kMouse, centre + Vec2{3, 2});
        frames(10, 0, 0);
        pi.up(PointerInput::kMouse, centre + Vec2{3, 2});
        pi.down(3, {640, 200});
        pi.move(3, {700, 180});
        frames(2, 0, 0);
        pi.up(3, {700, 180});
        input().keyDown(Key::Space);
        frames(30, 0, 0);
        input().keyUp(Key::Space);
        lift->queuePress();
        frames(5, 0, 0);
        lift->queueRelease(false);
        frames(60, 0, 0);
        ASSERT_TRUE(rec.finish());
        want = hashText(stateHash(rt));
        Vec3 p = findObject("Forklift")->transform().position();
        where = "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
        EXPECT_GT(p.z, 1.0f) << "the drive must have moved the forklift";
    }
    const std::string text = readAll(file);
    EXPECT_NE(text.find("prefs int TruckLevelNumforklift 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("window 1280 720\npointer down "), std::string::npos) << text;
    EXPECT_NE(text.find("pointer move 700 180 finger 3\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("axis \"Mouse X\""), std::string::npos) << "the drag is its pointer lines" << text;
    // The pointer's press is its pointer lines; only the direct press is a press line.
    size_t first = text.find("press Canvas/Lift\n");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("press Canvas/Lift\n", first + 1), std::string::npos) << text;
    EXPECT_NE(text.find("cancel Canvas/Lift\n"), std::string::npos) << text;
    EXPECT_NE(text.find("key down Space\n"), std::string::npos) << text;
    // Axes written every frame but unchanged are one line.
    EXPECT_LT(std::count(text.begin(), text.end(), '\n'), 40) << text;

    GameRun back =
        run(text + "expect position Forklift " + where + " ~0.001\nexpect pref int TruckLevelNumforklift 1\n",
            "--print-hash");
    EXPECT_EQ(back.code, 0) << back.err;
    EXPECT_EQ(printedHash(back.out), want);
}

} // namespace
