#pragma once
// The steps the truck's and the crane carrier's controllers share: torques from throttle,
// steering and the hand brake, the wheel models, the engine pitch and the speed needle.

#include "platform/audio/Audio.h"
#include "platform/core/Registry.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace wheeldrive {

struct DriveTuning {
    float maxSteer = 30;
    float maxAccel = 25;
    float maxBrake = 50;
    float brakingOnTheGo = 980;
};

// One drive step: steer the front wheels, drive or brake the back ones. `handBrake` is read
// here, in the physics step, with the key state of the frame the step runs in.
void carMove(const std::vector<hy::PhysicsWheel*>& front, const std::vector<hy::PhysicsWheel*>& back,
             const DriveTuning& tuning, hy::Key handBrake, float accel, float steer);

// Seats one wheel model on its ground contact (or hangs it below its start height) and spins
// it by the physics wheel's rpm over `dt`. `rotation` is the model's spin angle, degrees.
void seatAndSpin(hy::Transform* model, const hy::PhysicsWheel* col, hy::Vec3 startPos, float& rotation,
                 const hy::Transform& vehicle, float wheelRadius, float wheelOffset, float dt);

// The engine pitch bent toward the driving or the idle target for one frame.
float enginePitch(float pitch, bool driving, float minPitch, float maxPitch, float dt);

// The speed of `body` on the needle, over the controllers' range 0 to 29.
void reportSpeed(const hy::RigidBody* body);

inline hy::AudioSource* sourceOf(hy::SceneObject* o) {
    return o ? o->get<hy::AudioSource>() : nullptr;
}

// A wheel record for each physics wheel, front ones first, each with the model of the same index.
template <class WheelData, class Setup>
std::vector<WheelData> setupAll(const std::vector<hy::Transform*>& modelsF,
                                const std::vector<hy::PhysicsWheel*>& colsF,
                                const std::vector<hy::Transform*>& modelsB,
                                const std::vector<hy::PhysicsWheel*>& colsB, Setup setup) {
    std::vector<WheelData> out;
    for (size_t i = 0; i < colsF.size(); ++i)
        out.push_back(setup(i < modelsF.size() ? modelsF[i] : nullptr, colsF[i]));
    for (size_t i = 0; i < colsB.size(); ++i)
        out.push_back(setup(i < modelsB.size() ? modelsB[i] : nullptr, colsB[i]));
    return out;
}

// The wheel records as the registry reads them.
template <class WheelData> hy::Json wheelsJson(const std::vector<WheelData>& wheels) {
    hy::Json a = hy::Json::array();
    for (auto& w : wheels)
        a.push_back({{"wheelTransform", hy::toJson(w.wheelTransform)},
                     {"col", hy::toJson(w.col)},
                     {"wheelStartPos", hy::toJson(w.wheelStartPos)},
                     {"rotation", w.rotation}});
    return a;
}

} // namespace wheeldrive
