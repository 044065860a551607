#include "platform/audio/EngineSound.h"

#include "platform/core/Scene.h"

#include <algorithm>
#include <cmath>

namespace hy {

void EngineSound::onStart() {
    if (!sound) sound = object().get<AudioSource>();
    last_ = transform().position();
    rpm_ = idleRpm;
    gear_ = 0;
    if (scrub) scrub->volume = 0;
}

float EngineSound::wheelRpm(int g) const {
    if (gears.empty()) return 0;
    float top = std::max(0.1f, gears[size_t(std::clamp(g, 0, int(gears.size()) - 1))]);
    return std::fabs(speed_) / top * maxRpm;
}

void EngineSound::onFrame() {
    float dt = time().delta();
    if (dt <= 0) return; // paused: heard as it was
    Vec3 p = transform().position(), step = (p - last_) / dt;
    last_ = p;
    float k = 1 - std::exp(-dt / 0.1f);
    speed_ += (dot(step, transform().forward()) - speed_) * k;
    side_ += (dot(step, transform().right()) - side_) * k;

    float pitch = sound ? sound->pitch : idlePitch;
    load_ = loadPitch > idlePitch ? clamp01((pitch - idlePitch) / (loadPitch - idlePitch)) : 0;
    if (!gears.empty()) {
        int last = int(gears.size()) - 1;
        // One shift a frame at most; the rpm drops or jumps with it, which is what is heard.
        if (gear_ < last && wheelRpm(gear_) > shiftUpRpm)
            ++gear_;
        else if (gear_ > 0 && wheelRpm(gear_) < shiftDownRpm)
            --gear_;
        if (gear_ > 0 && std::fabs(wheelRpm(gear_) - rpm_) > 300) rpm_ = std::max(idleRpm, wheelRpm(gear_));
    }
    float target = std::max(wheelRpm(gear_), idleRpm + load_ * (launchRpm - idleRpm));
    target = std::clamp(target, idleRpm, maxRpm);
    float d = rpmRate * dt;
    rpm_ = std::clamp(target, rpm_ - d, rpm_ + d);
    if (sound) {
        sound->heardPitch = clipRpm > 0 ? rpm_ / clipRpm : 1;
        // Load is heard as level and roughness; revving high without load is a little of both.
        sound->heardLoad = std::max(load_, 0.5f * (rpm_ - idleRpm) / std::max(1.0f, maxRpm - idleRpm));
    }

    if (scrub) {
        float v = clamp01((std::fabs(side_) - 0.4f * scrubSpeed) / (0.6f * scrubSpeed));
        scrub->volume = v;
        if (v > 0 && !scrub->playing()) scrub->play();
        if (v <= 0 && scrub->playing()) scrub->stop();
    }
    if (exhaust) {
        bool running = sound && sound->playing();
        if (running && !running_) exhaust->burst(10, 1.5f);
        running_ = running;
        // Revving up thickens it too: the governor pours fuel in before the rpm follows.
        float rising = clamp01((target - rpm_) / 600);
        exhaust->intensity = running ? 0.3f + 0.9f * std::max(load_, rising) : 0;
    }
    if (std::fabs(speed_) > stopFrom) moving_ = true;
    if (moving_ && std::fabs(speed_) < 0.3f) {
        moving_ = false;
        if (sound && airBrake && sound->playing()) sound->playOneShot(airBrake, 0.8f);
    }
}

HY_REGISTER(EngineSound) {
    t.field("sound", &EngineSound::sound)
        .field("idleRpm", &EngineSound::idleRpm)
        .field("maxRpm", &EngineSound::maxRpm)
        .field("clipRpm", &EngineSound::clipRpm)
        .field("idlePitch", &EngineSound::idlePitch)
        .field("loadPitch", &EngineSound::loadPitch)
        .field("gears", &EngineSound::gears)
        .field("shiftUpRpm", &EngineSound::shiftUpRpm)
        .field("shiftDownRpm", &EngineSound::shiftDownRpm)
        .field("launchRpm", &EngineSound::launchRpm)
        .field("rpmRate", &EngineSound::rpmRate)
        .field("scrub", &EngineSound::scrub)
        .field("scrubSpeed", &EngineSound::scrubSpeed)
        .field("airBrake", &EngineSound::airBrake)
        .field("stopFrom", &EngineSound::stopFrom)
        .field("exhaust", &EngineSound::exhaust)
        .property<float>("rpm", [](const EngineSound& e) { return e.rpm(); })
        .property<int>("gear", [](const EngineSound& e) { return e.gear(); });
}

} // namespace hy
