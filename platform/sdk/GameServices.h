#pragma once
// The platform's game services: a signed-in player, leaderboards that keep the player's
// best score, and achievements (one step, or several steps for incremental ones). Every
// answer arrives on the main thread at a later frame, never inside the call.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hy {

// The player's entry on a leaderboard: the raw score and the service's text for it (a time
// board shows "1:05.20", a points board "4200").
struct PlayerScore {
    long long value = 0;
    std::string formatted;
};

struct AchievementStatus {
    std::string id;
    int steps = 0;      // steps reached
    int totalSteps = 1; // 1 for a plain achievement
    bool unlocked() const { return steps >= totalSteps; }
};

class GameServices {
  public:
    virtual ~GameServices() = default;
    // `done` receives whether the player is now signed in.
    virtual void signIn(std::function<void(bool)> done) = 0;
    virtual void signOut() = 0;
    virtual bool signedIn() const = 0;
    virtual std::string playerName() const = 0;

    // The board keeps the better of the player's best and `score` (lower is better on a
    // time board). `done` (may be empty) receives false when signed out or the board is unknown.
    virtual void submitScore(const std::string& board, long long score, std::function<void(bool)> done) = 0;
    // The player's best on the board; none when signed out, unknown board or no score yet.
    virtual void loadPlayerScore(const std::string& board,
                                 std::function<void(std::optional<PlayerScore>)> done) = 0;
    // Unlocks the achievement at once (all its steps); `increment` adds steps to an
    // incremental one. `done` as for submitScore.
    virtual void unlockAchievement(const std::string& id, std::function<void(bool)> done) = 0;
    virtual void incrementAchievement(const std::string& id, int steps, std::function<void(bool)> done) = 0;
    // Every achievement of the game, in the service's order; empty when signed out.
    virtual void loadAchievements(std::function<void(std::vector<AchievementStatus>)> done) = 0;
};

// The service the game uses (the local one unless another is set; null restores it).
GameServices& gameServices();
void setGameServices(GameServices* services);

} // namespace hy
