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

    // Wired by the menus that carry them; the screen itself does not use them.
    hy::SceneObject* currentMenu = nullptr;
    hy::SceneObject* nextMenu = nullptr;
    hy::SceneObject* selectDialog = nullptr;
    hy::SceneObject* loading = nullptr;

  protected:
    // The series' own select screens (LevelSelect, LevelSelectForklift, LevelSelectTraktor,
    // LevelSelectvinc) are this screen on fixed keys; these say how each one differs.
    std::string startLog;          // written at start, followed by the stored count ("" none)
    std::string selectLog;         // written when a level is accepted ("" none)
    bool selectNowReloads = false; // SelectLevelNow reloads the active scene at once
    template <class C> static void registerLocks(hy::TypeBuilder<C>& t);
    template <class C> static void registerMenus(hy::TypeBuilder<C>& t);
    template <class C> static void registerRecords(hy::TypeBuilder<C>& t);
    // SelectLevel and SelectLevelNow, and check where the screen offers it.
    template <class C> static void registerHandlers(hy::TypeBuilder<C>& t, bool withCheck);

    int temp = 0;   // unlocked count at the last refresh
    int tempID = 0; // level index last accepted

  private:
    bool keysSet() const;
    template <class C, class M> static M C::*as(M SeriesLevelSelect::*m) { return m; }
};

template <class C> void SeriesLevelSelect::registerLocks(hy::TypeBuilder<C>& t) {
    t.field("Locks", as<C>(&SeriesLevelSelect::Locks))
        .field("temp", as<C>(&SeriesLevelSelect::temp))
        .field("tempID", as<C>(&SeriesLevelSelect::tempID));
}
template <class C> void SeriesLevelSelect::registerMenus(hy::TypeBuilder<C>& t) {
    t.field("currentMenu", as<C>(&SeriesLevelSelect::currentMenu))
        .field("nextMenu", as<C>(&SeriesLevelSelect::nextMenu))
        .field("selectDialog", as<C>(&SeriesLevelSelect::selectDialog))
        .field("loading", as<C>(&SeriesLevelSelect::loading));
}
template <class C> void SeriesLevelSelect::registerRecords(hy::TypeBuilder<C>& t) {
    t.field("star1Level", as<C>(&SeriesLevelSelect::star1Level))
        .field("star2Level", as<C>(&SeriesLevelSelect::star2Level))
        .field("star3Level", as<C>(&SeriesLevelSelect::star3Level))
        .field("bestTime", as<C>(&SeriesLevelSelect::bestTime))
        .field("recordBase", as<C>(&SeriesLevelSelect::recordBase));
}
template <class C> void SeriesLevelSelect::registerHandlers(hy::TypeBuilder<C>& t, bool withCheck) {
    if (withCheck) t.handler("check", static_cast<void (C::*)()>(&SeriesLevelSelect::check));
    t.handler("SelectLevel", static_cast<void (C::*)(int)>(&SeriesLevelSelect::SelectLevel))
        .handler("SelectLevelNow", static_cast<void (C::*)()>(&SeriesLevelSelect::SelectLevelNow));
}
