#pragma once
// The settings' "Analytics" switch: the player turns the game's analytics off or on; while
// off nothing is collected or written. The choice is kept across runs by the service.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

class AnalyticsSwitch : public hy::Behaviour {
    HY_TYPE(AnalyticsSwitch)
  public:
    hy::Button* button = nullptr; // its label says the state: "ANALYTICS ON" / "ANALYTICS OFF"

    void onStart() override;
    void toggle();

  private:
    void show();
};
