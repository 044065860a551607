#pragma once
// The consent flow: refresh the consent information, load the form when one is
// available, show it while consent is required, and load a fresh one after each dismissal.

#include "platform/core/Registry.h"
#include "platform/sdk/ConsentService.h"

#include <memory>
#include <optional>

class GoogleUmpController : public hy::Behaviour {
    HY_TYPE(GoogleUmpController)
  public:
    void onCreate() override;
    void onStart() override;
    bool holdsForm() const { return bool(_consentForm); }

  private:
    void OnConsentInfoUpdated(std::optional<hy::FormError> error);
    void LoadForm();
    void OnLoadConsentForm(std::shared_ptr<hy::ConsentForm> form, std::optional<hy::FormError> error);
    void OnShowForm(std::optional<hy::FormError> error);
    template <class F> auto guard(F f) {
        std::weak_ptr<int> life = life_;
        return [life, f](auto&&... args) {
            if (!life.expired()) f(std::forward<decltype(args)>(args)...);
        };
    }

    std::shared_ptr<hy::ConsentForm> _consentForm;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
