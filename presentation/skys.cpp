/*
 * Replaces the global render sky once, when the script starts.
 */
#include "presentation/skys.h"

HY_REGISTER(skys) {
    t.field("bulut", &skys::bulut);
}

void skys::onStart() {
    hy::renderSettings().sky = bulut;
}
