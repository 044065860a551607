#include "progress/LevelLoader.h"

HY_REGISTER(LevelLoader) {
    registerLevels(t);
}
