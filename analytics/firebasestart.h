#pragma once
// Logs the level-start event of the second forklift level once, when its object starts.

#include "platform/core/Registry.h"

class firebasestart : public hy::Behaviour {
    HY_TYPE(firebasestart)
  public:
    void onStart() override;
};
