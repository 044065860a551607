/*
 * Registers the two references so that they can be set by name.
 */
#include "vehicles/damper.h"

HY_REGISTER(damper) {
    t.field("kontrol", &damper::kontrol).field("_mechanicalPart", &damper::_mechanicalPart);
}
