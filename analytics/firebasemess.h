#pragma once
// Push messaging: hands the device's push token to attribution (subscribed 5 seconds of
// game time after start) and logs incoming messages once `start` has subscribed them.

#include "platform/core/Registry.h"
#include "platform/sdk/PushMessaging.h"

#include <memory>

class firebasemess : public hy::Behaviour {
    HY_TYPE(firebasemess)
  public:
    void onStart() override;
    void start();
    void OnTokenReceived(const hy::PushMessaging& sender, const hy::TokenReceivedEvent& token);
    void OnMessageReceived(const hy::PushMessaging& sender, const hy::MessageReceivedEvent& e);

  private:
    hy::Routine timex();
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
