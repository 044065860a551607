/*
 * Counts starts in the store and removes the key at 2, so the count runs 1, 2, 1, 2 and the offer
 * shows on each 2.
 */
#include "progress/odulhesap.h"

#include "progress/Keys.h"

void odulhesap::onStart() {
    keys::sayi.add(1);
    if (keys::sayi.get() == 2) {
        keys::sayi.remove();
        if (reward) reward->setActive(true);
    }
}

HY_REGISTER(odulhesap) {
    t.field("sayi", &odulhesap::sayi).field("reward", &odulhesap::reward);
}
