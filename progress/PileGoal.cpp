#include "progress/PileGoal.h"

#include "platform/core/Scene.h"
#include "progress/Keys.h"
#include "progress/LevelOutcome.h"

#include <string>

HY_REGISTER(PileGoal) {
    t.field("finish", &PileGoal::finish)
        .field("label", &PileGoal::label)
        .field("lit", &PileGoal::lit)
        .field("needed", &PileGoal::needed)
        .field("hold", &PileGoal::hold)
        .field("restSpeed", &PileGoal::restSpeed)
        .field("clear", &PileGoal::clear);
}

namespace {
// The object that carries the load's tag: the collider's own, or its body's.
hy::SceneObject* loadOf(hy::Collider& c) {
    if (c.object().compareTag(tags::Cargo)) return &c.object();
    if (hy::RigidBody* body = c.attachedBody(); body && body->object().compareTag(tags::Cargo))
        return &body->object();
    return nullptr;
}
// The machine's part a collider belongs to: any object up its chain tagged "Player".
hy::SceneObject* machineOf(hy::Collider& c) {
    for (hy::SceneObject* o = &c.object(); o; o = o->parent())
        if (o->compareTag(tags::Player)) return o;
    if (hy::RigidBody* body = c.attachedBody(); body && body->object().compareTag(tags::Player))
        return &body->object();
    return nullptr;
}
} // namespace

int PileGoal::count() const {
    if (restSpeed <= 0) return static_cast<int>(inside_.size());
    int n = 0;
    for (auto& [load, colliders] : inside_) {
        const hy::RigidBody* body = load->get<hy::RigidBody>();
        if (!body || body->velocity().length() < restSpeed) ++n;
    }
    return n;
}

void PileGoal::onStart() {
    show();
}

void PileGoal::onVolumeEnter(hy::Collider& other) {
    if (hy::SceneObject* load = loadOf(other)) ++inside_[load];
    if (hy::SceneObject* m = machineOf(other)) ++machine_[m];
    show();
}

void PileGoal::onVolumeLeave(hy::Collider& other) {
    if (hy::SceneObject* m = machineOf(other)) {
        auto it = machine_.find(m);
        if (it != machine_.end() && --it->second <= 0) machine_.erase(it);
    }
    hy::SceneObject* load = loadOf(other);
    if (!load) return;
    auto it = inside_.find(load);
    if (it != inside_.end() && --it->second <= 0) inside_.erase(it);
    show();
}

void PileGoal::onFrame() {
    // A lost level is not won by the pile that comes in after.
    if (done_ || outcome::lost()) return;
    // A load pushed through and out again does not count: the count must hold.
    show();
    if (count() >= needed && !(clear && machineInside())) {
        heldFor_ += hy::time().delta();
        if (heldFor_ >= hold) {
            done_ = true;
            if (finish && outcome::markWon()) finish->setActive(true);
        }
    } else {
        heldFor_ = 0;
    }
}

void PileGoal::show() {
    const bool blocked = clear && machineInside() && count() >= needed;
    if (label)
        label->text =
            std::to_string(count()) + " / " + std::to_string(needed) + (blocked ? "  back away" : "");
    if (lit) lit->setActive(count() >= needed);
}
