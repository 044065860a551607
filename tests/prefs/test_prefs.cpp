// The preferences store: semantics, durability across a killed process, a corrupted file.

#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace hy;
namespace fs = std::filesystem;

namespace {

class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hy-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "prefs.sqlite3").string();
        log::clearLines();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string file;
};

TEST(Prefs, MissingKeysReadZeroAndTypesStayApart) {
    Prefs p;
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
        Prefs p;
        ASSERT_TRUE(p.open(file));
        p.setInt("TruckLevelNum", 3);
        p.setFloat("TruckMinutes0", 1.25f);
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
        for (int i = 0; i < 50; ++i) p.setInt("Key" + std::to_string(i), i * 7);
        p.setInt("Coins", 21400);
        // Tell the parent the writes returned, then wait to be killed.
        char c = 'x';
        if (::write(fds[1], &c, 1) != 1) ::_exit(3);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    char c;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    Prefs q;
    ASSERT_TRUE(q.open(file));
    EXPECT_EQ(q.getInt("Coins"), 21400);
    EXPECT_EQ(q.getInt("Key49"), 343);
}

TEST_F(PrefsFile, CorruptedFileIsMovedAsideAndStoreStartsEmpty) {
    {
        std::ofstream f(file, std::ios::binary);
        f << "this is not a database at all, just text that happens to sit here";
    }
    Prefs p;
    EXPECT_TRUE(p.open(file));
    EXPECT_EQ(p.size(), 0u);
    int errors = 0;
    for (auto& l : log::lines())
        if (l.channel == LogChannel::Error && l.text.find("moved to") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
    // The bad file is kept beside it, never overwritten.
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos &&
            e.path().extension() != ".sqlite3-wal") {
            std::ifstream in(e.path());
            std::string s((std::istreambuf_iterator<char>(in)), {});
            if (s.rfind("this is not a database", 0) == 0) ++aside;
        }
    EXPECT_EQ(aside, 1);
    p.setInt("Coins", 5);
    Prefs q;
    ASSERT_TRUE(q.open(file));
    EXPECT_EQ(q.getInt("Coins"), 5);
}

} // namespace
