#include "progress/LevelLoaderDozer.h"

HY_REGISTER(LevelLoaderDozer) {
    registerLevels(t);
}
