#include "platform/sdk/LocalConsent.h"

#include "platform/prefs/Prefs.h"
#include "platform/sdk/LocalRecords.h"
#include "platform/sdk/LocalScreens.h"
#include "platform/sdk/ServiceQueue.h"
#include "platform/sdk/Settings.h"

namespace hy {

namespace {
ConsentService* g_service = nullptr;
constexpr const char* kPanel = "ConsentForm";
constexpr const char* kChoiceFile = "consent.jsonl";

class LocalForm : public ConsentForm {
  public:
    void show(std::function<void(std::optional<FormError>)> dismissed) override {
        localConsent().showForm(std::move(dismissed), "Ads and your data");
    }
};

const bool installed = [] {
    registerServiceReset([] { localConsent().reset(); });
    return true;
}();
} // namespace

const char* consentStatusName(ConsentStatus s) {
    switch (s) {
    case ConsentStatus::Unknown:
        return "Unknown";
    case ConsentStatus::NotRequired:
        return "NotRequired";
    case ConsentStatus::Required:
        return "Required";
    case ConsentStatus::Obtained:
        return "Obtained";
    }
    return "";
}

// Matches whole lower-case names, so the capitalised text from consentStatusName does not parse
// back: "Required" gives nullopt.
std::optional<ConsentStatus> consentStatusFromName(std::string_view n) {
    if (n == "unknown") return ConsentStatus::Unknown;
    if (n == "notrequired") return ConsentStatus::NotRequired;
    if (n == "required") return ConsentStatus::Required;
    if (n == "obtained") return ConsentStatus::Obtained;
    return std::nullopt;
}

std::string FormError::text() const {
    return "Consent error " + std::to_string(code) + ": " + message;
}

ConsentService& consentService() {
    return g_service ? *g_service : localConsent();
}
void setConsentService(ConsentService* s) {
    g_service = s;
}

LocalConsentService& localConsent() {
    static LocalConsentService s;
    return s;
}

void LocalConsentService::reset() {
    const Settings& st = settings();
    std::string status = st.text("localServices.consent.status", "notrequired");
    askOnce_ = status == "askonce";
    status_ = consentStatusFromName(status).value_or(askOnce_ ? ConsentStatus::Required
                                                              : ConsentStatus::NotRequired);
    kept_.reset();
    formAvailable_ = st.flag("localServices.consent.formAvailable", false);
    afterDismiss_ = consentStatusFromName(st.text("localServices.consent.statusAfterDismiss", "unchanged"));
    updateError_.reset();
    onScreen_ = nullptr;
    lastParams_.reset();
    updates_ = loads_ = shown_ = 0;
}

void LocalConsentService::update(const ConsentRequestParameters& params,
                                 std::function<void(std::optional<FormError>)> done) {
    ++updates_;
    lastParams_ = params;
    std::optional<FormError> err;
    if (updateError_) err = FormError{1, *updateError_};
    // The set error serves one update: it is copied into err first, then cleared so the next
    // update succeeds.
    updateError_.reset();
    serviceQueue().post([done, err] {
        if (done) done(err);
    });
}

void LocalConsentService::loadForm(
    std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) {
    ++loads_;
    // Availability is read at the call, so changing it before the queue runs does not alter this
    // answer.
    bool ok = formAvailable_;
    serviceQueue().post([done, ok] {
        if (!done) return;
        if (ok)
            done(std::make_shared<LocalForm>(), std::nullopt);
        else
            done(nullptr, FormError{2, "No consent form is available."});
    });
}

std::optional<bool> LocalConsentService::keptChoice() const {
    if (!kept_) {
        auto j = lastRecord(kChoiceFile, "choice");
        kept_ = std::optional<bool>();
        if (j.is_object() && j.contains("personalised") && j["personalised"].is_boolean())
            *kept_ = j["personalised"].get<bool>();
    }
    return *kept_;
}

ConsentStatus LocalConsentService::status() const {
    if (!askOnce_) return status_;
    return keptChoice() ? ConsentStatus::Obtained : ConsentStatus::Required;
}

bool LocalConsentService::asking() const {
    return askOnce_ && !keptChoice();
}

bool LocalConsentService::personalisedAds() const {
    if (auto c = keptChoice()) return *c;
    ConsentStatus s = status();
    return s == ConsentStatus::NotRequired || s == ConsentStatus::Obtained;
}

bool LocalConsentService::choose(bool personalised) {
    if (!onScreen_) return false;
    // Kept before the form goes, so the requests it releases carry it; a record that cannot
    // be written (logged) still holds for this run.
    appendRecordLine(kChoiceFile, {{"type", "choice"}, {"personalised", personalised}});
    kept_ = std::optional<bool>(personalised);
    return dismiss();
}

void LocalConsentService::showPrivacyOptionsForm(std::function<void(std::optional<FormError>)> dismissed) {
    showForm(std::move(dismissed), "Privacy options");
}

void LocalConsentService::showForm(std::function<void(std::optional<FormError>)> dismissed,
                                   const char* title) {
    // One form on screen at a time: asked again (the menu entered again while the player has
    // not answered), it stays, and the latest caller hears of its dismissal.
    if (onScreen_) {
        if (dismissed) onScreen_ = std::move(dismissed);
        return;
    }
    ++shown_;
    onScreen_ = dismissed ? std::move(dismissed) : [](std::optional<FormError>) {};
    localscreen::show(kPanel, localscreen::Area::Dialog, title,
                      {{"Consent", [this] { choose(true); }}, {"Do not consent", [this] { choose(false); }}});
    localscreen::setDetail(kPanel,
                           "May ads be chosen using data about you? Settings > Privacy changes it later.");
}

bool LocalConsentService::dismiss() {
    if (!onScreen_) return false;
    auto cb = std::move(onScreen_);
    // A moved-from std::function may still hold something, so it is emptied explicitly.
    onScreen_ = nullptr;
    localscreen::hide(kPanel);
    // Set before the callback is posted, so a callback that asks for the status sees the new one.
    if (afterDismiss_) status_ = *afterDismiss_;
    serviceQueue().post([cb] { cb(std::nullopt); });
    return true;
}

} // namespace hy
