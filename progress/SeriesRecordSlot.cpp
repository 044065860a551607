/*
 * Redirects the shared truck index to this series' record slot, once, when the object is created;
 * an empty key leaves the index untouched.
 */
#include "progress/SeriesRecordSlot.h"

#include "platform/core/Log.h"
#include "progress/Keys.h"

HY_REGISTER(SeriesRecordSlot) {
    t.field("levelKey", &SeriesRecordSlot::levelKey).field("recordBase", &SeriesRecordSlot::recordBase);
}

void SeriesRecordSlot::onCreate() {
    if (levelKey.empty()) {
        hy::log::error("SeriesRecordSlot on " + object().name() + ": levelKey must be set");
        return;
    }
    // With recordBase 20, series level 3 uses slot 23.
    keys::TruckLevelID.set(recordBase + keys::IntKey{levelKey.c_str()}.get());
}
