#include "progress/LevelLoadervinc.h"

HY_REGISTER(LevelLoadervinc) {
    registerLevels(t);
}
