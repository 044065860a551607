#include "analytics/AnalyticsSwitch.h"

#include "platform/sdk/AnalyticsService.h"

HY_REGISTER(AnalyticsSwitch) {
    t.field("button", &AnalyticsSwitch::button);
    t.handler("toggle", &AnalyticsSwitch::toggle);
}

void AnalyticsSwitch::onStart() {
    show();
}

void AnalyticsSwitch::toggle() {
    hy::analytics().setPlayerAllows(!hy::analytics().playerAllows());
    show();
}

void AnalyticsSwitch::show() {
    if (button) button->label = hy::analytics().playerAllows() ? "ANALYTICS ON" : "ANALYTICS OFF";
}
