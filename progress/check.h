#pragma once
// Refreshes the truck and forklift locks on demand, hiding those of unlocked levels.

#include "platform/core/Registry.h"

#include <vector>

class check : public hy::Behaviour {
    HY_TYPE(check)
  public:
    std::vector<hy::SceneObject*> Locks1; // truck series
    std::vector<hy::SceneObject*> Locks2; // forklift series

    void checkk1();
    void checkk2();

  private:
    int temp = 0; // count read at the last refresh
};
