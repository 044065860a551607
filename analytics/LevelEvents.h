#pragma once
// Reports a level's start, win and loss to analytics: "level_start" when the level's scene
// starts, then once "level_end" with success 1 or 0 when the level is decided (a loss that a
// time offer buys back and a later win report both). Parameters: "level" (1-based) and the
// series' name with the same number ({"level": 3, "forklift": 3}).

#include "platform/core/Registry.h"

#include <string>

class LevelEvents : public hy::Behaviour {
    HY_TYPE(LevelEvents)
  public:
    std::string series = "truck"; // truck, forklift, tractor, crane, dozer or backhoe

    void onStart() override;
    void onFrame() override;

  private:
    void log(const char* event, int success);
    int level_ = 0;
    bool won_ = false, lost_ = false;
};
