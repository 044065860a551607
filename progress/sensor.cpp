#include "progress/sensor.h"

#include "platform/core/Scene.h"
#include "progress/Keys.h"
#include "progress/LevelOutcome.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The object that carries the load's tag: the collider's own, or its body's.
hy::SceneObject* loadOf(hy::Collider& c) {
    if (c.object().compareTag(tags::Cargo)) return &c.object();
    if (hy::RigidBody* body = c.attachedBody(); body && body->object().compareTag(tags::Cargo))
        return &body->object();
    return nullptr;
}
// The lowest point of a load's solid boxes, world y (upright loads: the crane sets them down level).
float undersideOf(const hy::SceneObject& load) {
    float low = std::numeric_limits<float>::max();
    for (const hy::BoxCollider* b : load.getAll<hy::BoxCollider>()) {
        if (b->isTrigger) continue;
        const hy::Transform& t = load.transform();
        const hy::Vec3 half = b->size * 0.5f;
        for (int i = 0; i < 8; ++i) {
            hy::Vec3 corner = b->center + hy::Vec3{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                                   i & 4 ? half.z : -half.z};
            low = std::min(low, t.pointToWorld(corner).y);
        }
    }
    return low;
}
} // namespace

void sensor::onVolumeEnter(hy::Collider& other) {
    hy::SceneObject* load = loadOf(other);
    // A lost level's zone takes no more deliveries.
    if (!load || outcome::lost()) return;
    if (setDown) {
        ++inside_[load];
        return;
    }
    if (!other.object().compareTag(tags::Cargo)) return;
    deliver();
}

void sensor::onVolumeLeave(hy::Collider& other) {
    hy::SceneObject* load = loadOf(other);
    auto it = load ? inside_.find(load) : inside_.end();
    if (it != inside_.end() && --it->second <= 0) inside_.erase(it);
}

bool sensor::resting(const hy::SceneObject& load) const {
    const hy::RigidBody* body = load.get<hy::RigidBody>();
    if (!body || body->velocity().length() > restSpeed) return false;
    // The zone's floor is the bottom of its volume.
    float floor = transform().position().y;
    if (const hy::BoxCollider* box = object().get<hy::BoxCollider>())
        floor = transform().pointToWorld(box->center - hy::Vec3{0, box->size.y * 0.5f, 0}).y;
    const float under = undersideOf(load);
    return under > floor - floorReach && under < floor + floorReach;
}

void sensor::onFrame() {
    if (!setDown || delivered_ || outcome::lost()) return;
    bool still = false;
    for (auto& [load, n] : inside_)
        if (resting(*load)) still = true;
    restedFor_ = still ? restedFor_ + hy::time().delta() : 0;
    if (restedFor_ >= restFor) {
        delivered_ = true;
        deliver();
    }
}

void sensor::deliver() {
    if (ses) ses->play();
    // Every delivery starts its own wait; none is cancelled when the load leaves again.
    startRoutine("gecikme", gecikme());
}

hy::Routine sensor::gecikme() {
    co_await hy::wait(delay);
    // Lost while the load was being set down: too late.
    if (finish && outcome::markWon()) finish->setActive(true);
}

HY_REGISTER(sensor) {
    t.field("finish", &sensor::finish)
        .field("ses", &sensor::ses)
        .field("setDown", &sensor::setDown)
        .field("delay", &sensor::delay)
        .field("restFor", &sensor::restFor)
        .field("restSpeed", &sensor::restSpeed)
        .field("floorReach", &sensor::floorReach);
}
