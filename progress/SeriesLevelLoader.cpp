#include "progress/SeriesLevelLoader.h"

#include "platform/core/Log.h"
#include "progress/LevelGroups.h"

HY_REGISTER(SeriesLevelLoader) {
    t.field("Levels", &SeriesLevelLoader::Levels).field("levelKey", &SeriesLevelLoader::levelKey);
}

void SeriesLevelLoader::onStart() {
    if (levelKey.empty()) {
        for (hy::SceneObject* level : Levels)
            if (level) level->setActive(false);
        hy::log::error(std::string(typeName()) + " on " + object().name() + ": levelKey must be set");
        return;
    }
    showLevelGroup(Levels, keys::IntKey{levelKey.c_str()}, std::string(typeName()).c_str());
}
