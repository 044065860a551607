#pragma once
// The game services this build ships. The catalogue of leaderboards and achievements is
// the settings file's "games" (what a platform's console would hold); the player's sign-in,
// best scores and achievement steps are kept in games.json in the data folder, so they last
// across runs. Signing in takes the player name of "localServices.games.player".

#include "platform/sdk/GameServices.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hy {

class LocalGameServices : public GameServices {
  public:
    enum class Format { Time, Points }; // a time board holds milliseconds, lower is better
    struct Board {
        std::string id;
        Format format = Format::Points;
    };
    struct Achievement {
        std::string id;
        int steps = 1;
    };

    // The catalogue from the settings, then what the data folder holds.
    void reset();
    // Control (tests and replays).
    void setNextSignInResult(bool ok) { nextSignIn_ = ok; }
    void defineBoard(Board b);
    void defineAchievement(Achievement a);

    // Reads, at once.
    std::optional<long long> best(const std::string& board) const;
    std::optional<AchievementStatus> achievement(const std::string& id) const;
    int acceptedSubmissions() const { return accepted_; }
    const std::vector<Board>& boards() const { return boards_; }
    // "1:05.20" for 65200 ms on a time board, "4200" on a points board.
    static std::string formatScore(Format f, long long value);

    // GameServices
    void signIn(std::function<void(bool)> done) override;
    void signOut() override;
    bool signedIn() const override { return signedIn_; }
    std::string playerName() const override { return signedIn_ ? player_ : std::string(); }
    void submitScore(const std::string& board, long long score, std::function<void(bool)> done) override;
    void loadPlayerScore(const std::string& board,
                         std::function<void(std::optional<PlayerScore>)> done) override;
    void unlockAchievement(const std::string& id, std::function<void(bool)> done) override;
    void incrementAchievement(const std::string& id, int steps, std::function<void(bool)> done) override;
    void loadAchievements(std::function<void(std::vector<AchievementStatus>)> done) override;

  private:
    const Board* board(const std::string& id) const;
    const Achievement* findAchievement(const std::string& id) const;
    bool addSteps(const std::string& id, int steps, bool all);
    void load();
    void save() const;

    std::vector<Board> boards_;
    std::vector<Achievement> achievements_;
    std::map<std::string, long long> best_;
    std::map<std::string, int> steps_;
    std::string player_ = "Player";
    bool signedIn_ = false;
    bool nextSignIn_ = true;
    int accepted_ = 0;
    mutable bool refusedSave_ = false; // the line about another copy was written
};

LocalGameServices& localGames();

} // namespace hy
