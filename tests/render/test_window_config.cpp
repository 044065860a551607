// What the window remembers between runs, and which links a script may have the desktop open.

#include "platform/render/WindowConfig.h"
#include "tests/support/FullDisk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace hy;

namespace {

namespace fs = std::filesystem;

struct WindowConfigTest : ::testing::Test {
    // One folder per test: ctest runs the tests of this fixture at once.
    fs::path dir =
        fs::temp_directory_path() /
        ("hy-window-config-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& text) {
        fs::create_directories(dir);
        std::ofstream(dir / "window.json") << text;
        return (dir / "window.json").string();
    }
};

TEST_F(WindowConfigTest, SavedSizeAndModeComeBackAndTheFolderIsMade) {
    std::string path = (dir / "nested" / "window.json").string();
    ASSERT_TRUE(saveWindowConfig(path, {1600, 900, true}));
    auto c = loadWindowConfig(path);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->width, 1600);
    EXPECT_EQ(c->height, 900);
    EXPECT_TRUE(c->fullscreen);
    for (auto& e : fs::directory_iterator(dir / "nested")) // written whole, then renamed
        EXPECT_EQ(e.path().filename(), "window.json");
    EXPECT_EQ(fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
}

TEST_F(WindowConfigTest, AFullDiskKeepsTheSizeAlreadyRemembered) {
    std::string path = (dir / "window.json").string();
    ASSERT_TRUE(saveWindowConfig(path, {1600, 900, false}));
    // The disk fills: files may grow by 10 bytes at most.
    bool saved = true;
    test_support::onFullDisk(10, [&] { saved = saveWindowConfig(path, {1920, 1080, true}); });

    EXPECT_FALSE(saved);
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename(), "window.json");
    auto c = loadWindowConfig(path);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->width, 1600);
    EXPECT_FALSE(c->fullscreen);
}

TEST_F(WindowConfigTest, AMissingDamagedOrImpossibleFileIsIgnored) {
    EXPECT_FALSE(loadWindowConfig((dir / "none.json").string()));
    // In turn: JSON cut off midway, an array where an object is needed, a size too small, and a
    // width too large.
    for (const char* text : {"{\"width\": 1600, \"hei", "[1, 2]", "{\"width\": 10, \"height\": 10}",
                             "{\"width\": 99999, \"height\": 720}"})
        EXPECT_FALSE(loadWindowConfig(write(text))) << text;
    // Fields of the wrong type keep their defaults.
    auto c = loadWindowConfig(write("{\"width\": \"wide\", \"fullscreen\": 1}"));
    ASSERT_TRUE(c);
    // "wide" is passed over for the default 1280, and the number 1 is not taken as true. The
    // absent height does not reject the file either.
    EXPECT_EQ(c->width, 1280);
    EXPECT_FALSE(c->fullscreen);
}

TEST(WindowConfigPath, FollowsXdgConfigHomeElseHome) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // Copied because setenv may invalidate what getenv returned. The raw pointers serve afterwards
    // only to tell whether a variable was set.
    std::string oldXdg = xdg ? xdg : "", oldHome = home ? home : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(windowConfigPath(), "/tmp/xdg/heavyyard/window.json");
    ::setenv("XDG_CONFIG_HOME", "relative/not/allowed", 1);
    ::setenv("HOME", "/home/player", 1);
    // A relative XDG_CONFIG_HOME is passed over as if unset, so the path falls back to .config
    // under HOME.
    EXPECT_EQ(windowConfigPath(), "/home/player/.config/heavyyard/window.json");
    // A variable that was unset is removed again, not left empty, so later tests see the
    // environment as it was.
    xdg ? ::setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    home ? ::setenv("HOME", oldHome.c_str(), 1) : ::unsetenv("HOME");
}

TEST(UrlMayOpen, OnlyWebAndStoreLinksLeaveTheGame) {
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/help", true},
        {"HTTP://example.org", true},
        {"market://details?id=com.heavyyard.game", true},
        {"https://", false},                     // nothing after the scheme
        {"file:///etc/passwd", false},           // a local file
        {"javascript:alert(1)", false},          // not a link at all
        {"/usr/bin/xterm", false},               // a program
        {"https://example.org/a b", false},      // two arguments to the handler
        {"https://example.org/\n--flag", false}, // a control character
        {"ftp://example.org", false},
    };
    // The rows describe an allow list: a scheme not on it is refused, as ftp is, and letter case
    // in the scheme does not matter.
    for (const Case& c : cases)
        EXPECT_EQ(urlMayOpen(c.url), c.opens) << c.url;
}

} // namespace
