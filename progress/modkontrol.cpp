#include "progress/modkontrol.h"

#include "platform/prefs/Prefs.h"
#include "progress/Keys.h"
#include "progress/ServiceHooks.h"

void modkontrol::onStart() {
    guncelle();
}

void modkontrol::onFrame() {
    guncelle();
    if (para) para->text = std::to_string(keys::Coins.get());
}

void modkontrol::guncelle() {
    bool bought = keys::map2.get() == 1;
    if (buy) buy->setActive(!bought);
    if (map2) map2->setActive(bought);
    if (play) play->interactable = bought;
}

void modkontrol::buys() {
    if (keys::Coins.get() < kPrice) {
        if (shopac) shopac->setActive(true);
        return;
    }
    // The map is recorded before the price is taken, and both before the forced save:
    // a crash between the writes can then cost the player nothing.
    keys::map2.set(1);
    keys::Coins.add(-kPrice);
    hy::prefs().saveNow();
    if (ses) ses->play();
    ServiceHooks::progress();
}

HY_REGISTER(modkontrol) {
    t.field("map2", &modkontrol::map2)
        .field("buy", &modkontrol::buy)
        .field("play", &modkontrol::play)
        .field("para", &modkontrol::para)
        .field("ses", &modkontrol::ses)
        .field("shopac", &modkontrol::shopac)
        .handler("guncelle", &modkontrol::guncelle)
        .handler("buys", &modkontrol::buys);
}
