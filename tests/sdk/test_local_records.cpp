// The local service records in the data folder: the push token's file is the owner's
// alone and never written through a planted link.

#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/sdk/LocalRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class LocalRecordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hy-records-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        hy::setDataDir((dir / "data").string());
        hy::log::clearLines();
    }
    void TearDown() override {
        hy::setDataDir("");
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(LocalRecordsTest, ThePushTokenFileIsTheOwnersAlone) {
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data/attribution.jsonl") << "";
    fs::permissions(dir / "data/attribution.jsonl", fs::perms::all);
    hy::localAttribution().setPushToken("tok-123");
    EXPECT_EQ(fs::status(dir / "data/attribution.jsonl").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LocalRecordsTest, ALinkInTheDataFolderIsNotWrittenThrough) {
    fs::create_directories(dir / "data");
    std::ofstream(dir / "elsewhere") << "";
    fs::create_symlink(dir / "elsewhere", dir / "data/attribution.jsonl");
    hy::localAttribution().setPushToken("tok-123");
    EXPECT_EQ(fs::file_size(dir / "elsewhere"), 0u);
    ASSERT_FALSE(hy::log::lines().empty());
    EXPECT_EQ(hy::log::lines().back().text, "Cannot write the local service record attribution.jsonl");
}

TEST_F(LocalRecordsTest, TheDataFolderIsMadeOwnerOnly) {
    hy::localAttribution().setPushToken("tok-123");
    EXPECT_EQ(fs::status(dir / "data").permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
}

} // namespace
