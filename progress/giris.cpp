/*
 * Quits the game or opens a store page. Both store buttons share openStorePage, which resolves the
 * identifier first and opens a link only if one is found.
 */
#include "progress/giris.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace {
constexpr const char* kStoreLink = "market://details?id=";

void openStorePage(const std::string& field, const char* which) {
    // The field may hold a "setting:" reference instead of the identifier itself, so the emptiness
    // check has to come after resolving.
    const std::string appId = hy::settings().resolve(field);
    // A link without an identifier opens no page; say so instead.
    if (appId.empty()) {
        hy::log::error(hy::format("giris: no store identifier is set for {0}", which));
        return;
    }
    hy::openUrl(kStoreLink + appId);
}
} // namespace

HY_REGISTER(giris) {
    t.field("rateAppId", &giris::rateAppId)
        .field("moreAppId", &giris::moreAppId)
        .handler("cik", &giris::cik)
        .handler("rate", &giris::rate)
        .handler("more", &giris::more);
}

void giris::cik() {
    hy::quit();
}

void giris::rate() {
    openStorePage(rateAppId, "rate");
}

void giris::more() {
    openStorePage(moreAppId, "more");
}
