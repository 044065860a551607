/*
 * Copies the stored coin total into the bound label, doing nothing when no label is bound.
 */
#include "progress/parax.h"

#include "progress/Keys.h"

void parax::onStart() {
    refresh();
}

void parax::refresh() {
    if (para) para->text = std::to_string(keys::Coins.get());
}

HY_REGISTER(parax) {
    t.field("para", &parax::para).handler("refresh", &parax::refresh);
}
