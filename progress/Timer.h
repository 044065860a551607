#pragma once
// Shows how long the level has run, as minutes : seconds : hundredths. Display only.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

class Timer : public hy::Behaviour {
    HY_TYPE(Timer)
  public:
    hy::Text* timerLabel = nullptr;
    float timecount = 0;
    float time = 0;
    float starttime = 0;
    int fraction = 0;
    int minutes = 0;
    int seconds = 0;

    void onStart() override;
    void onFrame() override;
};
