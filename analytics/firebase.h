/*
 * The result of the check arrives through a callback, which stores the status before deciding
 * whether collection may start.
 */
#pragma once
// Analytics start-up: check the platform's dependencies, then switch collection on.

#include "platform/core/Registry.h"
#include "platform/sdk/AnalyticsService.h"

#include <memory>

HY_ENUM(hy::DependencyStatus, {"Available", hy::DependencyStatus::Available},
        {"UnavailableDisabled", hy::DependencyStatus::UnavailableDisabled},
        {"UnavailableInvalid", hy::DependencyStatus::UnavailableInvalid},
        {"UnavailableMissing", hy::DependencyStatus::UnavailableMissing},
        {"UnavailablePermission", hy::DependencyStatus::UnavailablePermission},
        {"UnavailableUpdating", hy::DependencyStatus::UnavailableUpdating},
        {"UnavailableUpdaterequired", hy::DependencyStatus::UnavailableUpdaterequired},
        {"UnavailableOther", hy::DependencyStatus::UnavailableOther})

class firebase : public hy::Behaviour {
    HY_TYPE(firebase)
  public:
    void onStart() override;

  private:
    void InitializeFirebase();
    // Stays at UnavailableOther until the check reports, so a pending check does not read as
    // Available.
    hy::DependencyStatus dependencyStatus = hy::DependencyStatus::UnavailableOther;
    // Lifetime token: the callback holds a weak_ptr to it that expires with this object. The int's
    // value is not used.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
