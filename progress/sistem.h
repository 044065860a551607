#pragma once
// Hides the menu's information objects when its scene starts.

#include "platform/core/Registry.h"
#include "progress/kapatyeni.h"

class sistem : public hy::Behaviour {
    HY_TYPE(sistem)
  public:
    kapatyeni* get = nullptr;

    void onStart() override;
};
