#pragma once
// Shows the reward offer on every second start, counted in the store across scenes and runs.

#include "platform/core/Registry.h"

class odulhesap : public hy::Behaviour {
    HY_TYPE(odulhesap)
  public:
    int sayi = 0; // the count itself lives in the store
    hy::SceneObject* reward = nullptr;

    void onStart() override;
};
