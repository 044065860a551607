#pragma once
// The settings' "Privacy" entry: opens the consent choice again, so the player can change
// whether ads may be chosen using data about them.

#include "platform/core/Registry.h"

class PrivacyOptions : public hy::Behaviour {
    HY_TYPE(PrivacyOptions)
  public:
    void open();
};
