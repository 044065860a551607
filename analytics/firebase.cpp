/*
 * Asks the analytics platform to check its dependencies at start and keeps the status it reports;
 * only Available leads on to switching collection on, and other statuses are logged as errors.
 */
#include "analytics/firebase.h"

#include "platform/core/Log.h"

HY_REGISTER(firebase) {
    t.field("dependencyStatus", &firebase::dependencyStatus);
}

void firebase::onStart() {
    std::weak_ptr<int> life = life_;
    hy::analyticsPlatform().checkAndFixDependencies([this, life](hy::DependencyStatus status) {
        // The callback can fire after this object is gone; the expired token stops it before it
        // uses this.
        if (life.expired()) return;
        dependencyStatus = status;
        if (status == hy::DependencyStatus::Available)
            InitializeFirebase();
        else
            hy::log::error(std::string("Could not resolve all Firebase dependencies: ") +
                           hy::dependencyStatusName(status));
    });
}

void firebase::InitializeFirebase() {
    hy::log::debug("Enabling data collection.");
    hy::analytics().setCollectionEnabled(true);
    hy::analytics().setSessionTimeout(30 * 60.0);
}
