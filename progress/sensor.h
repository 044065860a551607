#pragma once
// The crane's delivery zone: a sound at once, the finish panel 3 seconds later. With
// `setDown` the load must rest in the zone, not swing through it: the sound and the wait
// start once a load has lain still in the frame, its underside on the frame's floor, for
// `restFor` seconds.

#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"

#include <map>

class sensor : public hy::Behaviour {
    HY_TYPE(sensor)
  public:
    hy::SceneObject* finish = nullptr;
    hy::AudioSource* ses = nullptr;
    bool setDown = false;    // false: any entry of a load counts
    float delay = 3;         // seconds from the delivery to the finish panel
    float restFor = 1;       // seconds the load must lie still
    float restSpeed = 0.15f; // m/s; slower counts as still
    float floorReach = 0.3f; // metres the load's underside may lie above the zone's floor

    void onVolumeEnter(hy::Collider& other) override;
    void onVolumeLeave(hy::Collider& other) override;
    void onFrame() override;

    // Whether `load` lies still on the zone's floor now (the set-down test, for tests).
    bool resting(const hy::SceneObject& load) const;

  private:
    hy::Routine gecikme();
    void deliver();
    std::map<hy::SceneObject*, int> inside_; // load object -> its colliders inside
    float restedFor_ = 0;
    bool delivered_ = false;
};
