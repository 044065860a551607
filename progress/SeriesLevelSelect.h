#pragma once
// A level select screen for any series whose keys and scene come from the scene: hides the
// locks of unlocked levels, shows stars and best times from the key prefixes it is given,
// accepts only an unlocked level, stores its index and loads the series' scene behind the
// loading screen. A locked level's button does nothing; the scene gives the feedback.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

#include <string>
#include <vector>

class SeriesLevelSelect : public hy::Behaviour {
    HY_TYPE(SeriesLevelSelect)
  public:
    std::string levelKey;  // the series' level index key ("TruckLevelIDdozer")
    std::string countKey;  // the series' unlocked count key ("TruckLevelNumdozer")
    std::string sceneName; // loaded through the loading screen once a level is accepted; "" loads nothing
    std::vector<hy::SceneObject*> Locks; // entry i covers level index i
    // Levels below this are open whatever the stored count: a series without a first-run
    // count (dozer, backhoe) sets 1, so a fresh player can start its first level.
    int openLevels = 0;
    // Entry i of each list is the first, second and third star of level i; entry i of
    // bestTime shows level i's best time. bestTime's length sets how many levels show records.
    std::vector<hy::SceneObject*> star1Level, star2Level, star3Level;
    std::vector<hy::Text*> bestTime;
    std::string starKey = "Star";            // stars of level i under starKey + i
    std::string minutesKey = "TruckMinutes"; // best time of level i under minutesKey + i ...
    std::string secondsKey = "TruckSeconds"; // ... and secondsKey + i
    int recordBase = 0; // label i shows the record numbered recordBase + i (a series' record slots)
    // Levels open beyond the stored count: a series whose count starts at 0 and whose
    // Continue raises it by one (tractor, crane) sets 1, so its first level can be played and
    // each Continue opens the next (level i open while i < count + openAhead). Its Locks list
    // then starts at level 1's cover.
    int openAhead = 0;

    void onStart() override;
    // Lock refresh from the count key.
    void check();
    void SelectLevel(int id);
    // Stores the level last accepted (0 before any) and loads the scene.
    void SelectLevelNow();

  private:
    bool keysSet() const;
    int temp = 0;   // unlocked count at the last refresh
    int tempID = 0; // level index last accepted
};
