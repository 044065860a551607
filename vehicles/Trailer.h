#pragma once
// The trailer: couples to the truck at the hitch with a joint while the truck's engine
// runs, raises and lowers its stand, nudges its grounded wheels while coupled and sets its
// wheel models from the physics wheels.

#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Ui.h"

#include <vector>

class KeyController;
class ONOFFTruckCrane;

class Trailer : public hy::Behaviour {
    HY_TYPE(Trailer)
  public:
    KeyController* keyControllerScript = nullptr;
    ONOFFTruckCrane* oNOFFTruckCraneScript = nullptr;
    std::vector<hy::Transform*> wTransform;
    std::vector<hy::PhysicsWheel*> wCol;
    hy::Transform* centerOfMass = nullptr;
    float motorTrailer = 0;
    // Hitch points closer than this, metres, may be coupled. A fifth wheel's guide takes
    // the kingpin in from further than a drawbar's eye does.
    float hitchReach = 0.1f;

  private:
    std::vector<float> rotValue;

  public:
    hy::Image* iconPoint = nullptr;
    hy::SceneObject* pointTruck = nullptr;
    hy::SceneObject* pointTrailer = nullptr;

  private:
    float dist = 0;

  public:
    bool onKey = false;
    // True while the trailer is not coupled.
    bool key_joinTrailer_Bool = true;
    hy::RigidBody* truck = nullptr;
    hy::ConfigurableJoint* trailerJoint = nullptr;
    hy::SceneObject* standTrailer = nullptr;
    hy::Vec3 standTrailer_UP;
    hy::Vec3 standTrailer_DOWN;
    hy::AudioSource* soundTrailer = nullptr;
    hy::AudioClip soundTrailer_Clip;

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;

    void JointTrailerTruckON();
    void JointTrailerTruckOFF();

    float hitchDistance() const { return dist; }
    const std::vector<float>& wheelSpin() const { return rotValue; }
};
