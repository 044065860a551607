/*
 * Passes each series' locks and count key to refreshLocks. Both handlers write the same temp, so
 * it reflects whichever series was refreshed last.
 */
#include "progress/check.h"

#include "progress/SelectScreens.h"

HY_REGISTER(check) {
    t.field("Locks1", &check::Locks1)
        .field("Locks2", &check::Locks2)
        .field("temp", &check::temp)
        .handler("checkk1", &check::checkk1)
        .handler("checkk2", &check::checkk2);
}

void check::checkk1() {
    temp = refreshLocks(Locks1, keys::TruckLevelNum);
}

void check::checkk2() {
    temp = refreshLocks(Locks2, keys::TruckLevelNumforklift);
}
