/*
 * Stores the chosen colour index under the current vehicle, then paints the player's material if a
 * player with a colour loader is present.
 */
#include "presentation/ColorPicker.h"

#include "platform/core/Scene.h"
#include "platform/kits/ParkingKitColorLoader.h"
#include "progress/Keys.h"

HY_REGISTER(ColorPicker) {
    t.field("Colors", &ColorPicker::Colors).handler("SetColor", &ColorPicker::SetColor);
}

void ColorPicker::SetColor(int id) {
    const int vehicle = keys::TruckID.get();
    // Saved before the player lookup, so the choice is kept even in a scene without a player.
    keys::TruckColor.set(vehicle, id);
    hy::SceneObject* player = hy::findWithTag(tags::Player);
    if (!player) return;
    auto* loader = player->getInChildren<hy::ParkingKitColorLoader>();
    if (!loader || !loader->material || id < 0 || id >= int(Colors.size())) return;
    loader->material->color = Colors[size_t(id)];
}
