#include "ads/PrivacyOptions.h"

#include "platform/core/Log.h"
#include "platform/sdk/ConsentService.h"

HY_REGISTER(PrivacyOptions) {
    t.handler("open", &PrivacyOptions::open);
}

void PrivacyOptions::open() {
    // The callback touches no scene object, so it may outlive this script.
    hy::consentService().showPrivacyOptionsForm([](std::optional<hy::FormError> e) {
        if (e) hy::log::error(e->text());
    });
}
