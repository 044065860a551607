#include "ads/GoogleUmpController.h"

#include "platform/core/Log.h"
#include "platform/sdk/AdService.h"

#include <nlohmann/json.hpp>

HY_REGISTER(GoogleUmpController) {
    t.property<hy::Json>("_consentForm", [](const GoogleUmpController& c) {
        return c.holdsForm() ? hy::Json("loaded") : hy::Json(nullptr);
    });
}

void GoogleUmpController::onCreate() {
    // Set in onCreate so that both options are in place before onStart sends the first consent
    // request.
    hy::adService().setEventsOnMainThread(true);
    hy::adService().setPauseWhileFullScreen(true);
}

void GoogleUmpController::onStart() {
    hy::ConsentRequestParameters params;
    params.tagForUnderAgeOfConsent = false;
    hy::consentService().update(params,
                                guard([this](std::optional<hy::FormError> e) { OnConsentInfoUpdated(e); }));
}

void GoogleUmpController::OnConsentInfoUpdated(std::optional<hy::FormError> error) {
    if (error) {
        hy::log::error(error->text());
        return;
    }
    // Without an available form the flow ends here and no form is held.
    if (hy::consentService().isFormAvailable()) LoadForm();
}

void GoogleUmpController::LoadForm() {
    hy::consentService().loadForm(
        guard([this](std::shared_ptr<hy::ConsentForm> form, std::optional<hy::FormError> e) {
            OnLoadConsentForm(std::move(form), e);
        }));
}

void GoogleUmpController::OnLoadConsentForm(std::shared_ptr<hy::ConsentForm> form,
                                            std::optional<hy::FormError> error) {
    if (error) {
        hy::log::error(error->text());
        return;
    }
    // The form is kept even when consent is not required, so holdsForm means loaded, not shown.
    _consentForm = std::move(form);
    if (_consentForm && hy::consentService().status() == hy::ConsentStatus::Required)
        _consentForm->show(guard([this](std::optional<hy::FormError> e) { OnShowForm(e); }));
}

void GoogleUmpController::OnShowForm(std::optional<hy::FormError> error) {
    if (error) {
        hy::log::error(error->text());
        return;
    }
    // The new form passes through OnLoadConsentForm again, so it appears at once if consent is
    // still required and is otherwise just held.
    LoadForm();
}
