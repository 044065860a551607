// The player's small files (games.json in the data folder, controls.json and window.json in
// the settings folder) get the store's probes: bad input of every shape, a writer killed at
// random moments, a full disk, and a second copy of the game on the same data folder.

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Controls.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/WindowConfig.h"
#include "platform/sdk/LocalGames.h"
#include "tests/support/FullDisk.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace hy;
namespace fs = std::filesystem;

namespace {

// One of the three files: where it is, a good text of it, how the game reads it (true when
// what it read was used) and how it writes it.
struct PlayerFile {
    const char* name;
    const char* good;
    std::function<bool(const std::string& path)> read;
    std::function<bool(const std::string& path, int n)> write;
};

std::vector<PlayerFile> playerFiles() {
    return {
        {"games.json",
         R"({"signedIn": true, "scores": {"forklift_score": 2500}, "achievements": {"ten_wins": 3}})",
         [](const std::string& path) {
             setDataDir(fs::path(path).parent_path().string());
             localGames().reset();
             return localGames().signedIn();
         },
         [](const std::string& path, int n) {
             setDataDir(fs::path(path).parent_path().string());
             localGames().signOut();
             localGames().reset();
             localGames().signIn(nullptr);
             Runtime::current().frame(1.0 / 60); // the answer comes at the next frame
             localGames().submitScore("forklift_score", 1000 + n, nullptr);
             return true;
         }},
        {"controls.json",
         R"({"heavyyard": "controls", "version": 1, "keys": {"KeyController.handBrake": "B"}})",
         [](const std::string& path) {
             Controls c;
             return c.load(path) && !c.choices().empty();
         },
         [](const std::string& path, int n) {
             Controls c;
             c.choose("KeyController.handBrake", n % 2 ? Key::B : Key::C);
             c.choose("KeyController.horn" + std::to_string(n % 50), Key::H);
             return c.save(path);
         }},
        {"window.json", R"({"width": 1600, "height": 900, "fullscreen": true})",
         [](const std::string& path) {
             auto c = loadWindowConfig(path);
             return c && c->width == 1600 && c->fullscreen;
         },
         [](const std::string& path, int n) {
             return saveWindowConfig(path, {1600 + n % 100, 900, true});
         }},
    };
}

class PlayerFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hy-player-files-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        prefs().open(":memory:");
        rt.registerScene("empty", [](Scene&) { return true; });
        rt.loadSceneNow("empty");
        log::clearLines();
    }
    void TearDown() override {
        setDataDir("");
        localGames().reset();
        fs::remove_all(dir);
    }
    std::vector<std::string> errorLines() const {
        std::vector<std::string> v;
        for (auto& l : log::lines())
            if (l.channel == LogChannel::Error) v.push_back(l.text);
        return v;
    }
    std::string path(const PlayerFile& f) const { return (dir / f.name).string(); }
    static std::string bytes(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    fs::path dir;
    Runtime rt;
};

// Whatever sits where the file should be, the game starts on its defaults with one line,
// and the next write keeps a bad file aside.
TEST_F(PlayerFiles, BadInputGivesOneLineAndTheDefaults) {
    struct Bad {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Bad> cases = {
        {"a folder", [](const std::string& p) { fs::create_directory(p); }},
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
        {"2 MiB",
         [](const std::string& p) {
             std::ofstream(p) << "{\"a\": \"" << std::string(2u << 20, 'x') << "\"}";
         }},
        {"not JSON", [](const std::string& p) { std::ofstream(p) << "{\"width\": 16"; }},
        {"a list", [](const std::string& p) { std::ofstream(p) << "[1, 2]"; }},
    };
    for (const PlayerFile& f : playerFiles())
        for (const Bad& b : cases) {
            const std::string p = path(f);
            fs::remove_all(p);
            fs::remove_all(p + ".bad");
            b.make(p);
            log::clearLines();
            auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(f.read(p)) << f.name << ": " << b.what;
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
                << f.name << ": " << b.what;
            ASSERT_EQ(errorLines().size(), 1u) << f.name << ": " << b.what;
            EXPECT_EQ(errorLines()[0].find(p), errorLines()[0].find(':') + 2) << errorLines()[0];
            EXPECT_TRUE(f.write(p, 1)) << f.name << ": " << b.what;
            EXPECT_TRUE(fs::exists(fs::symlink_status(p + ".bad"))) << f.name << ": " << b.what;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p))) << f.name << ": " << b.what;
        }
}

// Values of the wrong type (the file is otherwise good): no abort, at most one line, the
// rest of the file used. 150 random changes per file.
TEST_F(PlayerFiles, RandomTypeChangesNeverAbort) {
    std::mt19937 rng(26);
    const nlohmann::json others[] = {"yes",
                                     3,
                                     -1,
                                     1e300,
                                     true,
                                     nullptr,
                                     nlohmann::json::array({1}),
                                     nlohmann::json::object({{"a", 1}}),
                                     9223372036854775807LL};
    for (const PlayerFile& f : playerFiles()) {
        const nlohmann::json good = nlohmann::json::parse(f.good);
        for (int run = 0; run < 150; ++run) {
            nlohmann::json j = good;
            // A random value, at any depth, takes a random other type.
            std::vector<nlohmann::json*> values;
            std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& v) {
                values.push_back(&v);
                if (v.is_object())
                    for (auto& [k, c] : v.items())
                        walk(c);
            };
            walk(j);
            *values[std::uniform_int_distribution<size_t>(1, values.size() - 1)(rng)] =
                others[std::uniform_int_distribution<size_t>(0, std::size(others) - 1)(rng)];
            std::ofstream(path(f)) << j.dump();
            log::clearLines();
            EXPECT_NO_THROW(f.read(path(f))) << f.name << ": " << j.dump();
            EXPECT_LE(errorLines().size(), 1u) << f.name << ": " << j.dump();
        }
    }
}

// A writer killed at random moments never leaves a file the game cannot read, nor a
// temporary file that the next write would trip over. HY_KILL_RUNS sets the runs.
TEST_F(PlayerFiles, KillsAtRandomMomentsLeaveAWholeFile) {
    const char* env = std::getenv("HY_KILL_RUNS");
    const int runs = env ? std::atoi(env) : 10;
    std::mt19937 rng(2026);
    for (const PlayerFile& f : playerFiles()) {
        for (int run = 0; run < runs; ++run) {
            pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                for (int n = 0;; ++n)
                    f.write(path(f), n);
            }
            ::usleep(useconds_t(std::uniform_int_distribution<int>(2000, 20000)(rng)));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            log::clearLines();
            f.read(path(f));
            EXPECT_EQ(errorLines(), std::vector<std::string>{}) << f.name << " run " << run;
        }
        // Killed writers leave their own temporary files, never one another's.
        EXPECT_TRUE(f.write(path(f), 7)) << f.name;
    }
}

// A full disk: the write fails with one line, the file already there stays whole, and no
// temporary file is left.
TEST_F(PlayerFiles, AFullDiskKeepsTheFileAlreadyThere) {
    for (const PlayerFile& f : playerFiles()) {
        std::ofstream(path(f)) << f.good;
        const std::string before = bytes(path(f));
        log::clearLines();
        bool wrote = true;
        test_support::onFullDisk(10, [&] { wrote = f.write(path(f), 1) && errorLines().empty(); });
        EXPECT_FALSE(wrote) << f.name;
        EXPECT_EQ(errorLines().size(), 1u) << f.name;
        EXPECT_EQ(bytes(path(f)), before) << f.name;
        for (auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
        EXPECT_TRUE(f.read(path(f))) << f.name;
        EXPECT_TRUE(f.write(path(f), 2)) << f.name;
        EXPECT_EQ(fs::status(path(f)).permissions() & (fs::perms::group_all | fs::perms::others_all),
                  fs::perms::none)
            << f.name;
    }
}

// A second copy of the game on the same data folder saves no game services records: the
// first copy's are kept.
TEST_F(PlayerFiles, ASecondCopyDoesNotWriteGamesJson) {
    const std::string games = (dir / "games.json").string();
    std::ofstream(games) << playerFiles()[0].good;
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        Prefs p;
        p.open((dir / "prefs.sqlite3").string());
        char c = 'x';
        if (::write(ready[1], &c, 1) != 1 || ::read(done[0], &c, 1) != 1) ::_exit(3);
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    setDataDir(dir.string());
    localGames().reset();
    log::clearLines();
    localGames().submitScore("forklift_score", 9000, nullptr);
    localGames().signOut();
    EXPECT_EQ(bytes(games), playerFiles()[0].good);
    EXPECT_EQ(errorLines(), std::vector<std::string>{"Game services: the data folder " + dir.string() +
                                                     " is in use by another copy of the game; this copy does "
                                                     "not save its records"});
    ASSERT_EQ(::write(done[1], "x", 1), 1);
    ::waitpid(pid, nullptr, 0);
}

} // namespace
