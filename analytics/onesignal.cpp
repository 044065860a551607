/*
 * Resolves key through the settings at start and initializes push notifications with the result.
 */
#include "analytics/onesignal.h"

#include "platform/sdk/PushMessaging.h"
#include "platform/sdk/Settings.h"

HY_REGISTER(onesignal) {
    t.field("key", &onesignal::key);
}

void onesignal::onStart() {
    hy::pushNotifications().initialize(hy::settings().resolve(key));
}
