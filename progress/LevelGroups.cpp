/*
 * Leaves at most one level group active, the one whose position equals the stored index. The key
 * is only read here, so an index past the end stays stored after the return to the menu.
 */
#include "progress/LevelGroups.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

void showLevelGroup(const std::vector<hy::SceneObject*>& levels, const keys::IntKey& key,
                    const char* loader) {
    // Hidden before the index is checked, so every early return below leaves no group showing.
    for (hy::SceneObject* level : levels)
        if (level) level->setActive(false);
    const int index = key.get();
    const int count = int(levels.size());
    // With 10 groups, index 10 ends the series; an empty list goes on to the error below.
    if (index >= count && count > 0) {
        hy::log::debug(hy::format("{0}: level index {1} (\"{2}\") is past the last of the {3} levels: "
                                  "back to the menu",
                                  loader, index, key.name, count));
        hy::loadScene(scenes::giris);
        return;
    }
    if (index < 0 || index >= count) {
        hy::log::error(hy::format("{0}: level index {1} (\"{2}\") is outside the {3} level groups", loader,
                                  index, key.name, count));
        return;
    }
    if (!levels[size_t(index)]) {
        hy::log::error(hy::format("{0}: level group {1} is not set", loader, index));
        return;
    }
    levels[size_t(index)]->setActive(true);
}
