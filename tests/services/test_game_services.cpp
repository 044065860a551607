// The local game services, what the game reports to them at a win, and the menu panel.

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Prefs.h"
#include "platform/sdk/LocalGames.h"
#include "progress/Keys.h"
#include "progress/Timer.h"
#include "services/GameRecords.h"
#include "services/GameServicesPanel.h"
#include "tests/support/FullDisk.h"

#include <gtest/gtest.h>

#include <map>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using hy::localGames;

// Follows scores and achievements from the game into the local services, their file on disk and
// the menu panel. Callbacks answer at a later frame, while an accepted score or step can be read
// back at once, so tests run a frame where they wait for an answer. Records are taken only while
// signed in. Calling reset() plays the part of a new run: it drops what is in memory and reads
// games.json again from the test's own folder.
class GamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hy::log::clearLines();
        hy::prefs().open(":memory:");
        // Process id and test name keep tests that run side by side out of each other's records.
        dir = std::filesystem::temp_directory_path() /
              ("hy-games-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        // Set before the first frame, because the services read their records from this folder
        // when they start.
        hy::setDataDir(dir.string());
        // These scenes build nothing, so a test finds only the objects it adds itself.
        for (const char* name : {"giris", scenes::oyun, scenes::oyunmap2})
            rt.registerScene(name, [](hy::Scene&) { return true; });
        rt.loadSceneNow("giris");
        frames(1); // the services start afresh before the first frame
    }
    void TearDown() override {
        hy::setDataDir("");
        std::filesystem::remove_all(dir);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.frame(1.0 / 60);
    }
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void signIn() {
        localGames().signIn(nullptr);
        frames(1);
        ASSERT_TRUE(localGames().signedIn());
    }
    // "oyun" with its level timer at `seconds`.
    void inTruckLevel(int level, float seconds) {
        // The level is chosen before its scene loads, so anything that reads the key during the
        // load sees the right one.
        keys::TruckLevelID.set(level);
        rt.loadSceneNow(scenes::oyun);
        auto& t = rt.scene().createObject("Clock").add<Timer>();
        frames(1);
        // Set after the frame, so the timer's own first update cannot change the time the win is
        // reported with.
        t.timecount = seconds;
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> v;
        for (auto& l : hy::log::lines())
            if (l.channel == hy::LogChannel::Error) v.push_back(l.text);
        return v;
    }
    hy::Runtime rt;
    std::filesystem::path dir;
};

TEST_F(GamesTest, BoardsKeepThePlayersBestOnlyWhileSignedIn) {
    std::optional<bool> accepted;
    localGames().submitScore("truck_score", 500, [&](bool ok) { accepted = ok; });
    EXPECT_FALSE(accepted) << "answers come at a later frame";
    frames(1);
    // An empty optional does not equal false, so this also proves that the answer came.
    EXPECT_EQ(accepted, false);
    EXPECT_EQ(localGames().best("truck_score"), std::nullopt);

    signIn();
    // The rows run in order against the same boards. On truck_score the higher value wins, so 300
    // after 500 leaves 500; on truck_time_0 the lower wins, so 50000 after 42000 leaves 42000.
    struct Case {
        const char* board;
        long long score;
        long long best;
    } cases[] = {
        {"truck_score", 500, 500},      {"truck_score", 300, 500},      {"truck_score", 900, 900},
        {"truck_time_0", 42000, 42000}, {"truck_time_0", 50000, 42000}, {"truck_time_0", 30500, 30500},
    };
    for (const Case& c : cases) {
        localGames().submitScore(c.board, c.score, nullptr);
        EXPECT_EQ(localGames().best(c.board), c.best) << c.board << " " << c.score;
    }
    localGames().submitScore("no_such_board", 1, [&](bool ok) { accepted = ok; });
    frames(1);
    EXPECT_EQ(accepted, false);
    // The six table rows, including those that did not beat the best. The signed-out try and the
    // unknown board are not counted.
    EXPECT_EQ(localGames().acceptedSubmissions(), 6);

    std::optional<hy::PlayerScore> time;
    localGames().loadPlayerScore("truck_time_0", [&](std::optional<hy::PlayerScore> s) { time = s; });
    frames(1);
    ASSERT_TRUE(time);
    EXPECT_EQ(time->formatted, "0:30.50");
    // Times are in milliseconds: 3723450 is 62 minutes, 3 seconds and 45 hundredths. Minutes run
    // past 59 and are not carried into hours.
    EXPECT_EQ(hy::LocalGameServices::formatScore(hy::LocalGameServices::Format::Time, 3723450), "62:03.45");
}

TEST_F(GamesTest, AchievementStepsStopAtTheirTotal) {
    localGames().unlockAchievement("first_delivery", nullptr);
    EXPECT_FALSE(localGames().achievement("first_delivery")->unlocked()) << "signed out: refused";
    signIn();
    for (int i = 0; i < 12; ++i)
        localGames().incrementAchievement("ten_wins", 1, nullptr);
    // Twelve single steps against a total of ten: the last two add nothing.
    EXPECT_EQ(localGames().achievement("ten_wins")->steps, 10);
    EXPECT_TRUE(localGames().achievement("ten_wins")->unlocked());
    localGames().unlockAchievement("map2_bought", nullptr);
    EXPECT_TRUE(localGames().achievement("map2_bought")->unlocked());
    EXPECT_EQ(localGames().achievement("nothing"), std::nullopt);
}

TEST_F(GamesTest, RecordsLastAcrossRunsInTheDataFolderAndADamagedFileCostsOnlyThem) {
    signIn();
    localGames().submitScore("forklift_score", 2500, nullptr);
    localGames().incrementAchievement("ten_wins", 3, nullptr);
    localGames().reset(); // the next run
    EXPECT_TRUE(localGames().signedIn());
    EXPECT_EQ(localGames().best("forklift_score"), 2500);
    EXPECT_EQ(localGames().achievement("ten_wins")->steps, 3);

    std::ofstream(dir / "games.json") << "{ not json";
    localGames().reset();
    EXPECT_FALSE(localGames().signedIn());
    EXPECT_EQ(localGames().best("forklift_score"), std::nullopt);
    const std::string path = (dir / "games.json").string();
    EXPECT_EQ(errors(),
              (std::vector<std::string>{"Game services: " + path +
                                        ": not valid JSON; starting without the kept sign-in, scores "
                                        "and achievements (the file is kept as " +
                                        path + ".bad when the game next writes it)"}));
}

TEST_F(GamesTest, AFullDiskKeepsTheRecordsAlreadyWritten) {
    signIn();
    localGames().submitScore("forklift_score", 2500, nullptr);
    // The disk fills: files may grow by 10 bytes at most.
    test_support::onFullDisk(10, [] { localGames().submitScore("forklift_score", 3000, nullptr); });

    EXPECT_EQ(errors(), (std::vector<std::string>{"Game services: cannot write " +
                                                  (dir / "games.json").string() + ": File too large"}));
    for (auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    localGames().reset(); // the next run reads what was kept
    EXPECT_TRUE(localGames().signedIn());
    EXPECT_EQ(localGames().best("forklift_score"), 2500);
}

TEST_F(GamesTest, AWinSubmitsTheSeriesScoreTheLevelTimeAndTheWinAchievements) {
    signIn();
    inTruckLevel(2, 42.5f);
    games::reportWin();
    // A base of 1000 plus 10 for each whole second under 300: 42.5 counts as 42, giving 1000 +
    // 2580 = 3580. The time board keeps the fraction, as 42500 ms.
    const int points = 1000 + 10 * (300 - 42);
    EXPECT_EQ(keys::SeriesScoreTruck.get(), points);
    EXPECT_EQ(localGames().best("truck_score"), points);
    EXPECT_EQ(localGames().best("truck_time_2"), 42500);
    EXPECT_TRUE(localGames().achievement("first_delivery")->unlocked());
    EXPECT_EQ(localGames().achievement("ten_wins")->steps, 1);

    // A slower second win adds its points; the best time stays.
    rt.loadSceneNow(scenes::oyun);
    // 400 s is past the 300 s limit, so the bonus is zero, not negative, and the win adds the base
    // 1000 alone. The board receives the running series total, 4580.
    inTruckLevel(2, 400);
    games::reportWin();
    EXPECT_EQ(localGames().best("truck_score"), points + 1000);
    EXPECT_EQ(localGames().best("truck_time_2"), 42500);
}

TEST_F(GamesTest, TheSecondMapsWinsCountForTheTruckSeries) {
    signIn();
    // Set up by hand because inTruckLevel() loads the first map. Both maps share this level key,
    // and the 100 s win earns 1000 + 10 * 200.
    keys::TruckLevelID.set(7);
    rt.loadSceneNow(scenes::oyunmap2);
    auto& t = rt.scene().createObject("Clock").add<Timer>();
    frames(1);
    t.timecount = 100;
    games::reportWin();
    EXPECT_EQ(localGames().best("truck_time_7"), 100000);
    EXPECT_EQ(localGames().best("truck_score"), 1000 + 2000);
}

TEST_F(GamesTest, WinsWhileSignedOutAreScoredInTheStoreAndSentAtSignIn) {
    inTruckLevel(0, 10);
    games::reportWin();
    EXPECT_EQ(keys::SeriesScoreTruck.get(), 1000 + 2900);
    EXPECT_EQ(localGames().acceptedSubmissions(), 0);
    // Progress held in the store, from which the sync works out the map2_bought and truck_complete
    // achievements.
    keys::map2.set(1);
    keys::TruckLevelNum.set(7);
    signIn();
    // Has to follow a completed sign-in, since the services refuse scores before it. The 3900
    // earned while signed out now reaches the board.
    games::syncAfterSignIn();
    EXPECT_EQ(localGames().best("truck_score"), 3900);
    EXPECT_TRUE(localGames().achievement("map2_bought")->unlocked());
    EXPECT_TRUE(localGames().achievement("truck_complete")->unlocked());
    // These stay locked, which shows that the sync checks each condition and does not unlock
    // everything.
    EXPECT_FALSE(localGames().achievement("forklift_complete")->unlocked());
    EXPECT_FALSE(localGames().achievement("truck_all_stars")->unlocked());
}

TEST_F(GamesTest, ThePanelSignsInAndFillsItsRowsWhenTheAnswersCome) {
    auto& o = rt.scene().createObject("Services");
    auto& p = o.add<GameServicesPanel>();
    auto text = [&](const char* name) { return &rt.scene().createObject(name, &o).add<hy::Text>(); };
    p.status = text("Status");
    p.signInButton = &rt.scene().createObject("SignIn", &o);
    p.signOutButton = &rt.scene().createObject("SignOut", &o);
    // The lists pair up by index: scores[i] shows boards[i], and achievementTexts[i] and
    // achievementMarks[i] belong to achievements[i].
    p.boards = {"truck_score", "truck_time_0"};
    p.scores = {text("Score"), text("Time0")};
    p.achievements = {"first_delivery", "ten_wins"};
    p.achievementTexts = {text("A0"), text("A1")};
    p.achievementMarks = {&rt.scene().createObject("Mark0", &o), &rt.scene().createObject("Mark1", &o)};
    frames(1);
    EXPECT_EQ(p.status->text, "Sign in to keep your records");
    EXPECT_TRUE(p.signInButton->activeSelf());
    EXPECT_EQ(p.scores[0]->text, "-");
    EXPECT_EQ(p.achievementTexts[0]->text, "Locked");

    // Applies to one sign-in only; the second attempt below succeeds without undoing it.
    localGames().setNextSignInResult(false);
    p.SignIn();
    frames(1);
    EXPECT_EQ(p.status->text, "Sign-in failed - try again");

    p.SignIn();
    // Read before any frame runs, while the answer is still pending.
    EXPECT_EQ(p.status->text, "Signing in...");
    frames(1);
    EXPECT_EQ(p.status->text, "Signed in as Player");
    EXPECT_FALSE(p.signInButton->activeSelf());
    EXPECT_TRUE(p.signOutButton->activeSelf());

    localGames().submitScore("truck_score", 4200, nullptr);
    localGames().submitScore("truck_time_0", 65200, nullptr);
    localGames().unlockAchievement("first_delivery", nullptr);
    localGames().incrementAchievement("ten_wins", 3, nullptr);
    // The results went straight to the services, so the panel is told to ask again; its rows fill
    // when the answers come in the next frame.
    p.Refresh();
    frames(1);
    EXPECT_EQ(p.scores[0]->text, "4200");
    EXPECT_EQ(p.scores[1]->text, "1:05.20");
    EXPECT_EQ(p.achievementTexts[0]->text, "Unlocked");
    // An achievement in progress shows its steps, and its mark stays hidden until it is unlocked.
    EXPECT_EQ(p.achievementTexts[1]->text, "3 / 10");
    EXPECT_TRUE(p.achievementMarks[0]->activeSelf());
    EXPECT_FALSE(p.achievementMarks[1]->activeSelf());

    // Answers that arrive after the panel's scene has gone touch nothing.
    p.Refresh();
    // The load destroys the panel while its requests are still waiting, and the next frame
    // delivers them. There is nothing to compare: the test passes by getting through that frame.
    // From here on p and o refer to destroyed objects and must not be used.
    rt.loadSceneNow(scenes::oyun);
    frames(1);
}

} // namespace

namespace {
// The series' level counts come from the shipped scenes' level lists, so a level added to a
// scene has its board and counts towards "series won" without a table to edit.
TEST_F(GamesTest, SeriesLevelsAreTheScenesLevelLists) {
    const std::map<std::string, int> levels = {{"truck", 6}, {"forklift", 6}, {"tractor", 4},
                                               {"crane", 5}, {"dozer", 4},    {"backhoe", 4}};
    for (auto& s : games::series()) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(s.levels(), levels.at(s.id));
        EXPECT_EQ(int(games::sceneLevels(std::string(HY_SOURCE_DIR) + "/scenes/" + s.scene + ".json").size()),
                  s.levels());
    }
    EXPECT_EQ(games::series()[0].timeBoards(), 9); // the yard's levels 6 to 8 included
    EXPECT_TRUE(games::sceneLevels(std::string(HY_SOURCE_DIR) + "/scenes/giris.json").empty());
    EXPECT_TRUE(games::sceneLevels(dir.string() + "/missing.json").empty());
}

// "Forklift series won" waits for the last forklift level; "3 stars in every truck bay" asks three
// stars of the bay levels only, since a crane delivery writes none.
TEST_F(GamesTest, SeriesWonNeedsTheLastLevelAndAllStarsOnlyTheBayLevels) {
    signIn();
    keys::TruckLevelNumforklift.set(6); // levels 0 to 5 open, the sixth not yet won
    games::reportProgress();
    EXPECT_FALSE(localGames().achievement("forklift_complete")->unlocked());
    keys::TruckLevelNumforklift.set(7);
    games::reportProgress();
    EXPECT_TRUE(localGames().achievement("forklift_complete")->unlocked());

    const games::Series& truck = games::series()[0];
    int bays = 0;
    for (int i = 0; i < truck.levels(); ++i)
        if (truck.starLevel(i)) {
            ++bays;
            keys::Star.set(i, 3);
        }
    ASSERT_GT(bays, 0);
    ASSERT_LT(bays, truck.levels()); // some levels are deliveries
    games::reportProgress();
    EXPECT_TRUE(localGames().achievement("truck_all_stars")->unlocked());
}
} // namespace
