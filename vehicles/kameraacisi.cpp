/*
 * Writes `deger` to both cameras on each frame, so a value from setvolume takes effect at the next
 * onFrame. Either camera may be null.
 */
#include "vehicles/kameraacisi.h"

void kameraacisi::onFrame() {
    if (kamera) kamera->thirdPersonDistance = deger;
    if (kamera1) kamera1->thirdPersonDistance = deger;
}

HY_REGISTER(kameraacisi) {
    t.field("kamera", &kameraacisi::kamera)
        .field("kamera1", &kameraacisi::kamera1)
        .field("deger", &kameraacisi::deger)
        .field("degers", &kameraacisi::degers)
        .handler("setvolume", &kameraacisi::setvolume)
        .handler("setyuksek", &kameraacisi::setyuksek);
}
