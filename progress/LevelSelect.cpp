#include "progress/LevelSelect.h"

HY_REGISTER(LevelSelect) {
    registerLocks(t);
    registerMenus(t);
    registerRecords(t);
    registerHandlers(t, true);
}
