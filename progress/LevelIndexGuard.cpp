/*
 * Writes first over a stored truck index outside the range; both ends count as inside.
 */
#include "progress/LevelIndexGuard.h"

#include "progress/Keys.h"

void LevelIndexGuard::onCreate() {
    const int id = keys::TruckLevelID.get();
    if (id < first || id > last) keys::TruckLevelID.set(first);
}

HY_REGISTER(LevelIndexGuard) {
    t.field("first", &LevelIndexGuard::first).field("last", &LevelIndexGuard::last);
}
