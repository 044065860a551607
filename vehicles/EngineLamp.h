#pragma once
// Lights an engine's start button while that engine runs: the button's square takes
// `onColor`, and its own colour again once the engine stops.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

class ONOFFTruckCrane;

class EngineLamp : public hy::Behaviour {
    HY_TYPE(EngineLamp)
  public:
    ONOFFTruckCrane* power = nullptr;
    bool crane = false;                              // false: the truck's engine; true: the crane's
    hy::Color onColor{0.263f, 0.627f, 0.278f, 0.9f}; // green, as the panel's other "on" marks

    void onStart() override;
    void onLateFrame() override;

  private:
    hy::Button* button_ = nullptr;
    hy::Color offColor_;
};
