#pragma once
// The speed needle. One needle registers itself; the vehicle controllers turn it.

#include "platform/core/Registry.h"

class UISpeedTractor : public hy::Behaviour {
    HY_TYPE(UISpeedTractor)
  public:
    ~UISpeedTractor() override;
    // The needle's z angles (degrees) at the low and the high end of the shown range.
    static float minSpeed;
    static float maxSpeed;
    static UISpeedTractor* thisSpeed;

    void onStart() override;
    // Turns the registered needle for `speed` within [min, max]; nothing without a needle.
    static void ShowSpeed(float speed, float min, float max);

  protected:
    void onDestroyed() override;
};
