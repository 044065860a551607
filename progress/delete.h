#pragma once
// Erases the whole preferences store each time its scene starts.

#include "platform/core/Registry.h"

class delete_ : public hy::Behaviour {
    HY_TYPE(delete_)
  public:
    void onStart() override;
};
