#pragma once
// The push-messaging service (tokens and incoming messages) and the push-notification
// service. Events arrive on the main thread.

#include "platform/sdk/ServiceQueue.h"

#include <string>

namespace hy {

struct TokenReceivedEvent {
    std::string token;
};
struct PushMessage {
    std::string from; // the sender's address
};
struct MessageReceivedEvent {
    PushMessage message;
};

class PushMessaging {
  public:
    virtual ~PushMessaging() = default;
    // Handlers take the sender (this service) and the event.
    Event<const PushMessaging&, const TokenReceivedEvent&> tokenReceived;
    Event<const PushMessaging&, const MessageReceivedEvent&> messageReceived;
};

class PushNotifications {
  public:
    virtual ~PushNotifications() = default;
    virtual void initialize(const std::string& appKey) = 0;
};

PushMessaging& pushMessaging();
PushNotifications& pushNotifications();
void setPushServices(PushMessaging* messaging, PushNotifications* notifications);

} // namespace hy
