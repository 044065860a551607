// The build's settings file and the setting references that scene fields may hold.

#include "platform/core/Log.h"
#include "platform/sdk/Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(Settings, TheShippedFileHoldsEveryIdentifier) {
    hy::Settings s;
    ASSERT_TRUE(s.load(std::string(HY_SOURCE_DIR) + "/config/settings.json"));
    for (const char* k : {hy::setting::BannerUnitId, hy::setting::InterstitialUnitId,
                          hy::setting::RewardedUnitId, hy::setting::AppOpenUnitId, hy::setting::RateAppId,
                          hy::setting::MoreAppId, hy::setting::PushAppKey})
        EXPECT_FALSE(s.text(k).empty()) << k;
    // The local services start as the replays expect them; the shipped game asks for
    // consent at its first start.
    EXPECT_EQ(s.number("localServices.ads.loadDelaySeconds", -1), 0);
    EXPECT_EQ(s.text("localServices.consent.status"), "askonce");
    EXPECT_TRUE(s.flag("localServices.consent.formAvailable", false));
}

TEST(Settings, ResolveNamesASettingOrPassesTextThrough) {
    hy::log::clearLines();
    hy::Settings s;
    s.set("ads.bannerUnitId", "unit/7");
    EXPECT_EQ(s.resolve("setting:ads.bannerUnitId"), "unit/7");
    EXPECT_EQ(s.resolve("plain/unit"), "plain/unit");
    EXPECT_EQ(s.resolve("setting:ads.missing"), "");
    // One line for three calls: the found setting and the plain text log nothing, and only the
    // missing name is reported.
    ASSERT_EQ(hy::log::lines().size(), 1u);
    EXPECT_EQ(hy::log::lines()[0].text, "Setting 'ads.missing' is not set");
}

TEST(Settings, ABadFileKeepsWhatWasHeld) {
    hy::log::clearLines();
    auto p = std::filesystem::temp_directory_path() / "hy-settings-bad.json";
    std::ofstream(p) << "[1, 2";
    hy::Settings s;
    s.set("push.appKey", "k");
    EXPECT_FALSE(s.load(p.string()));
    EXPECT_FALSE(s.load((p.string() + ".missing")));
    // A pipe or a folder in its place (HEAVYYARD_SETTINGS may name anything): one line, no wait.
    auto pipe = std::filesystem::temp_directory_path() / ("hy-settings-pipe-" + std::to_string(::getpid()));
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(s.load(pipe.string()));
    EXPECT_FALSE(s.load(std::filesystem::temp_directory_path().string()));
    EXPECT_EQ(s.text("push.appKey"), "k");
    EXPECT_EQ(hy::log::lines().size(), 4u);
    std::filesystem::remove(p);
    std::filesystem::remove(pipe);
}

} // namespace
