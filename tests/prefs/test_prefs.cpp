// The preferences store: semantics, durability across a killed process, and what happens
// to the file (and what the player is told) when it cannot be opened or written.

#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/fs.h>
#include <map>
#include <random>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace hy;
namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own and an empty log, so error lines can be compared exactly.
// Tests that need a failing disk lock paths through lockDown, which TearDown undoes.
class PrefsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep test processes running at the same time out of
        // each other's folders.
        dir = fs::temp_directory_path() / ("hy-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "prefs.sqlite3").string();
        log::clearLines();
    }
    void TearDown() override {
        // Locks come off before the folder is deleted, because an immutable file or folder cannot
        // be removed, even by root.
        for (auto& p : lockedDown)
            setWritable(p, true);
        fs::remove_all(dir);
    }
    // Makes a file or folder unwritable even for root (the immutable flag), else by its
    // mode; false when neither can be done here.
    bool lockDown(const fs::path& p) {
        if (!setWritable(p, false)) return false;
        // Recorded after the lock has worked, so TearDown unlocks just what was really changed.
        lockedDown.push_back(p);
        return true;
    }
    static bool setWritable(const fs::path& p, bool on) {
        // Root ignores permission bits, so clearing the write bit would prove nothing there. Other
        // users lack the right to set the immutable flag, so for them the mode is changed instead.
        if (::geteuid() != 0) {
            std::error_code ec;
            fs::permissions(p, fs::perms::owner_write, on ? fs::perm_options::add : fs::perm_options::remove,
                            ec);
            return !ec;
        }
        // Reading is enough for the flag calls, and it also works on a folder or on a file that is
        // already immutable, where opening for writing would fail.
        int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return false;
        int flags = 0;
        // The current flags are read first so that only the immutable bit changes. A file system
        // without such flags fails here, and the caller then skips its test.
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags & ~FS_IMMUTABLE_FL : flags | FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    // Leaves a closed store on disk and an empty log, so what a test finds in the log afterwards
    // comes from its own actions. A failed open ends this helper but not the calling test.
    void makeStore(std::initializer_list<std::pair<const char*, int>> values) {
        Prefs p;
        ASSERT_TRUE(p.open(file));
        for (auto& [k, v] : values)
            p.setInt(k, v);
        p.close();
        log::clearLines();
    }
    std::vector<std::string> errorLines() const {
        std::vector<std::string> v;
        for (auto& l : log::lines())
            if (l.channel == LogChannel::Error) v.push_back(l.text);
        return v;
    }
    // Reads the raw content for before-and-after comparison. A file that cannot be opened gives an
    // empty string.
    std::string bytes(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Runs `body` in a child process; its return value is the child's exit code.
    static int inChild(const std::function<int()>& body) {
        pid_t pid = ::fork();
        // Leaves by _exit, so the child never returns into the test runner or runs the parent's
        // cleanup. Limits and signal settings made in the body end with it.
        if (pid == 0) ::_exit(body());
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal has no exit code. It is reported as 100, which none of the
        // bodies here returns.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }
    fs::path dir;
    std::string file;
    std::vector<fs::path> lockedDown;
};

TEST(Prefs, MissingKeysReadZeroAndTypesStayApart) {
    Prefs p;
    // SQLite's name for a database held in memory, so no file is touched.
    ASSERT_TRUE(p.open(":memory:"));
    EXPECT_EQ(p.getInt("Coins"), 0);
    EXPECT_EQ(p.getFloat("TruckMinutes3"), 0.0f);
    p.setInt("Coins", 1400);
    p.setFloat("TruckSeconds2", 7.5f);
    EXPECT_EQ(p.getInt("Coins"), 1400);
    EXPECT_EQ(p.getInt("coins"), 0); // keys are case-sensitive
    EXPECT_EQ(p.getFloat("TruckSeconds2"), 7.5f);
    EXPECT_EQ(p.getInt("TruckSeconds2"), 0); // a float key read as int
    p.remove("Coins");
    EXPECT_FALSE(p.has("Coins"));
    p.setInt("A", -5);
    p.clear();
    EXPECT_EQ(p.size(), 0u);
}

TEST_F(PrefsFile, ValuesSurviveReopen) {
    {
        // No close() is called: leaving the scope has to release the file with the values in it
        // before q opens it.
        Prefs p;
        ASSERT_TRUE(p.open(file));
        p.setInt("TruckLevelNum", 3);
        p.setFloat("TruckMinutes0", 1.25f);
        // Set and then removed, to show that a removal reaches the file as well as a write.
        p.setInt("Gone", 1);
        p.remove("Gone");
    }
    Prefs q;
    ASSERT_TRUE(q.open(file));
    EXPECT_EQ(q.getInt("TruckLevelNum"), 3);
    EXPECT_EQ(q.getFloat("TruckMinutes0"), 1.25f);
    EXPECT_FALSE(q.has("Gone"));
}

TEST_F(PrefsFile, WriteSurvivesSigkillRightAfterIt) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        Prefs p;
        p.open(file);
        for (int i = 0; i < 50; ++i)
            p.setInt("Key" + std::to_string(i), i * 7);
        p.setInt("Coins", 21400);
        // Tell the parent the writes returned, then wait to be killed.
        char c = 'x';
        if (::write(fds[1], &c, 1) != 1) ::_exit(3);
        for (;;)
            ::pause();
    }
    ::close(fds[1]);
    char c;
    // Blocks until the child reports. The parent has closed its own write end, so a child that
    // dies early gives end of file and a failed check instead of a hang.
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Confirms that the child really died from the signal and did not leave earlier through its
    // own exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    Prefs q;
    ASSERT_TRUE(q.open(file));
    EXPECT_EQ(q.getInt("Coins"), 21400);
    // The last key of the loop: 49 * 7 = 343.
    EXPECT_EQ(q.getInt("Key49"), 343);
}

TEST_F(PrefsFile, CorruptedFileIsMovedAsideAndStoreStartsEmpty) {
    {
        std::ofstream f(file, std::ios::binary);
        f << "this is not a database at all, just text that happens to sit here";
    }
    Prefs p;
    // Replacing a bad file counts as success: the new store can save, and the loss is told through
    // the log.
    EXPECT_TRUE(p.open(file));
    EXPECT_EQ(p.size(), 0u);
    int errors = 0;
    for (auto& l : log::lines())
        if (l.channel == LogChannel::Error && l.text.find("moved to") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
    // The bad file is kept beside it, never overwritten.
    int aside = 0;
    // Looks for the moved file by name and then by content. A write-ahead log moved along with it
    // also has the mark in its name, so that extension is left out.
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos &&
            e.path().extension() != ".sqlite3-wal") {
            std::ifstream in(e.path());
            std::string s((std::istreambuf_iterator<char>(in)), {});
            if (s.rfind("this is not a database", 0) == 0) ++aside;
        }
    EXPECT_EQ(aside, 1);
    // The replacement must be a working file store, so a value is written and read back through a
    // second open.
    p.setInt("Coins", 5);
    p.close();
    Prefs q;
    ASSERT_TRUE(q.open(file));
    EXPECT_EQ(q.getInt("Coins"), 5);
}

// A writer killed at a random moment: every write it saw return is in the store, and the
// store opens clean. HY_KILL_RUNS sets the number of runs (the figure in the notes).
TEST_F(PrefsFile, KillsAtRandomMomentsLoseNoWriteThatReturned) {
    const char* env = std::getenv("HY_KILL_RUNS");
    // Text that is not a number gives 0 here, and then the loop does not run at all.
    const int runs = env ? std::atoi(env) : 20;
    // A fixed seed repeats the same delays, though how far the child gets within each still
    // varies.
    std::mt19937 rng(1234);
    for (int run = 0; run < runs; ++run) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            Prefs p;
            p.open(file);
            // Carries on from the stored counter, so numbers keep growing from run to run and a
            // value lost earlier cannot be hidden by starting again at 1.
            for (int i = p.getInt("Counter") + 1;; ++i) {
                p.setInt("Counter", i);
                p.setFloat("Half", float(i) / 2);
                // Sent after both sets have returned, so a number in the pipe vouches for both
                // keys. A write this small goes into a pipe whole or not at all.
                if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(3);
            }
        }
        ::close(fds[1]);
        ::usleep(useconds_t(std::uniform_int_distribution<int>(0, 30000)(rng)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // Stays 0 if the child was killed before reporting anything; the two comparisons then ask
        // for nothing more than a store that opens.
        int last = 0, v;
        // Numbers already in the pipe outlive the child. The loop ends at end of file, since no
        // write end is open any more.
        while (::read(fds[0], &v, sizeof v) == sizeof v)
            last = v;
        ::close(fds[0]);
        Prefs q;
        ASSERT_TRUE(q.open(file)) << "run " << run;
        // The store may be ahead of the last report. If 41 was reported and the child died after
        // setting Counter to 42, Counter reads 42 while Half is still 20.5, and both checks hold.
        ASSERT_GE(q.getInt("Counter"), last) << "run " << run;
        ASSERT_GE(q.getFloat("Half"), float(last) / 2) << "run " << run;
    }
    // Killed while SQLite had only made the file, the next start says it made a new store;
    // nothing else is ever wrong.
    for (auto& line : errorLines())
        EXPECT_NE(line.find("was an empty file"), std::string::npos) << line;
}

TEST_F(PrefsFile, ADamagedPageIsCorruptionToo) {
    {
        Prefs p;
        ASSERT_TRUE(p.open(file));
        // Long keys in number make the table spread over several pages, so there is something to
        // damage beyond the first.
        for (int i = 0; i < 400; ++i)
            p.setInt("Key" + std::to_string(i) + std::string(40, 'x'), i);
    }
    // Scribble over pages 2 and 3: the header stays valid, the table does not.
    std::string b = bytes(file);
    // Over four pages of 4096 bytes, so the range overwritten below lies fully inside the file.
    ASSERT_GT(b.size(), 16384u);
    // SQLite counts pages from 1: page 1 is bytes 0 to 4095, so this range, 4096 to 12287, is
    // pages 2 and 3.
    for (size_t i = 4096; i < 3 * 4096; ++i)
        b[i] = char(0xA5);
    std::ofstream(file, std::ios::binary) << b;
    Prefs p;
    EXPECT_TRUE(p.open(file));
    EXPECT_EQ(p.size(), 0u);
    ASSERT_EQ(errorLines().size(), 1u);
    EXPECT_NE(errorLines()[0].find("could not be read (database disk image is malformed); it was moved to"),
              std::string::npos)
        << errorLines()[0];
}

TEST_F(PrefsFile, AStoreThatCannotBeWrittenIsKeptAndSaidOnce) {
    makeStore({{"Coins", 700}});
    const std::string before = bytes(file);
    if (!lockDown(file)) GTEST_SKIP() << "cannot make a file read-only here";
    Prefs p;
    // False means that nothing will be saved, not that the store is unusable: reads still work.
    EXPECT_FALSE(p.open(file));
    EXPECT_FALSE(p.savesToFile());
    EXPECT_EQ(p.getInt("Coins"), 700) << "the saved progress is still shown";
    // Five sets, a remove and a clear make seven changes that cannot be saved, yet the log must
    // hold a single line for them and the open together.
    for (int i = 0; i < 5; ++i)
        p.setInt("Coins", 800 + i);
    p.remove("Coins");
    p.clear();
    EXPECT_EQ(errorLines(), std::vector<std::string>{"Preferences store '" + file +
                                                     "' is read-only; progress will not be saved"});
    p.close();
    // Compared after close(), so a write made while closing would be caught too.
    EXPECT_EQ(bytes(file), before);
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(PrefsFile, AFolderThatCannotBeWrittenKeepsProgressInMemory) {
    if (!lockDown(dir)) GTEST_SKIP() << "cannot make a folder read-only here";
    Prefs p;
    EXPECT_FALSE(p.open(file));
    p.setInt("Coins", 3);
    EXPECT_EQ(p.getInt("Coins"), 3);
    EXPECT_EQ(errorLines(), std::vector<std::string>{"Preferences store '" + file +
                                                     "' cannot be written (unable to open database file); "
                                                     "progress is kept in memory and will not be saved"});
    // The failed open must not leave a partial database or side file behind.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(PrefsFile, ACorruptFileThatCannotBeMovedIsReportedAsNotMoved) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the folder is locked.
    std::ofstream(file, std::ios::binary) << "not a database, and the folder is locked";
    // Renaming a file needs write access to its folder, so locking the folder is what stops the
    // move.
    if (!lockDown(dir)) GTEST_SKIP() << "cannot make a folder read-only here";
    Prefs p;
    EXPECT_FALSE(p.open(file));
    ASSERT_EQ(errorLines().size(), 1u);
    EXPECT_NE(errorLines()[0].find("could not be moved aside"), std::string::npos) << errorLines()[0];
    // The two messages share words, so the text for a successful move is ruled out separately.
    EXPECT_EQ(errorLines()[0].find("it was moved"), std::string::npos);
    EXPECT_EQ(bytes(file), "not a database, and the folder is locked");
}

TEST_F(PrefsFile, AFullDiskAtStartLeavesTheStoreAlone) {
    makeStore({{"Coins", 1234}});
    const std::string before = bytes(file);
    // No file may grow in the child: opening needs its side files, so it fails as on a full disk.
    int code = inChild([&] {
        // By default this signal kills a process that goes over its file size limit. Ignored, the
        // write fails with an error that the store can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit none{0, 0};
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0) return 10;
        // Each check returns its own code, so the number seen by the parent tells which step
        // failed.
        Prefs p;
        if (p.open(file)) return 11;
        p.setInt("Coins", 1);
        auto lines = errorLines();
        if (lines.size() != 1 || lines[0].find("cannot be written") == std::string::npos) return 12;
        return p.getInt("Coins") == 1 ? 0 : 13;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(bytes(file), before);
    EXPECT_EQ(fs::directory_iterator(dir)->path().filename().string().find(".corrupt"), std::string::npos);
    Prefs p;
    // The limit held in the child alone, so here the store opens normally and must still have the
    // value from before.
    ASSERT_TRUE(p.open(file));
    EXPECT_EQ(p.getInt("Coins"), 1234);
}

TEST_F(PrefsFile, WritesThatStartFailingAreSaidOncePerSpell) {
    int code = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        Prefs p;
        if (!p.open(file)) return 10;
        p.setInt("A", 1);
        auto limit = [&](rlim_t n) {
            // Only the soft limit is lowered. The hard one stays unlimited, which lets the test
            // raise the limit again later without special rights.
            rlimit r{n, RLIM_INFINITY};
            return ::setrlimit(RLIMIT_FSIZE, &r) == 0;
        };
        // The log file cannot grow: every kind of write fails, and is said once.
        if (!limit(fs::file_size(file + "-wal"))) return 11;
        p.remove("A");
        p.setInt("B", 2);
        p.clear();
        if (errorLines().size() != 1) return 12;
        if (errorLines()[0].find("saving failed") == std::string::npos) return 13;
        if (!limit(RLIM_INFINITY)) return 14;
        // A save that succeeds ends the first spell of failures, so the next failure has to be
        // reported anew, giving two lines in all.
        p.setInt("C", 3); // works again
        if (!limit(fs::file_size(file + "-wal"))) return 15;
        p.clear();
        if (errorLines().size() != 2) return 16;
        // The clear could not be saved, but the values in memory are gone all the same.
        return p.size() == 0 ? 0 : 17;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(PrefsFile, EmptyFilesAndWideIntsAreSaid) {
    std::ofstream(file, std::ios::binary).flush();
    Prefs p;
    EXPECT_TRUE(p.open(file));
    EXPECT_EQ(errorLines(), std::vector<std::string>{"Preferences store '" + file +
                                                     "' was an empty file; a new store was made"});
    p.setInt("Coins", 1);
    // Closed before the file is edited directly, so that the store reads the changed row on its
    // next open.
    p.close();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "UPDATE prefs SET ival = 5000000000 WHERE key = 'Coins'", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    log::clearLines();
    ASSERT_TRUE(p.open(file));
    EXPECT_EQ(p.getInt("Coins"), 2147483647);
    EXPECT_EQ(errorLines(),
              std::vector<std::string>{"Preferences store '" + file +
                                       "': 'Coins' holds 5000000000, which does not fit a 32-bit "
                                       "int; it reads 2147483647"});
}

TEST_F(PrefsFile, OnlyOneCopyOfTheGameWritesTheStore) {
    makeStore({{"Coins", 50}});
    // Two pipes set the order: the child reports on ready once 60 is stored, then keeps its store
    // open until the parent writes to done.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        Prefs p;
        p.open(file);
        p.setInt("Coins", 60);
        char c = 'x';
        if (::write(ready[1], &c, 1) != 1 || ::read(done[0], &c, 1) != 1) ::_exit(3);
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    Prefs second;
    EXPECT_FALSE(second.open(file));
    EXPECT_EQ(second.getInt("Coins"), 60) << "the second copy shows the first one's progress";
    // Must stay in this copy: the read at the end of the test expects 60, not 1.
    second.setInt("Coins", 1);
    EXPECT_EQ(errorLines(), std::vector<std::string>{"Preferences store '" + file +
                                                     "' is in use by another copy of the game; this copy "
                                                     "shows the progress saved so far and saves nothing"});
    // Two stores of one process share the file.
    Prefs a, b;
    ASSERT_EQ(::write(done[1], "x", 1), 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    second.close();
    ASSERT_TRUE(a.open(file));
    // Opening b while a is open must succeed: the refusal applies between processes, not between
    // stores in one process.
    ASSERT_TRUE(b.open(file));
    EXPECT_EQ(a.getInt("Coins"), 60);
}

TEST_F(PrefsFile, TheDataFolderIsTheOwnersAlone) {
    // Two levels that do not exist yet, so the store has to create both, and both are checked.
    fs::path data = dir / "new" / "data";
    Prefs p;
    ASSERT_TRUE(p.open((data / "prefs.sqlite3").string()));
    for (const fs::path& d : {dir / "new", data})
        EXPECT_EQ(fs::status(d).permissions() & (fs::perms::group_all | fs::perms::others_all),
                  fs::perms::none)
            << d;
}

// What a raw reader of the file sees: key -> ival (fval for floats as ival*1000).
std::map<std::string, long long> onDisk(const std::string& file) {
    std::map<std::string, long long> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, ival FROM prefs", -1, &q, nullptr) == SQLITE_OK)
            while (sqlite3_step(q) == SQLITE_ROW)
                out[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] = sqlite3_column_int64(q, 1);
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return out;
}

// Another program holds the file's write lock: writes return at once, are kept in order,
// and reach the file with the next write after it lets go, or at close.
TEST_F(PrefsFile, WritesToABusyStoreNeverWaitAndAreWrittenLaterInOrder) {
    makeStore({{"Old", 1}, {"Gone", 2}});
    Prefs p;
    ASSERT_TRUE(p.open(file));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 64; ++i) // a menu start's writes
        p.setInt("K" + std::to_string(i), i);
    p.remove("Gone");
    p.setInt("Old", 5);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0) << "the frame waited on the store";
    EXPECT_EQ(p.pendingWrites(), 66u);
    ASSERT_EQ(errorLines().size(), 1u);
    EXPECT_NE(errorLines()[0].find("saving failed (database is locked)"), std::string::npos)
        << errorLines()[0];
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    p.setInt("After", 7);
    EXPECT_EQ(p.pendingWrites(), 0u);
    auto disk = onDisk(file);
    EXPECT_EQ(disk.size(), 66u);
    EXPECT_EQ(disk["K63"], 63);
    EXPECT_EQ(disk["Old"], 5);
    EXPECT_EQ(disk.count("Gone"), 0u);

    // Still busy at exit: closing waits for it and writes what is pending, a clear first.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    p.clear();
    p.setInt("Last", 9);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    p.close();
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(onDisk(file), (std::map<std::string, long long>{{"Last", 9}}));
}

// The disk fills for a while: what was written meanwhile reaches the file once it can,
// at the next write or at close.
TEST_F(PrefsFile, WritesOnAFullDiskAreWrittenWhenThereIsRoomAgain) {
    int code = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        Prefs p;
        if (!p.open(file)) return 10;
        p.setInt("A", 1);
        auto limit = [&](rlim_t n) {
            rlimit r{n, RLIM_INFINITY};
            return ::setrlimit(RLIMIT_FSIZE, &r) == 0;
        };
        if (!limit(fs::file_size(file + "-wal"))) return 11;
        p.setInt("During", 2);
        if (p.pendingWrites() != 1) return 12;
        if (!limit(RLIM_INFINITY)) return 13;
        p.setInt("After", 3);
        if (p.pendingWrites() != 0) return 14;
        if (!limit(fs::file_size(file + "-wal"))) return 15;
        p.setInt("AtExit", 4);
        if (!limit(RLIM_INFINITY)) return 16;
        p.close();
        return 0;
    });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(onDisk(file),
              (std::map<std::string, long long>{{"A", 1}, {"During", 2}, {"After", 3}, {"AtExit", 4}}));
}

// The store's files are the owner's alone, also a store made 0644 before.
TEST_F(PrefsFile, TheStoreAndItsSideFilesAreOwnerOnly) {
    auto ownerOnly = [](const std::string& f) {
        return (fs::status(f).permissions() & (fs::perms::group_all | fs::perms::others_all)) ==
               fs::perms::none;
    };
    Prefs p;
    ASSERT_TRUE(p.open(file));
    p.setInt("Coins", 1);
    for (const char* ext : {"", "-wal", "-shm", ".lock"})
        EXPECT_TRUE(ownerOnly(file + ext)) << ext;
    p.close();
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    ASSERT_TRUE(p.open(file));
    EXPECT_TRUE(ownerOnly(file));
}

// A database of another program, or a prefs table of another shape, is not touched: no
// table added, no journal mode changed, no side files left.
TEST_F(PrefsFile, AnotherProgramsDatabaseIsLeftUntouched) {
    struct Case {
        const char* schema;
        const char* why;
    } cases[] = {
        {"CREATE TABLE notes (body TEXT)", "it holds tables of another program and no prefs table"},
        {"CREATE TABLE prefs (name TEXT, value TEXT)", "its prefs table has no key column"},
    };
    for (auto& c : cases) {
        fs::remove(file);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.schema, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        const std::string before = bytes(file);
        log::clearLines();
        Prefs p;
        EXPECT_FALSE(p.open(file)) << c.schema;
        p.setInt("Coins", 3);
        EXPECT_EQ(p.getInt("Coins"), 3);
        p.close();
        EXPECT_EQ(bytes(file), before) << c.schema;
        EXPECT_FALSE(fs::exists(file + "-wal")) << c.schema;
        EXPECT_FALSE(fs::exists(file + "-shm")) << c.schema;
        EXPECT_EQ(errorLines(), std::vector<std::string>{
                                    "Preferences store '" + file + "' is not a store of this game (" + c.why +
                                    "); it is left as it is and progress is kept in memory and "
                                    "will not be saved"});
    }
}

// A store that cannot be written is left as it was found: no empty log or shared-memory
// file beside it.
TEST_F(PrefsFile, NoEmptySideFilesAreLeftBesideAStoreThatCannotBeWritten) {
    makeStore({{"Coins", 700}});
    auto sideFiles = [&] {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().string() != file && e.path().string() != file + ".lock")
                out.push_back(e.path().string());
        return out;
    };
    ASSERT_EQ(sideFiles(), std::vector<std::string>{});
    int code = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit none{0, 0};
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0) return 10;
        Prefs p;
        return p.open(file) ? 11 : 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(sideFiles(), std::vector<std::string>{}) << "full disk";
    if (!lockDown(file)) GTEST_SKIP() << "cannot make a file read-only here";
    Prefs p;
    EXPECT_FALSE(p.open(file));
    EXPECT_EQ(p.getInt("Coins"), 700);
    p.close();
    EXPECT_EQ(sideFiles(), std::vector<std::string>{}) << "read-only";
}

} // namespace
