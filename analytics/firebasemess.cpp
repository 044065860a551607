/*
 * Subscribes to two push-messaging events by separate routes: tokens from a delayed routine begun
 * in onStart, messages when start is called. Both callbacks capture a weak_ptr to life_, so an
 * event that arrives after this object is destroyed is dropped.
 */
#include "analytics/firebasemess.h"

#include "platform/core/Log.h"
#include "platform/sdk/Attribution.h"

HY_REGISTER(firebasemess) {
    // Nothing in this class calls start; it is registered as a handler under that name.
    t.handler("start", &firebasemess::start);
}

void firebasemess::onStart() {
    startRoutine("timex", timex());
}

hy::Routine firebasemess::timex() {
    co_await hy::wait(5);
    std::weak_ptr<int> life = life_;
    hy::pushMessaging().tokenReceived.subscribe(
        [this, life](const hy::PushMessaging& s, const hy::TokenReceivedEvent& e) {
            if (!life.expired()) OnTokenReceived(s, e);
        });
}

void firebasemess::start() {
    std::weak_ptr<int> life = life_;
    hy::pushMessaging().messageReceived.subscribe(
        [this, life](const hy::PushMessaging& s, const hy::MessageReceivedEvent& e) {
            if (!life.expired()) OnMessageReceived(s, e);
        });
}

void firebasemess::OnTokenReceived(const hy::PushMessaging&, const hy::TokenReceivedEvent& e) {
    hy::attribution().setPushToken(e.token);
    // The token itself stays out of the log.
    hy::log::debug("Push token handed to attribution.");
}

void firebasemess::OnMessageReceived(const hy::PushMessaging&, const hy::MessageReceivedEvent& e) {
    hy::log::debug("Received a new message from: " + e.message.from);
}
