#include "progress/LevelSelectTraktor.h"

HY_REGISTER(LevelSelectTraktor) {
    registerLocks(t);
    registerMenus(t);
    registerRecords(t);
    registerHandlers(t, false);
}
