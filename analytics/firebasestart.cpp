/*
 * Sends one level-start event from onStart, with the number 2 under both parameters.
 */
#include "analytics/firebasestart.h"

#include "platform/sdk/AnalyticsService.h"

HY_REGISTER(firebasestart) {}

void firebasestart::onStart() {
    hy::analytics().logEvent(hy::analytics_names::EventLevelStart,
                             {{hy::analytics_names::ParameterLevelName, 2}, {"Level2_Forklift", 2}});
}
