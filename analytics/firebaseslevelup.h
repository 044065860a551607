#pragma once
// Logs the level-up event of the third forklift level once, when its object starts.

#include "platform/core/Registry.h"

class firebaseslevelup : public hy::Behaviour {
    HY_TYPE(firebaseslevelup)
  public:
    void onStart() override;
};
