#include "progress/LevelSelectForklift.h"

HY_REGISTER(LevelSelectForklift) {
    registerLocks(t);
    registerRecords(t);
    registerHandlers(t, true);
}
