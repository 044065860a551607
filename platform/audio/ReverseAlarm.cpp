#include "platform/audio/ReverseAlarm.h"

#include "platform/core/Scene.h"

#include <cmath>

namespace hy {

void ReverseAlarm::onStart() {
    if (!sound) sound = object().get<AudioSource>();
    last_ = transform().position();
    speed_ = 0;
    if (sound && sound->playing()) sound->stop();
}

void ReverseAlarm::onFrame() {
    float dt = time().delta();
    if (dt <= 0 || !sound) return; // paused: the alarm holds as it is
    Vec3 p = transform().position();
    float v = dot(p - last_, transform().forward()) / dt;
    last_ = p;
    // Eased, so a frame without a physics step does not cut the beeping.
    float k = smoothing > 0 ? 1 - std::exp(-dt / smoothing) : 1;
    speed_ += (v - speed_) * k;
    if (!sound->playing() && speed_ < -startSpeed)
        sound->play();
    else if (sound->playing() && speed_ > -stopSpeed)
        sound->stop();
}

HY_REGISTER(ReverseAlarm) {
    t.field("sound", &ReverseAlarm::sound)
        .field("startSpeed", &ReverseAlarm::startSpeed)
        .field("stopSpeed", &ReverseAlarm::stopSpeed)
        .field("smoothing", &ReverseAlarm::smoothing)
        .property<float>("speed", [](const ReverseAlarm& a) { return a.speed(); });
}

} // namespace hy
