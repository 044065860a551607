#include "progress/LevelLoaderTraktor.h"

HY_REGISTER(LevelLoaderTraktor) {
    registerLevels(t);
}
