/*
 * While a Cargo collider is in the zone, moves the guidance from the first target to the next and
 * swaps the carried pallet object for the one on the blades.
 */
#include "progress/paletkontrol.h"

#include "progress/Keys.h"

namespace {
// Skips null, so a scene may leave a reference unwired.
void show(hy::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}
} // namespace

// Called repeatedly during the stay; repeating the show calls leaves the objects in the same
// state.
void paletkontrol::onVolumeStay(hy::Collider& other) {
    if (!other.object().compareTag(tags::Cargo)) return;
    show(ilkhedef, false);
    show(sonrakihedef, true);
    show(okisaret, false);
    show(bicakpalet, true);
    show(tasinanpalet, false);
    if (ses) ses->play();
    show(kamera, false);
}

HY_REGISTER(paletkontrol) {
    t.field("ilkhedef", &paletkontrol::ilkhedef)
        .field("sonrakihedef", &paletkontrol::sonrakihedef)
        .field("okisaret", &paletkontrol::okisaret)
        .field("bicakpalet", &paletkontrol::bicakpalet)
        .field("tasinanpalet", &paletkontrol::tasinanpalet)
        .field("ses", &paletkontrol::ses)
        .field("kamera", &paletkontrol::kamera);
}
