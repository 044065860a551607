/*
 * Clears the store in onStart; "delete" is a C++ keyword, hence the separate registered name.
 */
#include "progress/delete.h"

#include "platform/prefs/Prefs.h"

HY_REGISTER_AS(delete_, "delete") {}

void delete_::onStart() {
    hy::prefs().clear();
}
