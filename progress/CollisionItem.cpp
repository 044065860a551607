#include "progress/CollisionItem.h"

#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "progress/Keys.h"
#include "progress/LevelOutcome.h"
#include "progress/ParkingManager.h"

void CollisionItem::onStart() {
    triggerManager = ParkingManager::findJudge();
}

void CollisionItem::onContactStart(hy::SceneObject& other) {
    if (!other.compareTag(tags::Player) || CanCollid) return;
    // Once the finish panel is up the level is decided: later hits count for nothing.
    if (outcome::won()) return;
    // After the fourth hit the judge is gone; later hits count for nothing.
    if (!ParkingManager::alive(triggerManager)) return;
    ParkingManager& judge = *triggerManager;
    judge.CollisionCount += 1;
    keys::TotalCollisions.add(1);
    if (judge.AlarmSound) judge.AlarmSound->play();
    onCountedHit();
    CanCollid = true;
    startRoutine("CanCollids", CanCollids());
    if (judge.CollistionCountText) judge.CollistionCountText->text = std::to_string(judge.CollisionCount);
    if (judge.CollisionCount >= 4 && outcome::markLost()) {
        if (judge.FailedMenu) judge.FailedMenu->setActive(true);
        if (judge.Controller) judge.Controller->setActive(false);
        ParkingManager::freezePlayer();
        keys::TotalFailed.add(1);
        hy::destroy(judge);
    }
}

hy::Routine CollisionItem::CanCollids() {
    co_await hy::wait(3);
    CanCollid = false;
}

HY_REGISTER(CollisionItem) {
    t.field("triggerManager", &CollisionItem::triggerManager).field("CanCollid", &CollisionItem::CanCollid);
}
