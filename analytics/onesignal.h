#pragma once
// Starts the push-notification service with the application key (a setting of the build).

#include "platform/core/Registry.h"

#include <string>

class onesignal : public hy::Behaviour {
    HY_TYPE(onesignal)
  public:
    std::string key = "setting:push.appKey";
    void onStart() override;
};
