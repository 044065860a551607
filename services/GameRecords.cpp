#include "services/GameRecords.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene_io/SceneLibrary.h"

#include "platform/sdk/GameServices.h"
#include "progress/ServiceHooks.h"
#include "progress/Timer.h"
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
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

// The level flow reports through its seam; this module answers it.
const bool hooked = [] {
    ServiceHooks::levelWon = [] { reportWin(); };
    ServiceHooks::progressChanged = [] { reportProgress(); };
    return true;
}();
} // namespace

const std::vector<Series>& series() {
    static const std::vector<Series> all = {
        // The second map's yard holds truck levels 6 to 8.
        {"truck", scenes::oyun, keys::TruckLevelID, keys::TruckLevelNum, keys::SeriesScoreTruck,
         scenes::oyunmap2},
        {"forklift", scenes::oyun2, keys::TruckLevelIDforklift, keys::TruckLevelNumforklift,
         keys::SeriesScoreForklift},
        {"tractor", scenes::traktor, keys::TruckLevelIDTraktor, keys::TruckLevelNumTraktor,
         keys::SeriesScoreTractor},
        {"crane", scenes::vinc, keys::TruckLevelIDvinc, keys::TruckLevelNumvinc, keys::SeriesScoreCrane},
        {"dozer", scenes::dozer, keys::TruckLevelIDdozer, keys::TruckLevelNumdozer, keys::SeriesScoreDozer},
        {"backhoe", scenes::kepce, keys::TruckLevelIDkepce, keys::TruckLevelNumkepce,
         keys::SeriesScoreBackhoe},
    };
    return all;
}

namespace {
const hy::Json* objectAt(const hy::Json& roots, const std::string& path) {
    const hy::Json* list = &roots;
    const hy::Json* found = nullptr;
    size_t from = 0;
    while (from <= path.size()) {
        size_t to = path.find('/', from);
        std::string name = path.substr(from, to == std::string::npos ? std::string::npos : to - from);
        found = nullptr;
        if (list && list->is_array())
            for (auto& o : *list)
                if (o.is_object() && o.value("name", "") == name) found = &o;
        if (!found) return nullptr;
        if (to == std::string::npos) break;
        list = found->contains("children") ? &(*found)["children"] : nullptr;
        from = to + 1;
    }
    return found;
}

bool holds(const hy::Json& o, const char* type) {
    if (auto c = o.find("components"); c != o.end() && c->is_array())
        for (auto& comp : *c)
            if (comp.is_object() && comp.value("type", "") == type) return true;
    if (auto ch = o.find("children"); ch != o.end() && ch->is_array())
        for (auto& child : *ch)
            if (child.is_object() && holds(child, type)) return true;
    return false;
}

// The first component anywhere in the scene with a "Levels" list: the level loader's.
const hy::Json* levelList(const hy::Json& o) {
    if (auto c = o.find("components"); c != o.end() && c->is_array())
        for (auto& comp : *c)
            if (comp.is_object() && comp.contains("Levels") && comp["Levels"].is_array())
                return &comp["Levels"];
    if (auto ch = o.find("children"); ch != o.end() && ch->is_array())
        for (auto& child : *ch)
            if (child.is_object())
                if (const hy::Json* l = levelList(child)) return l;
    return nullptr;
}

const std::vector<bool>& levelsOf(const char* scene) {
    static std::map<std::string, std::vector<bool>, std::less<>> cache;
    if (auto it = cache.find(scene); it != cache.end()) return it->second;
    std::string folder = hy::SceneLibrary::builtInFolder();
    std::vector<bool> levels =
        folder.empty() ? std::vector<bool>() : sceneLevels(folder + "/" + scene + ".json");
    if (levels.empty())
        hy::log::error(std::string("No level list found for the game services in the scene ") + scene);
    return cache.emplace(scene, std::move(levels)).first->second;
}
} // namespace

std::vector<bool> sceneLevels(const std::string& sceneFile) {
    std::ifstream in(sceneFile);
    hy::Json j = hy::Json::parse(in, nullptr, false);
    std::vector<bool> out;
    if (!j.is_object() || !j.contains("objects")) return out;
    const hy::Json& roots = j["objects"];
    const hy::Json* list = nullptr;
    for (auto& o : roots)
        if (!list && o.is_object()) list = levelList(o);
    if (!list) return out;
    for (auto& entry : *list) {
        const hy::Json* group = entry.is_string() ? objectAt(roots, entry.get<std::string>()) : nullptr;
        out.push_back(group && holds(*group, "ParkingManager"));
    }
    return out;
}

int Series::levels() const {
    return int(levelsOf(scene).size());
}

int Series::timeBoards() const {
    return moreScene ? std::max(levels(), int(levelsOf(moreScene).size())) : levels();
}

bool Series::starLevel(int i) const {
    const auto& l = levelsOf(scene);
    return i >= 0 && size_t(i) < l.size() && l[size_t(i)];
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
    const Series* s = hy::Runtime::exists() ? seriesOfScene(hy::runtime().activeSceneName()) : nullptr;
    std::optional<float> seconds = levelSeconds();
    if (s) s->scoreKey.add(winPoints(seconds.value_or(300)));
    hy::GameServices& gs = hy::gameServices();
    if (!gs.signedIn()) return;
    gs.unlockAchievement(kFirstDelivery, nullptr);
    gs.incrementAchievement(kTenWins, 1, nullptr);
    if (s) {
        gs.submitScore(scoreBoard(*s), s->scoreKey.get(), nullptr);
        const int level = s->levelKey.get();
        if (seconds && level >= 0 && level < s->timeBoards())
            gs.submitScore(timeBoard(*s, level), std::llround(double(*seconds) * 1000), nullptr);
    }
    reportProgress();
}

void reportProgress() {
    if (!hy::gameServices().signedIn()) return;
    unlockIf(keys::map2.get() == 1, kMap2Bought);
    // Three stars on every bay level: a delivery level writes no stars.
    const Series& truck = series()[0];
    bool allStars = truck.levels() > 0;
    for (int i = 0; i < truck.levels(); ++i)
        allStars = allStars && (!truck.starLevel(i) || keys::Star.get(i) == 3);
    unlockIf(allStars, kTruckAllStars);
    // A level's win raises the count past it, so the whole series is won once the count
    // is beyond the last level.
    unlockIf(truck.levels() > 0 && keys::TruckLevelNum.get() > truck.levels(), kTruckComplete);
    unlockIf(series()[1].levels() > 0 && keys::TruckLevelNumforklift.get() > series()[1].levels(),
             kForkliftComplete);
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
