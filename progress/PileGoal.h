#pragma once
// A goal zone that counts loose material: every body tagged "Cargo" whose colliders lie
// in the trigger volume counts once. When the count reaches `needed` and stays there for
// `hold` seconds of game time, the finish panel shows. The label reads "arrived / needed".
// With `restSpeed` only loads lying still count, and with `clear` the machine (tag "Player")
// must have left the area: what the blade or bucket still carries has not been moved there.

#include "platform/physics/Physics.h"
#include "platform/ui/Ui.h"

#include <map>

class PileGoal : public hy::Behaviour {
    HY_TYPE(PileGoal)
  public:
    hy::SceneObject* finish = nullptr;
    hy::Text* label = nullptr;
    hy::SceneObject* lit = nullptr; // shown once the count is reached
    int needed = 10;
    float hold = 2;
    float restSpeed = 0; // m/s; a load moving faster does not count (0: every load counts)
    bool clear = false;  // the count holds only while no part of the machine is in the area

    void onStart() override;
    void onFrame() override;
    void onVolumeEnter(hy::Collider& other) override;
    void onVolumeLeave(hy::Collider& other) override;

    int count() const;
    bool machineInside() const { return !machine_.empty(); }

  private:
    void show();
    std::map<hy::SceneObject*, int> inside_;  // body object -> colliders inside
    std::map<hy::SceneObject*, int> machine_; // the machine's colliders inside, by object
    float heldFor_ = 0;
    bool done_ = false;
};
