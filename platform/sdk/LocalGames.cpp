#include "platform/sdk/LocalGames.h"

#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/sdk/ServiceQueue.h"
#include "platform/sdk/Settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace hy {

namespace {
GameServices* g_games = nullptr;
constexpr const char* kFile = "games.json";

const bool installed = [] {
    registerServiceReset([] { localGames().reset(); });
    return true;
}();

// Answers at the next frame, as a platform service would.
template <class F, class... A> void answer(F done, A... args) {
    // The arguments are copied into the queued call, so callers may pass locals. With no callback
    // nothing is queued.
    if (done) serviceQueue().post([done, args...] { done(args...); });
}
} // namespace

GameServices& gameServices() {
    return g_games ? *g_games : localGames();
}
void setGameServices(GameServices* s) {
    g_games = s;
}

LocalGameServices& localGames() {
    static LocalGameServices g;
    return g;
}

void LocalGameServices::reset() {
    boards_.clear();
    achievements_.clear();
    best_.clear();
    steps_.clear();
    signedIn_ = false;
    nextSignIn_ = settings().flag("localServices.games.signInOk", true);
    player_ = settings().text("localServices.games.player", "Player");
    accepted_ = 0;
    refusedSave_ = false;
    if (const nlohmann::json* b = settings().find("games.leaderboards"); b && b->is_object())
        for (auto& [id, format] : b->items())
            defineBoard({id, format == "time" ? Format::Time : Format::Points});
    if (const nlohmann::json* a = settings().find("games.achievements"); a && a->is_object())
        for (auto& [id, steps] : a->items())
            defineAchievement({id, steps.is_number_integer() ? std::max(1, steps.get<int>()) : 1});
    load();
}

// An id already listed is replaced in place, which keeps ids unique and the order stable. The best
// score held for it is not touched.
void LocalGameServices::defineBoard(Board b) {
    for (auto& x : boards_)
        if (x.id == b.id) return void(x = b);
    boards_.push_back(std::move(b));
}

void LocalGameServices::defineAchievement(Achievement a) {
    for (auto& x : achievements_)
        if (x.id == a.id) return void(x = a);
    achievements_.push_back(std::move(a));
}

// The pointer leads into the vector, so it is good only until the catalogue is next changed;
// callers use it at once and do not keep it.
const LocalGameServices::Board* LocalGameServices::board(const std::string& id) const {
    for (auto& b : boards_)
        if (b.id == id) return &b;
    return nullptr;
}

const LocalGameServices::Achievement* LocalGameServices::findAchievement(const std::string& id) const {
    for (auto& a : achievements_)
        if (a.id == id) return &a;
    return nullptr;
}

// Points print as they are. Time drops the last millisecond digit without rounding: 125437 ms is
// 12543 hundredths, giving 2 minutes, 125 % 60 = 5 seconds and 43 hundredths, "2:05.43". Minutes
// do not roll over into hours.
std::string LocalGameServices::formatScore(Format f, long long v) {
    if (f == Format::Points) return std::to_string(v);
    long long cs = v / 10; // hundredths
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", cs / 6000, (cs / 100) % 60, cs % 100);
    return buf;
}

std::optional<long long> LocalGameServices::best(const std::string& id) const {
    auto it = best_.find(id);
    if (it == best_.end()) return std::nullopt;
    return it->second;
}

// An unknown id gives nullopt, while a known one without progress gives 0 steps.
std::optional<AchievementStatus> LocalGameServices::achievement(const std::string& id) const {
    const Achievement* a = findAchievement(id);
    if (!a) return std::nullopt;
    auto it = steps_.find(id);
    return AchievementStatus{id, it == steps_.end() ? 0 : it->second, a->steps};
}

void LocalGameServices::signIn(std::function<void(bool)> done) {
    // The outcome is fixed here, before the queue runs. A failed attempt leaves an existing
    // sign-in as it was.
    bool ok = nextSignIn_;
    nextSignIn_ = settings().flag("localServices.games.signInOk", true);
    // The platform's own sign-in screen is not modelled: the answer comes at the next frame.
    serviceQueue().post([this, ok, done] {
        if (ok) {
            signedIn_ = true;
            save();
        } else {
            log::error("Game services sign-in failed");
        }
        if (done) done(ok);
    });
}

// Best scores and steps stay in memory and in the file; only the flag changes. When already signed
// out, nothing is written.
void LocalGameServices::signOut() {
    if (!signedIn_) return;
    signedIn_ = false;
    save();
}

void LocalGameServices::submitScore(const std::string& id, long long score, std::function<void(bool)> done) {
    const Board* b = signedIn_ ? board(id) : nullptr;
    if (!b) return answer(done, false);
    // Counts every accepted submission, including one that does not beat the best.
    ++accepted_;
    auto it = best_.find(id);
    // The first score is always taken. After that a time must be lower and a points score higher:
    // 64000 replaces 65200 on a time board, but 4000 does not replace 4200 on a points board. A
    // tie changes nothing and saves no file.
    bool better = it == best_.end() || (b->format == Format::Time ? score < it->second : score > it->second);
    if (better) {
        best_[id] = score;
        save();
    }
    answer(done, true);
}

void LocalGameServices::loadPlayerScore(const std::string& id,
                                        std::function<void(std::optional<PlayerScore>)> done) {
    std::optional<PlayerScore> s;
    const Board* b = signedIn_ ? board(id) : nullptr;
    // Signed out, unknown board and no score yet all give the same empty answer. The board check
    // matters because best() also answers while signed out.
    if (auto v = best(id); b && v) s = PlayerScore{*v, formatScore(b->format, *v)};
    answer(done, s);
}

// Shared by unlocking and incrementing. With all set, steps is ignored and the total is filled in;
// otherwise progress stops at the total, so 8 of 10 plus 5 gives 10. The result says whether the
// request was accepted, so repeating a finished achievement still returns true.
bool LocalGameServices::addSteps(const std::string& id, int steps, bool all) {
    const Achievement* a = signedIn_ ? findAchievement(id) : nullptr;
    if (!a || (!all && steps <= 0)) return false;
    // Creates the entry at 0 on first use; the reference then writes straight into the map.
    int& have = steps_[id];
    int before = have;
    have = all ? a->steps : std::min(a->steps, have + steps);
    if (have != before) save();
    return true;
}

void LocalGameServices::unlockAchievement(const std::string& id, std::function<void(bool)> done) {
    answer(done, addSteps(id, 0, true));
}

void LocalGameServices::incrementAchievement(const std::string& id, int steps,
                                             std::function<void(bool)> done) {
    answer(done, addSteps(id, steps, false));
}

void LocalGameServices::loadAchievements(std::function<void(std::vector<AchievementStatus>)> done) {
    std::vector<AchievementStatus> list;
    // Signed out gives an empty list. The dereference holds because each id comes from the same
    // catalogue that achievement() searches.
    if (signedIn_)
        for (auto& a : achievements_)
            list.push_back(*achievement(a.id));
    answer(done, list);
}

// ---- the data folder ----

void LocalGameServices::load() {
    const std::string path = dataDir() + "/" + kFile;
    const std::string what = "Game services";
    const std::string fallback = "starting without the kept sign-in, scores and achievements";
    // A damaged file costs the kept records, never the game.
    std::optional<nlohmann::json> read = readJsonFile(path, what, fallback);
    if (!read) return;
    const nlohmann::json& j = *read;
    std::string wrong;
    auto note = [&](const std::string& why) {
        if (wrong.empty()) wrong = why;
    };
    if (auto v = j.find("signedIn"); v != j.end()) {
        if (v->is_boolean())
            signedIn_ = v->get<bool>();
        else
            note("\"signedIn\": expected true or false, found " + std::string(v->type_name()));
    }
    auto eachNumber = [&](const char* key, const std::function<void(const std::string&, long long)>& use) {
        auto s = j.find(key);
        if (s == j.end()) return;
        if (!s->is_object())
            return note("\"" + std::string(key) + "\": expected an object, found " + s->type_name());
        for (auto& [id, v] : s->items()) {
            if (v.is_number_integer())
                use(id, v.get<long long>());
            else
                note("\"" + std::string(key) + "\".\"" + id + "\": expected a whole number, found " +
                     v.type_name());
        }
    };
    eachNumber("scores", [&](const std::string& id, long long v) {
        if (board(id)) best_[id] = v;
    });
    eachNumber("achievements", [&](const std::string& id, long long v) {
        if (const Achievement* def = findAchievement(id))
            steps_[id] = int(std::clamp<long long>(v, 0, def->steps));
    });
    if (!wrong.empty()) refuseJsonFile(path, what, wrong, "that value is left out");
}

void LocalGameServices::save() const {
    // Only the copy of the game that holds the data folder writes its files.
    if (!claimDataDir(dataDir())) {
        if (!refusedSave_)
            log::error("Game services: the data folder " + dataDir() +
                       " is in use by another copy of the game; this copy does not save its records");
        refusedSave_ = true;
        return;
    }
    nlohmann::json j = {{"signedIn", signedIn_},
                        {"scores", nlohmann::json::object()},
                        {"achievements", nlohmann::json::object()}};
    for (auto& [id, v] : best_)
        j["scores"][id] = v;
    for (auto& [id, v] : steps_)
        j["achievements"][id] = v;
    writeFileWhole(dataDir() + "/" + kFile, j.dump(1) + "\n", "Game services");
}

} // namespace hy
