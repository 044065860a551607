/*
 * Feeds the presence of tagged colliders into one of the judge's four corner flags. A leave clears
 * the flag even if another tagged collider is still inside; that one's next stay call sets it
 * again.
 */
#include "progress/ParkingTrigger.h"

#include "progress/Keys.h"
#include "progress/ParkingManager.h"

void ParkingTrigger::onVolumeStay(hy::Collider& other) {
    mark(other, true);
}
void ParkingTrigger::onVolumeLeave(hy::Collider& other) {
    mark(other, false);
}

void ParkingTrigger::mark(hy::Collider& other, bool inside) {
    const hy::SceneObject& o = other.object();
    if (!o.compareTag(tags::Player) && !o.compareTag(tags::Trailer)) return;
    if (!ParkingManager::alive(tManager)) return;
    // Numbers run one above the flags: 1 writes t0, 4 writes t3, others nothing.
    switch (tNum) {
    case 1:
        tManager->t0 = inside;
        break;
    case 2:
        tManager->t1 = inside;
        break;
    case 3:
        tManager->t2 = inside;
        break;
    case 4:
        tManager->t3 = inside;
        break;
    default:
        break;
    }
}

HY_REGISTER(ParkingTrigger) {
    t.field("tNum", &ParkingTrigger::tNum).field("tManager", &ParkingTrigger::tManager);
}
