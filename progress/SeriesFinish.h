#pragma once
// The completion screen of a series whose keys come from the scene (dozer, backhoe). When
// its finish panel first shows, the level is won: it records the stars and the best
// remaining time of the level under the series' own record keys and opens the next level
// at once, so a player who leaves by Exit keeps the unlock. Continue raises the level
// index and reloads the scene on the next level; Retry and Exit as on the other screens.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

#include <string>

class SeriesFinish : public hy::Behaviour {
    HY_TYPE(SeriesFinish)
  public:
    std::string levelKey;   // "TruckLevelIDdozer"
    std::string countKey;   // "TruckLevelNumdozer"
    std::string starKey;    // "Stardozer": stars of level i under starKey + i
    std::string minutesKey; // "TruckMinutesdozer": best remaining time of level i ...
    std::string secondsKey; // ... "TruckSecondsdozer"
    // Stars by the remaining countdown: 3 with at least threeStars seconds left, 2 with
    // at least twoStars, otherwise 1 (a win always earns one).
    float threeStars = 120;
    float twoStars = 60;
    hy::Text* LoadingTXT = nullptr;
    hy::SceneObject* star1 = nullptr; // the panel's one-, two- and three-star pictures
    hy::SceneObject* star2 = nullptr;
    hy::SceneObject* star3 = nullptr;
    hy::Text* summary = nullptr; // "Time left 2:31  Best 2:40"

    void onStart() override;

    void Continue();
    void Retry();
    void Exit();

    int stars() const { return stars_; }

  private:
    bool keysSet() const;
    int stars_ = 0;
};
