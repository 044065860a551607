#include "progress/LevelSelectvinc.h"

HY_REGISTER(LevelSelectvinc) {
    registerLocks(t);
    registerMenus(t);
    registerRecords(t);
    registerHandlers(t, false);
}
