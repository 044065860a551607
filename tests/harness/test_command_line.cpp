// The game's command line: what each option takes, how options combine, and the errors
// (exit 2 with the usage line; a screenshot that cannot be written, exit 1).

#include "platform/harness/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace hy;

namespace {

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find(' ', i);
        if (j == std::string::npos) j = s.size();
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

TEST(CommandLine, GoodLinesSetTheirOptions) {
    CommandLineResult r = parseCommandLine(
        words("--headless --frames 1e3 --frametime 0.02 --scene oyun --scenes a --scenes b --data-dir d"));
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 1000);
    EXPECT_DOUBLE_EQ(r.options.frameTime, 0.02);
    EXPECT_EQ(r.options.scene, "oyun");
    EXPECT_EQ(r.options.sceneDirs, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(r.options.dataDir, "d");
    EXPECT_TRUE(parseCommandLine({"--frames", "5", "--help"}).options.help);
    CommandLine w = parseCommandLine(words("--size 1920x1080 --fullscreen --quality 0")).options;
    EXPECT_EQ(w.width, 1920);
    EXPECT_EQ(w.height, 1080);
    EXPECT_TRUE(w.fullscreen);
    EXPECT_EQ(w.quality, 0);
    EXPECT_EQ(parseCommandLine({}).options.frames, -1);
    EXPECT_FALSE(parseCommandLine({}).options.developer);
    EXPECT_TRUE(parseCommandLine({"--developer"}).options.developer);
    EXPECT_DOUBLE_EQ(parseCommandLine(words("--frametime 1")).options.frameTime, 1);
    EXPECT_DOUBLE_EQ(parseCommandLine(words("--frametime 0.0001")).options.frameTime, 0.0001);
}

TEST(CommandLine, BadLinesExitTwoWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--frames", "abc"}, "--frames: expected a whole number above 0, found \"abc\""},
        {{"--frames", "0"}, "--frames: expected a whole number above 0, found \"0\""},
        {{"--frames", "-3"}, "--frames: expected a whole number above 0, found \"-3\""},
        {{"--frames", "2.5"}, "--frames: expected a whole number above 0, found \"2.5\""},
        {{"--frames", "10 20"}, "--frames: expected a whole number above 0, found \"10 20\""},
        {{"--frames", "1e12"}, "--frames: expected a whole number above 0, found \"1e12\""},
        {{"--frametime", "0"}, "--frametime: expected seconds from 0.0001 to 1, found \"0\""},
        {{"--frametime", "nan"}, "--frametime: expected seconds from 0.0001 to 1, found \"nan\""},
        {{"--frametime", "inf"}, "--frametime: expected seconds from 0.0001 to 1, found \"inf\""},
        {{"--frametime", ""}, "--frametime: expected seconds from 0.0001 to 1, found \"\""},
        {{"--frametime", "1e-300"}, "--frametime: expected seconds from 0.0001 to 1, found \"1e-300\""},
        {{"--frametime", "1e300"}, "--frametime: expected seconds from 0.0001 to 1, found \"1e300\""},
        {{"--frames", "5", "--frames", "6"}, "--frames is given twice; give it once"},
        {{"--scene", "a", "--headless", "--scene", "b"}, "--scene is given twice; give it once"},
        {{"--headless", "--headless"}, "--headless is given twice; give it once"},
        {{"--frames"}, "--frames needs a value (N)"},
        {{"--replay", ""}, "--replay: expected a value, found an empty one"},
        {{"--fly"}, "unknown option --fly"},
        {{"--size", "1280"}, "--size: expected WIDTHxHEIGHT from 320x200 to 16384x16384, found \"1280\""},
        {{"--size", "100x100"},
         "--size: expected WIDTHxHEIGHT from 320x200 to 16384x16384, found \"100x100\""},
        {{"--size", "-1280x720"},
         "--size: expected WIDTHxHEIGHT from 320x200 to 16384x16384, found \"-1280x720\""},
        {{"--size", "99999x720"},
         "--size: expected WIDTHxHEIGHT from 320x200 to 16384x16384, found \"99999x720\""},
        {{"--size", "800x600", "--headless"}, "--size needs the window; it cannot be used with --headless"},
        {{"--fullscreen", "--headless"}, "--fullscreen needs the window; it cannot be used with --headless"},
        {{"--quality", "3"}, "--quality: expected 0, 1 or 2, found \"3\""},
        {{"--screenshot", "a.png"}, "--screenshot needs --frames N: the picture is taken after frame N"},
        {{"--screenshot", "a.png", "--frames", "3", "--headless"},
         "--screenshot needs the window; it cannot be used with --headless"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        CommandLineResult r = parseCommandLine(c.args);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.exitCode, 2);
    }
}

TEST(CommandLine, AScreenshotThatCannotBeWrittenIsRefusedUpFront) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("hy-command-line-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    CommandLineResult bad =
        parseCommandLine({"--screenshot", (dir / "no/such/a.png").string(), "--frames", "2"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.error, "screenshot: cannot write " + (dir / "no/such/a.png").string());
    CommandLineResult folder = parseCommandLine({"--screenshot", dir.string(), "--frames", "2"});
    EXPECT_EQ(folder.exitCode, 1);

    CommandLineResult good = parseCommandLine({"--screenshot", (dir / "a.png").string(), "--frames", "2"});
    EXPECT_EQ(good.error, "");
    EXPECT_FALSE(fs::exists(dir / "a.png")) << "the check leaves no empty file behind";
    fs::remove_all(dir);
}

TEST(CommandLine, TheUsageNamesEveryOption) {
    std::string u = commandLineUsage();
    for (const char* o : {"--headless", "--replay FILE", "--scenes DIR", "--data-dir DIR", "--frames N",
                          "--frametime SECONDS", "--scene NAME", "--screenshot FILE.png", "--mute"})
        EXPECT_NE(u.find(o), std::string::npos) << o;
}

} // namespace
