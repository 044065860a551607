#pragma once
// The consent service this build ships: the status and whether a form is available are
// settings (or set by a test); the form is an on-screen dialog, and what status a
// dismissal leaves is a setting too. With the status "askonce" (the shipped game) consent
// is required until the player has chosen on the form; the choice is kept in the data
// folder (consent.jsonl, the last line counts) and the status is then obtained. The ad
// service asks here whether it may request ads yet and whether they may be personalised.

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

    // Control. A status set here is fixed: the kept choice no longer decides it.
    void setStatus(ConsentStatus s) {
        status_ = s;
        askOnce_ = false;
    }
    void setFormAvailable(bool on) { formAvailable_ = on; }
    // The next update fails with this text; none: it succeeds.
    void setUpdateError(std::optional<std::string> e) { updateError_ = std::move(e); }
    // The status a dismissal leaves behind; none: unchanged.
    void setStatusAfterDismiss(std::optional<ConsentStatus> s) { afterDismiss_ = s; }
    // The form on screen is dismissed; false when none is shown.
    bool dismiss();

    // The player's choice on the form (true: ads may be chosen for them); false when no
    // form is on screen.
    bool choose(bool personalised);

    // Reads.
    // The choice kept in the data folder, if the player has made one.
    std::optional<bool> keptChoice() const;
    // Consent is still to be asked: no ad may be requested yet.
    bool asking() const;
    // Ads may be chosen for the player: consent was given, or none is needed.
    bool personalisedAds() const;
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
    ConsentStatus status() const override;
    void showPrivacyOptionsForm(std::function<void(std::optional<FormError>)> dismissed) override;

    // Internal: a form asks to be shown.
    void showForm(std::function<void(std::optional<FormError>)> dismissed, const char* title);

  private:
    ConsentStatus status_ = ConsentStatus::NotRequired;
    bool askOnce_ = false;
    mutable std::optional<std::optional<bool>> kept_; // read from the data folder once
    bool formAvailable_ = false;
    std::optional<std::string> updateError_;
    std::optional<ConsentStatus> afterDismiss_;
    std::function<void(std::optional<FormError>)> onScreen_;
    std::optional<ConsentRequestParameters> lastParams_;
    int updates_ = 0, loads_ = 0, shown_ = 0;
};

LocalConsentService& localConsent();

} // namespace hy
