/*
 * Applies saved progress to the level select lists and moves it on when a level is won or skipped.
 * Lists are matched by position, and null or absent entries are passed over. The skips save the
 * new index and count before they reload the scene.
 */
#include "progress/SelectScreens.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

#include <cmath>

int refreshLocks(const std::vector<hy::SceneObject*>& locks, const keys::IntKey& count) {
    const int n = count.get();
    // A count above the list's size stops at its end; zero or less hides nothing.
    for (int i = 0; i < n && i < int(locks.size()); ++i)
        if (locks[size_t(i)]) locks[size_t(i)]->setActive(false);
    return n;
}

void openNextLevel(const keys::IntKey& count, int won) {
    // With 3 open levels, winning 2 raises the count to 4, winning 0 asks for 2 and changes
    // nothing, and winning 3 is refused.
    if (won >= 0 && won < count.get()) count.atLeast(won + 2);
}

int skipLevel(const keys::IntKey& index, const keys::IntKey& count) {
    const int skipped = index.get();
    index.set(skipped + 1);
    // The level left behind is passed, not the new index, as if it had been won.
    openNextLevel(count, skipped);
    return skipped;
}

void skipTruckLevel() {
    skipLevel(keys::TruckLevelID, keys::TruckLevelNum);
    hy::loadScene(hy::runtime().activeSceneName());
    hy::log::debug("levelsuan" + std::to_string(keys::TruckLevelNum.get()));
}

void skipForkliftLevel() {
    skipLevel(keys::TruckLevelIDforklift, keys::TruckLevelNumforklift);
    hy::loadScene(hy::runtime().activeSceneName());
}

std::string bestTimeText(float minutes, float seconds) {
    std::string m = hy::num(minutes);
    if (minutes < 10) m = "0" + m;
    std::string s = hy::num(std::floor(seconds));
    // Testing the unrounded value agrees with the rounded text: 9.9 gives "09", 10.2 gives "10".
    if (seconds < 10) s = "0" + s;
    return m + ":" + s;
}

namespace {
void setStar(const std::vector<hy::SceneObject*>& stars, size_t i, bool shown) {
    if (i < stars.size() && stars[i]) stars[i]->setActive(shown);
}
} // namespace

void showRecords(const std::vector<hy::Text*>& bestTime, const std::vector<hy::SceneObject*>& star1,
                 const std::vector<hy::SceneObject*>& star2, const std::vector<hy::SceneObject*>& star3) {
    showRecords(bestTime, star1, star2, star3, RecordKeys{});
}

void showRecords(const std::vector<hy::Text*>& bestTime, const std::vector<hy::SceneObject*>& star1,
                 const std::vector<hy::SceneObject*>& star2, const std::vector<hy::SceneObject*>& star3,
                 const RecordKeys& k) {
    for (size_t i = 0; i < bestTime.size(); ++i) {
        // With first at 10, label 2 shows record 12.
        const int level = k.first + int(i);
        const std::string text = bestTimeText(k.minutes.get(level), k.seconds.get(level));
        if (bestTime[i]) bestTime[i]->text = text;
        const int stars = k.star.get(level);
        // Any other stored value leaves the stars as the scene set them.
        if (stars < 0 || stars > 3) continue;
        // Stars add up: 2 shows star1 and star2 and hides star3; 0 hides all three.
        setStar(star1, i, stars >= 1);
        setStar(star2, i, stars >= 2);
        setStar(star3, i, stars >= 3);
    }
}
