#pragma once
// The judge of a delivery level of a series whose records live in slots of the shared
// record keys (the crane series: slot 30 + level index). It sits in the level's group, so
// every level carries its own star times beside its own countdown. When the finish panel
// first shows, the level is won: the stars by the time left on the countdown, the better
// stars and the longest time left are recorded in the level's slot, and the panel shows
// them. The unlock stays with the completion screen's Continue.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

#include <string>

class TimeDown;

class DeliveryJudge : public hy::Behaviour {
    HY_TYPE(DeliveryJudge)
  public:
    hy::SceneObject* finish = nullptr; // the finish panel the delivery zone shows
    TimeDown* countdown = nullptr;     // the level's countdown; unwired: the scene's running one
    std::string levelKey;              // the series' level index key ("TruckLevelIDvinc")
    int recordBase = 30;               // the slot of the series' level 0
    std::string starKey = "Star";      // stars under starKey + slot
    std::string minutesKey = "TruckMinutes";
    std::string secondsKey = "TruckSeconds";
    float threeStars = 120;           // seconds left for three stars
    float twoStars = 60;              // ... for two; any win earns one
    hy::SceneObject* star1 = nullptr; // the panel's one-, two- and three-star pictures
    hy::SceneObject* star2 = nullptr;
    hy::SceneObject* star3 = nullptr;
    hy::Text* summary = nullptr; // "Time left 2:31   Best 2:40"
    hy::Text* award = nullptr;   // what the win earned, in the panel's middle: "Delivered : 2 stars"

    void onStart() override;
    void onFrame() override;

    int stars() const { return stars_; }

  private:
    void judge();
    bool judged_ = false;
    int stars_ = 0; // 0 until a win is recorded
};
