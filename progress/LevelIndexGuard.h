#pragma once
// Keeps the truck series' level index inside the levels a scene holds. The second map's
// yard holds truck levels `first` to `last`; the menu's play button loads it with whatever
// index was stored last, so an index outside them starts its first level instead of an
// empty yard. Acts when created, before the level loader starts.

#include "platform/core/Registry.h"

class LevelIndexGuard : public hy::Behaviour {
    HY_TYPE(LevelIndexGuard)
  public:
    int first = 0; // lowest level index of the scene
    int last = 0;  // highest level index of the scene

    void onCreate() override;
};
