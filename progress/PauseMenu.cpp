#include "progress/PauseMenu.h"

#include "platform/render/Render.h"
#include "progress/Success.h"

void PauseMenu::onFrame() {
    // Frame calls run at time scale 0 too, so the key can also resume.
    if (pauseKey != hy::Key::None && hy::input().pressed(pauseKey)) Toggle();
    // The quality buttons belong to the completion screen; the mark follows whatever they set.
    if (settings && settings->activeInHierarchy()) showMarks();
}

void PauseMenu::showMarks() {
    for (size_t i = 0; i < qualityMarks.size(); ++i)
        if (qualityMarks[i]) qualityMarks[i]->setActive(int(i) == hy::qualityLevel());
}

void PauseMenu::Pause() {
    // Without a panel paused() could never become true, so pausing is refused; when already
    // paused, dur is not called twice.
    if (!panel || paused()) return;
    panel->setActive(true);
    // The panel opens with its settings page closed, even if it was left open last time.
    if (settings) settings->setActive(false);
    if (screen) screen->dur();
}

void PauseMenu::Resume() {
    if (panel) panel->setActive(false);
    if (screen) screen->devam();
}

void PauseMenu::Toggle() {
    if (paused())
        Resume();
    else
        Pause();
}

void PauseMenu::Retry() {
    Resume();
    if (screen) screen->Retry();
}

void PauseMenu::Exit() {
    Resume();
    if (screen) screen->Exit();
}

void PauseMenu::Settings() {
    if (settings) settings->setActive(true);
    showMarks();
}

void PauseMenu::CloseSettings() {
    if (settings) settings->setActive(false);
}

HY_REGISTER(PauseMenu) {
    t.field("panel", &PauseMenu::panel)
        .field("settings", &PauseMenu::settings)
        .field("screen", &PauseMenu::screen)
        .field("pauseKey", &PauseMenu::pauseKey)
        .field("qualityMarks", &PauseMenu::qualityMarks)
        .handler("Pause", &PauseMenu::Pause)
        .handler("Resume", &PauseMenu::Resume)
        .handler("Toggle", &PauseMenu::Toggle)
        .handler("Retry", &PauseMenu::Retry)
        .handler("Exit", &PauseMenu::Exit)
        .handler("Settings", &PauseMenu::Settings)
        .handler("CloseSettings", &PauseMenu::CloseSettings);
}
