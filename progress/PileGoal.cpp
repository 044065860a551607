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
        .field("hold", &PileGoal::hold);
}

namespace {
// The object that carries the load's tag: the collider's own, or its body's.
hy::SceneObject* loadOf(hy::Collider& c) {
    if (c.object().compareTag(tags::Cargo)) return &c.object();
    if (hy::RigidBody* body = c.attachedBody(); body && body->object().compareTag(tags::Cargo))
        return &body->object();
    return nullptr;
}
} // namespace

void PileGoal::onStart() {
    show();
}

void PileGoal::onVolumeEnter(hy::Collider& other) {
    if (hy::SceneObject* load = loadOf(other)) ++inside_[load];
    show();
}

void PileGoal::onVolumeLeave(hy::Collider& other) {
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
    if (count() >= needed) {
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
    if (label) label->text = std::to_string(count()) + " / " + std::to_string(needed);
    if (lit) lit->setActive(count() >= needed);
}
