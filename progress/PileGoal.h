#pragma once
// A goal zone that counts loose material: every body tagged "Cargo" whose colliders lie
// in the trigger volume counts once. When the count reaches `needed` and stays there for
// `hold` seconds of game time, the finish panel shows. The label reads "arrived / needed".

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

    void onStart() override;
    void onFrame() override;
    void onVolumeEnter(hy::Collider& other) override;
    void onVolumeLeave(hy::Collider& other) override;

    int count() const { return static_cast<int>(inside_.size()); }

  private:
    void show();
    std::map<hy::SceneObject*, int> inside_; // body object -> colliders inside
    float heldFor_ = 0;
    bool done_ = false;
};
