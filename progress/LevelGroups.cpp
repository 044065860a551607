#include "progress/LevelGroups.h"

#include "platform/core/Log.h"

void showLevelGroup(const std::vector<hy::SceneObject*>& levels, const keys::IntKey& key,
                    const char* loader) {
    for (hy::SceneObject* level : levels)
        if (level) level->setActive(false);
    const int index = key.get();
    if (index < 0 || index >= int(levels.size())) {
        hy::log::error(hy::format("{0}: level index {1} (\"{2}\") is outside the {3} level groups", loader,
                                  index, key.name, int(levels.size())));
        return;
    }
    if (!levels[size_t(index)]) {
        hy::log::error(hy::format("{0}: level group {1} is not set", loader, index));
        return;
    }
    levels[size_t(index)]->setActive(true);
}
