/*
 * Restores stored settings when the script starts, and on each change applies the value and then
 * stores it. Volume is handed to ayar, while quality and sky go straight to the renderer. The
 * marks are redrawn from the renderer's current state, not from the stored keys, so they are right
 * even when nothing was stored.
 */
#include "presentation/SettingsStore.h"

#include "platform/core/Math.h"
#include "platform/prefs/Prefs.h"
#include "progress/Keys.h"

HY_REGISTER(SettingsStore) {
    t.field("settings", &SettingsStore::settings)
        .field("volume", &SettingsStore::volume)
        .field("skies", &SettingsStore::skies)
        .field("qualityMarks", &SettingsStore::qualityMarks)
        .field("skyMarks", &SettingsStore::skyMarks)
        .handler("setvolume", &SettingsStore::setvolume)
        .handler("setQuality", &SettingsStore::setQuality)
        .handler("setSky", &SettingsStore::setSky);
}

namespace {
bool stored(const char* key) {
    return hy::prefs().has(key);
}
} // namespace

void SettingsStore::onStart() {
    if (stored(keys::MusicVolume.name)) {
        // A value from an older or edited store is brought back into the slider's range.
        const float v = hy::clamp(keys::MusicVolume.get(), 0.0f, 1.0f);
        if (settings) settings->setvolume(v);
        if (volume) volume->setValueSilently(v);
    }
    // A missing key is skipped rather than read, which leaves the scene's own value in force.
    if (stored(keys::QualityLevel.name)) hy::setQualityLevel(keys::QualityLevel.get());
    if (stored(keys::SkyChoice.name)) {
        const int id = keys::SkyChoice.get();
        // The list of skies may differ from when the index was saved, so range and null are
        // checked before use.
        if (id >= 0 && id < int(skies.size()) && skies[size_t(id)])
            hy::renderSettings().sky = skies[size_t(id)];
    }
    showMarks();
}

void SettingsStore::setvolume(float vol) {
    vol = hy::clamp(vol, 0.0f, 1.0f);
    if (settings) settings->setvolume(vol);
    keys::MusicVolume.set(vol);
}

void SettingsStore::setQuality(int level) {
    hy::setQualityLevel(level);
    // Stores the level read back from the renderer, not the argument, so the saved value is the
    // one in effect.
    keys::QualityLevel.set(hy::qualityLevel());
    showMarks();
}

void SettingsStore::setSky(int id) {
    if (id < 0 || id >= int(skies.size()) || !skies[size_t(id)]) return;
    hy::renderSettings().sky = skies[size_t(id)];
    keys::SkyChoice.set(id);
    showMarks();
}

void SettingsStore::showMarks() {
    for (size_t i = 0; i < qualityMarks.size(); ++i)
        if (qualityMarks[i]) qualityMarks[i]->setActive(int(i) == hy::qualityLevel());
    const hy::Material* sky = hy::renderSettings().sky;
    // Skies are matched by material pointer, so a sky set by another script is marked too if it is
    // in the list.
    for (size_t i = 0; i < skyMarks.size(); ++i)
        if (skyMarks[i]) skyMarks[i]->setActive(i < skies.size() && skies[i] && skies[i] == sky);
}
