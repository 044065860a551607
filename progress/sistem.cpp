/*
 * Calls kapat on the bound object at start, if one is bound.
 */
#include "progress/sistem.h"

HY_REGISTER(sistem) {
    t.field("get", &sistem::get);
}

void sistem::onStart() {
    if (get) get->kapat();
}
