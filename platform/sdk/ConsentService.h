#pragma once
// The user-consent service: refreshes the consent information, tells whether a consent
// form is available, loads and shows it. Callbacks arrive on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace hy {

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
};

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
const char* consentStatusName(ConsentStatus s);

struct FormError {
    int code = 0;
    std::string message;
    std::string text() const;
};

class ConsentForm {
  public:
    virtual ~ConsentForm() = default;
    // `dismissed` receives an error, or none once the user has dismissed the form.
    virtual void show(std::function<void(std::optional<FormError>)> dismissed) = 0;
};

class ConsentService {
  public:
    virtual ~ConsentService() = default;
    virtual void update(const ConsentRequestParameters& params,
                        std::function<void(std::optional<FormError>)> done) = 0;
    virtual bool isFormAvailable() const = 0;
    virtual void
    loadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) = 0;
    virtual ConsentStatus status() const = 0;
    // The privacy options form: the same choice again, whenever the player asks for it
    // (the settings' "Privacy" entry). `dismissed` as for a consent form.
    virtual void showPrivacyOptionsForm(std::function<void(std::optional<FormError>)> dismissed) = 0;
};

ConsentService& consentService();
void setConsentService(ConsentService* s);

} // namespace hy
