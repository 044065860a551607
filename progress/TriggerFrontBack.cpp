/*
 * Translates enter and leave events into true and false on the judge's tFront or tBack flag. Both
 * go through mark, which writes only when the zone's type and the collider's tag agree.
 */
#include "progress/TriggerFrontBack.h"

#include "progress/Keys.h"
#include "progress/ParkingManager.h"

void TriggerFrontBack::onVolumeEnter(hy::Collider& other) {
    mark(other, true);
}
void TriggerFrontBack::onVolumeLeave(hy::Collider& other) {
    mark(other, false);
}

void TriggerFrontBack::mark(hy::Collider& other, bool inside) {
    // The judge may be unwired or already gone when an event arrives.
    if (!ParkingManager::alive(manager)) return;
    const hy::SceneObject& o = other.object();
    if (triggerType == TriggerType::Back && o.compareTag(tags::Back)) manager->tBack = inside;
    if (triggerType == TriggerType::Front && o.compareTag(tags::Front)) manager->tFront = inside;
}

HY_REGISTER(TriggerFrontBack) {
    t.field("manager", &TriggerFrontBack::manager).field("triggerType", &TriggerFrontBack::triggerType);
}
