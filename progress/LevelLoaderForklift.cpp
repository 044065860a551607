#include "progress/LevelLoaderForklift.h"

HY_REGISTER(LevelLoaderForklift) {
    registerLevels(t);
}
