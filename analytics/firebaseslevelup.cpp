/*
 * Sends one level-up event from onStart, with the number 3 under both parameters.
 */
#include "analytics/firebaseslevelup.h"

#include "platform/sdk/AnalyticsService.h"

HY_REGISTER(firebaseslevelup) {}

void firebaseslevelup::onStart() {
    hy::analytics().logEvent(hy::analytics_names::EventLevelUp,
                             {{hy::analytics_names::ParameterLevel, 3}, {"Level3_Forklift", 3}});
}
