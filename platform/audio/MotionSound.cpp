/*
 * Each frame compares every watched part's local pose with the one kept from the frame before,
 * takes the largest share of full speed or full turn, and eases the volume towards it. onStart has
 * to run first: it fills seen_, where entry i belongs to parts[i].
 */
#include "platform/audio/MotionSound.h"

#include "platform/core/Scene.h"

#include <algorithm>

namespace hy {

void MotionSound::onStart() {
    if (!sound) sound = object().get<AudioSource>();
    if (parts.empty()) parts.push_back(&object());
    seen_.clear();
    // A null part still takes an entry, so the indices stay in step.
    for (SceneObject* p : parts)
        seen_.push_back(p ? Seen{p->transform().localPosition(), p->transform().localRotation()} : Seen{});
    if (sound) sound->volume = clamp01(quietVolume);
}

void MotionSound::onFrame() {
    float dt = time().delta();
    if (dt <= 0 || !sound) return; // paused: the volume holds
    float m = 0;
    for (size_t i = 0; i < parts.size() && i < seen_.size(); ++i) {
        SceneObject* p = parts[i];
        if (!p) continue;
        Vec3 pos = p->transform().localPosition();
        Quat rot = p->transform().localRotation();
        float speed = distance(pos, seen_[i].position) / dt;
        float turn = angleBetween(rot, seen_[i].rotation) / dt;
        // The busiest part decides, not the sum: 0.05 m/s against a fullSpeed of 0.1 gives 0.5. A
        // limit of zero or less leaves that measure out.
        if (fullSpeed > 0) m = std::max(m, speed / fullSpeed);
        if (fullTurn > 0) m = std::max(m, turn / fullTurn);
        seen_[i] = {pos, rot};
    }
    m = clamp01(m);
    // Eased both ways, so one frame's jolt does not click the sound on and off.
    float step = fade > 0 ? dt / fade : 1;
    // With a fade of 0.15 s and frames of 0.03 s, motion_ moves by at most 0.2 a frame.
    motion_ += std::clamp(m - motion_, -step, step);
    sound->volume = clamp01(lerp(quietVolume, fullVolume, motion_));
}

HY_REGISTER(MotionSound) {
    t.field("sound", &MotionSound::sound)
        .field("parts", &MotionSound::parts)
        .field("quietVolume", &MotionSound::quietVolume)
        .field("fullVolume", &MotionSound::fullVolume)
        .field("fullSpeed", &MotionSound::fullSpeed)
        .field("fullTurn", &MotionSound::fullTurn)
        .field("fade", &MotionSound::fade)
        .property<float>("motion", [](const MotionSound& s) { return s.motion(); });
}

} // namespace hy
