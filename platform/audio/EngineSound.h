#pragma once
// A diesel heard the way it runs: the engine's rpm comes from how fast the machine moves in
// its gear (shifting up and down) or, standing, from the load, between idle and governed
// speed; the source is heard at rpm over the clip's rpm. Scripts go on bending the
// source's pitch between its idle and driving values, and that bend is read as the load.
// It also scrubs the tyres while the machine slides sideways and hisses the air brakes
// when it comes to a stop. It measures the object's own motion, like ReverseAlarm.

#include "platform/audio/Audio.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Particles.h"

#include <vector>

namespace hy {

class EngineSound : public Behaviour {
    HY_TYPE(EngineSound)
  public:
    AudioSource* sound = nullptr; // the engine loop; its own object's when left out
    float idleRpm = 600, maxRpm = 2100;
    float clipRpm = 700; // the rpm the clip was made at (engine_diesel: 700)
    // The source's pitch at idle and under full load, as its controller bends it.
    float idlePitch = 1, loadPitch = 1.6f;
    // Road speed, m/s, at maxRpm in each gear, lowest first; empty for a drive without
    // gears (hydrostatic, or a crane's pump), whose rpm follows the load alone.
    std::vector<float> gears;
    float shiftUpRpm = 1900, shiftDownRpm = 1000;
    float launchRpm = 1300;       // rpm under full load with the machine standing (clutch, pump)
    float rpmRate = 3000;         // rpm a second the engine can gain or lose
    AudioSource* scrub = nullptr; // a tyre_scrub loop, or none
    float scrubSpeed = 2;         // m/s sideways at which the scrub is at full volume
    AudioClip airBrake;           // played once on `sound` as the machine stops, or none
    float stopFrom = 2.5f;        // m/s the machine must have reached before a stop hisses
    // Smoke from the stack: thin at idle, thick under load, a cloud as the engine starts.
    ParticleEmitter* exhaust = nullptr;

    void onStart() override;
    void onFrame() override;
    float rpm() const { return rpm_; }
    int gear() const { return gear_; } // 0-based; 0 without gears
    float load() const { return load_; }
    float speed() const { return speed_; } // m/s along the forward axis, eased

  private:
    float wheelRpm(int g) const;
    Vec3 last_;
    float rpm_ = 0, load_ = 0, speed_ = 0, side_ = 0;
    int gear_ = 0;
    bool moving_ = false;
    bool running_ = false;
};

} // namespace hy
