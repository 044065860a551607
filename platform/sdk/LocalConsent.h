#pragma once
// The consent service this build ships: the status and whether a form is available are
// settings (or set by a test); the form is an on-screen dialog, and what status a
// dismissal leaves is a setting too.

#include "platform/sdk/ConsentService.h"

#include <optional>
#include <string>
#include <string_view>

namespace hy {

std::optional<ConsentStatus> consentStatusFromName(std::string_view n); // "unknown", "notrequired", ...

class LocalConsentService : public ConsentService {
  public:
    // Built-in defaults, then the settings file's "localServices.consent".
    void reset();

    // Control.
    void setStatus(ConsentStatus s) { status_ = s; }
    void setFormAvailable(bool on) { formAvailable_ = on; }
    // The next update fails with this text; none: it succeeds.
    void setUpdateError(std::optional<std::string> e) { updateError_ = std::move(e); }
    // The status a dismissal leaves behind; none: unchanged.
    void setStatusAfterDismiss(std::optional<ConsentStatus> s) { afterDismiss_ = s; }
    // The form on screen is dismissed; false when none is shown.
    bool dismiss();

    // Reads.
    int updates() const { return updates_; }
    int loads() const { return loads_; }
    int shown() const { return shown_; }
    bool formOnScreen() const { return bool(onScreen_); }
    std::optional<ConsentRequestParameters> lastParameters() const { return lastParams_; }

    // ConsentService
    void update(const ConsentRequestParameters& params,
                std::function<void(std::optional<FormError>)> done) override;
    bool isFormAvailable() const override { return formAvailable_; }
    void loadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) override;
    ConsentStatus status() const override { return status_; }

    // Internal: a form asks to be shown.
    void showForm(std::function<void(std::optional<FormError>)> dismissed);

  private:
    ConsentStatus status_ = ConsentStatus::NotRequired;
    bool formAvailable_ = false;
    std::optional<std::string> updateError_;
    std::optional<ConsentStatus> afterDismiss_;
    std::function<void(std::optional<FormError>)> onScreen_;
    std::optional<ConsentRequestParameters> lastParams_;
    int updates_ = 0, loads_ = 0, shown_ = 0;
};

LocalConsentService& localConsent();

} // namespace hy
