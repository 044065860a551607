#pragma once
// The analytics, push and attribution services this build ships. What they receive is
// kept for tests and replays and appended as JSON lines to files in the data folder:
// analytics.jsonl, attribution.jsonl (owner-only, it holds the push token), push.jsonl.

#include "platform/sdk/AnalyticsService.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/PushMessaging.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hy {

std::optional<DependencyStatus>
dependencyStatusFromName(std::string_view n); // "available", "unavailable", or a status name

// Appends `j` as one line to `file` in the data folder (`ownerOnly`: created 0600). Short
// and interrupted writes are carried on; a line that cannot be written whole is taken off
// again and logged, and false returned. A torn last line that an earlier run left behind is
// cut off first, so every line in the file is a whole record.
bool appendRecordLine(const char* file, const nlohmann::json& j, bool ownerOnly = false);
// The last record of `type` in `file` of the data folder; null when there is none.
nlohmann::json lastRecord(const char* file, const std::string& type);

class LocalAnalytics : public AnalyticsPlatform, public AnalyticsService {
  public:
    struct LoggedEvent {
        std::string name;
        std::vector<AnalyticsParameter> params;
    };
    void reset();
    // The result of the next dependency checks.
    void setDependencyResult(DependencyStatus s) { dependency_ = s; }

    // Whether the game has switched collection on and the player's switch allows it.
    bool collectionEnabled() const { return collection_ && playerAllows(); }
    std::optional<double> sessionTimeout() const { return sessionTimeout_; }
    const std::vector<LoggedEvent>& events() const { return events_; }
    int checks() const { return checks_; }

    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void setCollectionEnabled(bool on) override;
    void setSessionTimeout(double seconds) override;
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) override;
    void setPlayerAllows(bool on) override;
    bool playerAllows() const override;

  private:
    void record(const LoggedEvent& e);
    mutable std::optional<bool> allows_; // read from the data folder once
    DependencyStatus dependency_ = DependencyStatus::Available;
    bool collection_ = false;
    std::optional<double> sessionTimeout_;
    std::vector<LoggedEvent> events_;
    int checks_ = 0;
};

class LocalPush : public PushMessaging, public PushNotifications {
  public:
    void reset();
    // The service delivers a token / a message (at the next frame).
    void deliverToken(const std::string& token);
    void deliverMessage(const std::string& from);
    std::optional<std::string> initKey() const { return initKey_; }

    void initialize(const std::string& appKey) override;

  private:
    std::optional<std::string> initKey_;
};

class LocalAttribution : public Attribution {
  public:
    void reset();
    const std::vector<AdRevenueRecord>& revenue() const { return revenue_; }
    std::optional<std::string> pushToken() const { return pushToken_; }

    void trackAdRevenue(const AdRevenueRecord& record) override;
    void setPushToken(const std::string& token) override;

  private:
    std::vector<AdRevenueRecord> revenue_;
    std::optional<std::string> pushToken_;
};

LocalAnalytics& localAnalytics();
LocalPush& localPush();
LocalAttribution& localAttribution();

} // namespace hy
