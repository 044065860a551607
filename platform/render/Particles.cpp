#include "platform/render/Particles.h"

#include "platform/core/Scene.h"
#include "platform/render/Render.h"

#include <algorithm>
#include <cmath>

namespace hy {

float Particle::alpha() const {
    float t = age / life;
    return color.a * std::min(1.0f, t * 10) * (1 - t);
}

ParticleBudget particleBudget(int quality) {
    switch (quality) {
    case 0:
        return {250, 12};
    case 1:
        return {700, 32};
    default:
        return {1200, 48};
    }
}

bool ParticleSystem::spawn(const Particle& p) {
    ParticleBudget b = particleBudget(qualityLevel());
    if (born_ >= b.maxPerFrame || int(live_.size()) >= b.maxAlive) return false;
    live_.push_back(p);
    ++born_;
    return true;
}

void ParticleSystem::step(float dt) {
    born_ = 0;
    if (dt <= 0) return;
    for (Particle& p : live_) {
        p.age += dt;
        p.velocity = p.velocity * std::exp(-p.drag * dt) + Vec3{0, -p.gravity * dt, 0};
        p.position = p.position + p.velocity * dt;
        // Soil and dust settle on the ground rather than sink through it.
        if (p.gravity > 0 && p.position.y < 0.02f && p.velocity.y < 0) p.age = p.life;
    }
    std::erase_if(live_, [](const Particle& p) { return p.age >= p.life; });
}

const std::vector<const Particle*>& ParticleSystem::sorted(Vec3 eye) {
    order_.clear();
    for (const Particle& p : live_)
        order_.push_back(&p);
    std::sort(order_.begin(), order_.end(), [eye](const Particle* a, const Particle* b) {
        return (a->position - eye).lengthSquared() > (b->position - eye).lengthSquared();
    });
    return order_;
}

void ParticleSystem::clear() {
    live_.clear();
    order_.clear();
    born_ = 0;
}

ParticleSystem& particles() {
    static ParticleSystem s;
    return s;
}

namespace {
float rand11(std::uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(s) / 2147483648.0f - 1.0f;
}
} // namespace

void ParticleEmitter::emit(float strength) {
    Particle p;
    Vec3 jitter{rand11(seed_), rand11(seed_), rand11(seed_)};
    p.position = transform().position() + jitter * (size * 0.3f);
    p.velocity = transform().rotation() * velocity * strength + jitter * spread;
    p.life = life * (0.8f + 0.4f * std::fabs(rand11(seed_)));
    p.size0 = size * (0.8f + 0.3f * strength);
    p.size1 = p.size0 * growth;
    p.color = color;
    switch (kind) {
    case ParticleKind::Exhaust:
        p.drag = 1.2f, p.gravity = -0.6f;
        break; // warm: it rises
    case ParticleKind::Dust:
        p.drag = 1.5f, p.gravity = 0.15f;
        break;
    case ParticleKind::Soil:
        p.drag = 0.3f, p.gravity = 9.81f;
        break;
    case ParticleKind::Puff:
        p.drag = 3, p.gravity = 0.1f;
        break;
    }
    if (particles().spawn(p)) ++made_;
}

void ParticleEmitter::burst(int count, float strength) {
    for (int i = 0; i < count; ++i)
        emit(strength);
}

void ParticleEmitter::onFrame() {
    float dt = time().delta();
    if (motionSpeed > 0 && dt > 0) {
        Vec3 p = transform().position();
        float v = seen_ ? (p - last_).length() / dt : 0;
        last_ = p;
        seen_ = true;
        intensity = v > 0.1f * motionSpeed ? std::min(1.5f, v / motionSpeed) : 0;
    }
    if (dt <= 0 || intensity <= 0) {
        owed_ = 0;
        return;
    }
    owed_ += rate * intensity * dt;
    // More owed than one frame can hold is dropped, not saved up for a burst later.
    owed_ = std::min(owed_, float(particleBudget(qualityLevel()).maxPerFrame));
    while (owed_ >= 1) {
        emit(std::min(intensity, 2.0f));
        owed_ -= 1;
    }
}

HY_REGISTER(ParticleEmitter) {
    t.field("kind", &ParticleEmitter::kind)
        .field("rate", &ParticleEmitter::rate)
        .field("intensity", &ParticleEmitter::intensity)
        .field("color", &ParticleEmitter::color)
        .field("size", &ParticleEmitter::size)
        .field("growth", &ParticleEmitter::growth)
        .field("life", &ParticleEmitter::life)
        .field("velocity", &ParticleEmitter::velocity)
        .field("spread", &ParticleEmitter::spread)
        .field("motionSpeed", &ParticleEmitter::motionSpeed)
        .property<int>("made", [](const ParticleEmitter& e) { return e.made(); });
}

} // namespace hy
