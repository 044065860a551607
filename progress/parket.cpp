/*
 * A cargo entry shows the panel if the level is not lost and markWon accepts the win; without a
 * bound panel markWon is not called at all.
 */
#include "progress/parket.h"

#include "progress/Keys.h"
#include "progress/LevelOutcome.h"

void parket::onVolumeEnter(hy::Collider& other) {
    if (!other.object().compareTag(tags::Cargo) || outcome::lost()) return;
    if (finsih && outcome::markWon()) finsih->setActive(true);
}

HY_REGISTER(parket) {
    t.field("finsih", &parket::finsih)
        .field("kontrol", &parket::kontrol)
        .field("vnckontrol", &parket::vnckontrol);
}
