// The local service records in the data folder: the push token's file is the owner's
// alone and never written through a planted link; every line on disk is a whole record,
// whatever a full disk or an earlier interrupted write did.

#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/sdk/LocalRecords.h"
#include "tests/support/FullDisk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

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

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each line parses as a JSON object, and the file ends with a newline.
std::vector<nlohmann::json> wholeRecords(const fs::path& p) {
    std::string text = contents(p);
    EXPECT_TRUE(text.empty() || text.back() == '\n') << text;
    std::vector<nlohmann::json> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(j.is_object()) << line;
        out.push_back(j);
    }
    return out;
}

// A record file edited by hand or replaced by a folder or a pipe: the last good record of
// the type is found, and nothing aborts or waits.
TEST_F(LocalRecordsTest, BadRecordFilesAreNoRecordNeverAnAbort) {
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data/r.jsonl") << R"({"type": "choice", "v": 1})"
                                        << "\n"
                                        << R"({"type": 5})"
                                        << "\n"
                                        << R"({"type": ["choice"]})"
                                        << "\n"
                                        << "not json\n";
    EXPECT_EQ(hy::lastRecord("r.jsonl", "choice"), (nlohmann::json{{"type", "choice"}, {"v", 1}}));
    fs::create_directory(dir / "data/folder.jsonl");
    EXPECT_TRUE(hy::lastRecord("folder.jsonl", "choice").is_null());
    ASSERT_EQ(::mkfifo((dir / "data/pipe.jsonl").c_str(), 0600), 0);
    EXPECT_TRUE(hy::lastRecord("pipe.jsonl", "choice").is_null());
}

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

TEST_F(LocalRecordsTest, ATornLastLineIsCutBeforeTheNextRecord) {
    // What a run that died in the middle of a write leaves: whole lines, then part of one.
    fs::create_directories(dir / "data");
    for (std::string tail : {R"({"type":"pushToken","tok)", "{", ""}) {
        std::ofstream(dir / "data/attribution.jsonl", std::ios::trunc) << "{\"type\":\"first\"}\n" << tail;
        hy::localAttribution().setPushToken("tok-123");
        auto records = wholeRecords(dir / "data/attribution.jsonl");
        ASSERT_EQ(records.size(), 2u) << "tail " << tail;
        EXPECT_EQ(records[0]["type"], "first");
        EXPECT_EQ(records[1]["token"], "tok-123");
    }
    // A file that is nothing but a torn line.
    std::ofstream(dir / "data/push.jsonl", std::ios::trunc) << R"({"type":"init)";
    hy::localPush().initialize("key");
    EXPECT_EQ(wholeRecords(dir / "data/push.jsonl").size(), 1u);
}

TEST_F(LocalRecordsTest, AFullDiskLeavesNoPartLineAndSaysSo) {
    fs::create_directories(dir / "data");
    const fs::path file = dir / "data/analytics.jsonl";
    std::ofstream(file) << "{\"type\":\"first\"}\n";
    const std::string before = contents(file);
    // The file may grow by 10 bytes only: the record's write is cut short, and the rest of
    // it fails, as on a disk that fills up mid-line.
    test_support::onFullDisk(before.size() + 10, [] {
        hy::localAnalytics().logEvent("level_up", {{"level", 3}});
    });

    EXPECT_EQ(contents(file), before);
    ASSERT_FALSE(hy::log::lines().empty());
    EXPECT_EQ(hy::log::lines().back().text, "Cannot write the local service record analytics.jsonl");
    // Room again: the next record goes in whole, right after the old one.
    hy::localAnalytics().logEvent("level_start", {{"level", 4}});
    auto records = wholeRecords(file);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["name"], "level_start");
}

} // namespace
