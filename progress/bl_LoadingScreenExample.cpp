/*
 * Polls Space each frame and requests the load once; loaded then blocks further presses, which
 * would otherwise ask for the same scene again.
 */
#include "progress/bl_LoadingScreenExample.h"

#include "platform/input/Input.h"
#include "platform/ui/LoadingScreen.h"

HY_REGISTER(bl_LoadingScreenExample) {
    t.field("SceneName", &bl_LoadingScreenExample::SceneName)
        .field("loaded", &bl_LoadingScreenExample::loaded);
}

void bl_LoadingScreenExample::onFrame() {
    if (loaded || !hy::input().pressed(hy::Key::Space)) return;
    hy::loadSceneWithLoadingScreen(SceneName);
    loaded = true;
}
