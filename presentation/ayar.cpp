/*
 * Holds one music volume and copies it to up to two audio sources each frame, and offers handlers
 * for quality and for clearing the store.
 */
#include "presentation/ayar.h"

#include "platform/prefs/Prefs.h"
#include "platform/render/Render.h"

HY_REGISTER(ayar) {
    t.field("sesdeger", &ayar::sesdeger)
        .field("muzik", &ayar::muzik)
        .field("muzik2", &ayar::muzik2)
        .field("musicvolume", &ayar::musicvolume)
        .handler("setvolume", &ayar::setvolume)
        .handler("yuksek", &ayar::yuksek)
        .handler("med", &ayar::med)
        .handler("low", &ayar::low)
        .handler("delete", &ayar::delete_);
}

void ayar::onFrame() {
    if (muzik) muzik->volume = musicvolume;
    if (muzik2) muzik2->volume = musicvolume;
}

void ayar::setvolume(float vol) {
    // Only the field changes here; the sources follow at the next onFrame.
    musicvolume = vol;
}

void ayar::yuksek() {
    hy::setQualityLevel(2);
}

void ayar::med() {
    hy::setQualityLevel(1);
}

void ayar::low() {
    hy::setQualityLevel(0);
}

void ayar::delete_() {
    // Clears the whole store, including the keys SettingsStore restores from, but leaves the
    // current volume and quality untouched.
    hy::prefs().clear();
}
