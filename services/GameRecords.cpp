/*
 * Turns a win into points in the store and, while signed in, into scores and achievements.
 * reportWin finds the active scene's row in the series table, adds the points, and only then looks
 * at the sign-in. reportProgress works from stored totals alone, so it can run after a win, after
 * a sign-in or whenever the panel refreshes.
 */
#include "services/GameRecords.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/sdk/GameServices.h"
#include "progress/Timer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace games {

namespace {
// The achievements of the catalogue (config/settings.json, "games.achievements").
constexpr const char* kFirstDelivery = "first_delivery";
constexpr const char* kTenWins = "ten_wins";
constexpr const char* kTruckAllStars = "truck_all_stars";
constexpr const char* kTruckComplete = "truck_complete";
constexpr const char* kForkliftComplete = "forklift_complete";
constexpr const char* kMap2Bought = "map2_bought";
constexpr const char* kCoins50000 = "coins_50000";

// Seconds the scene's level timer has run, if the scene has one.
std::optional<float> levelSeconds() {
    if (!hy::Runtime::exists() || !hy::runtime().activeScene()) return std::nullopt;
    // A root whose timer is not live is passed over, and the search goes on with the next root.
    for (auto& root : hy::runtime().activeScene()->roots())
        if (Timer* t = root->getInChildren<Timer>(); t && t->live()) return t->timecount;
    return std::nullopt;
}

void unlockIf(bool earned, const char* id) {
    if (earned) hy::gameServices().unlockAchievement(id, nullptr);
}
} // namespace

const std::vector<Series>& series() {
    // Rows 0 and 1 must stay truck and forklift, because reportProgress picks them by position.
    // The truck row has 6 menu levels but 9 time boards, for levels 0 to 8; a row that omits the
    // last field gets as many boards as levels.
    static const std::vector<Series> all = {
        // The second map's yard holds truck levels 6 to 8.
        {"truck", scenes::oyun, keys::TruckLevelID, keys::TruckLevelNum, 6, keys::SeriesScoreTruck,
         scenes::oyunmap2, 9},
        {"forklift", scenes::oyun2, keys::TruckLevelIDforklift, keys::TruckLevelNumforklift, 5,
         keys::SeriesScoreForklift},
        {"tractor", scenes::traktor, keys::TruckLevelIDTraktor, keys::TruckLevelNumTraktor, 4,
         keys::SeriesScoreTractor},
        {"crane", scenes::vinc, keys::TruckLevelIDvinc, keys::TruckLevelNumvinc, 4, keys::SeriesScoreCrane},
        {"dozer", scenes::dozer, keys::TruckLevelIDdozer, keys::TruckLevelNumdozer, 4,
         keys::SeriesScoreDozer},
        {"backhoe", scenes::kepce, keys::TruckLevelIDkepce, keys::TruckLevelNumkepce, 3,
         keys::SeriesScoreBackhoe},
    };
    return all;
}

const Series* seriesOfScene(std::string_view scene) {
    for (auto& s : series())
        if (scene == s.scene || (s.moreScene && scene == s.moreScene)) return &s;
    return nullptr;
}

int winPoints(float seconds) {
    // Seconds are rounded down first: 42.9 counts as 42, giving 1000 + 10 * 258 = 3580. From 300
    // seconds on the bonus is zero.
    return 1000 + 10 * std::max(0, 300 - int(std::floor(seconds)));
}

std::string scoreBoard(const Series& s) {
    return std::string(s.id) + "_score";
}

std::string timeBoard(const Series& s, int level) {
    return std::string(s.id) + "_time_" + std::to_string(level);
}

void reportWin() {
    // A scene outside the table gives no points, score or time, but the first-delivery and
    // ten-wins achievements still count the win.
    const Series* s = hy::Runtime::exists() ? seriesOfScene(hy::runtime().activeSceneName()) : nullptr;
    std::optional<float> seconds = levelSeconds();
    // Without a live timer 300 takes the place of the time, so the win earns the bare 1000 points.
    if (s) s->scoreKey.add(winPoints(seconds.value_or(300)));
    hy::GameServices& gs = hy::gameServices();
    if (!gs.signedIn()) return;
    gs.unlockAchievement(kFirstDelivery, nullptr);
    gs.incrementAchievement(kTenWins, 1, nullptr);
    if (s) {
        gs.submitScore(scoreBoard(*s), s->scoreKey.get(), nullptr);
        const int level = s->levelKey.get();
        // The key must still hold the level just won; once Continue has moved it on, the time
        // would go to the next level's board. Times are sent in whole milliseconds, so 12.3456
        // seconds becomes 12346.
        if (seconds && level >= 0 && level < s->timeBoards)
            gs.submitScore(timeBoard(*s, level), std::llround(double(*seconds) * 1000), nullptr);
    }
    reportProgress();
}

void reportProgress() {
    if (!hy::gameServices().signedIn()) return;
    unlockIf(keys::map2.get() == 1, kMap2Bought);
    bool allStars = true;
    // Only the 6 levels of the truck's menu screen need three stars; those of the second map are
    // not looked at.
    for (int i = 0; i < series()[0].levels; ++i)
        allStars = allStars && keys::Star.get(i) == 3;
    unlockIf(allStars, kTruckAllStars);
    // A level's win raises the count past it, so the whole series is won once the count
    // is beyond the last level.
    unlockIf(keys::TruckLevelNum.get() > series()[0].levels, kTruckComplete);
    unlockIf(keys::TruckLevelNumforklift.get() > series()[1].levels, kForkliftComplete);
    unlockIf(keys::Coins.get() >= 50000, kCoins50000);
}

void syncAfterSignIn() {
    hy::GameServices& gs = hy::gameServices();
    if (!gs.signedIn()) return;
    // The running total is sent, not the points added since the last sign-in, and a series still
    // at zero is left out.
    for (auto& s : series())
        if (int score = s.scoreKey.get(); score > 0) gs.submitScore(scoreBoard(s), score, nullptr);
    reportProgress();
}

} // namespace games
