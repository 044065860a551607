#include "platform/sdk/LocalRecords.h"

#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/sdk/ServiceQueue.h"
#include "platform/sdk/Settings.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace hy {

namespace {
AnalyticsPlatform* g_platform = nullptr;
AnalyticsService* g_analytics = nullptr;
PushMessaging* g_messaging = nullptr;
PushNotifications* g_notifications = nullptr;
Attribution* g_attribution = nullptr;

// Appends one JSON line to a file of the data folder; `ownerOnly` files are created 0600.
// A link planted in the data folder is never followed, and an owner-only file is made
// 0600 whatever mode it had before.
void appendLine(const char* file, const nlohmann::json& j, bool ownerOnly = false) {
    makeDataDir();
    std::string path = dataDir() + "/" + file;
    int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, ownerOnly ? 0600 : 0644);
    if (fd < 0 || (ownerOnly && ::fchmod(fd, 0600) != 0)) {
        if (fd >= 0) ::close(fd);
        log::error(std::string("Cannot write the local service record ") + file);
        return;
    }
    std::string line = j.dump() + "\n";
    ssize_t n = ::write(fd, line.data(), line.size());
    (void)n;
    ::close(fd);
}

const bool installed = [] {
    registerServiceReset([] {
        localAnalytics().reset();
        localPush().reset();
        localAttribution().reset();
    });
    return true;
}();
} // namespace

const char* dependencyStatusName(DependencyStatus s) {
    switch (s) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired:
        return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    return "";
}

std::optional<DependencyStatus> dependencyStatusFromName(std::string_view n) {
    if (n == "available") return DependencyStatus::Available;
    if (n == "unavailable") return DependencyStatus::UnavailableMissing;
    for (int i = 0; i <= int(DependencyStatus::UnavailableOther); ++i)
        if (n == dependencyStatusName(DependencyStatus(i))) return DependencyStatus(i);
    return std::nullopt;
}

AnalyticsPlatform& analyticsPlatform() {
    return g_platform ? *g_platform : localAnalytics();
}
AnalyticsService& analytics() {
    return g_analytics ? *g_analytics : localAnalytics();
}
void setAnalytics(AnalyticsPlatform* p, AnalyticsService* s) {
    g_platform = p;
    g_analytics = s;
}
PushMessaging& pushMessaging() {
    return g_messaging ? *g_messaging : localPush();
}
PushNotifications& pushNotifications() {
    return g_notifications ? *g_notifications : localPush();
}
void setPushServices(PushMessaging* m, PushNotifications* n) {
    g_messaging = m;
    g_notifications = n;
}
Attribution& attribution() {
    return g_attribution ? *g_attribution : localAttribution();
}
void setAttribution(Attribution* a) {
    g_attribution = a;
}

LocalAnalytics& localAnalytics() {
    static LocalAnalytics a;
    return a;
}
LocalPush& localPush() {
    static LocalPush p;
    return p;
}
LocalAttribution& localAttribution() {
    static LocalAttribution a;
    return a;
}

// ---- analytics ----

void LocalAnalytics::reset() {
    dependency_ = dependencyStatusFromName(settings().text("localServices.analytics.dependency", "available"))
                      .value_or(DependencyStatus::Available);
    collection_ = false;
    sessionTimeout_.reset();
    events_.clear();
    checks_ = 0;
}

void LocalAnalytics::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    ++checks_;
    DependencyStatus s = dependency_;
    serviceQueue().post([done, s] {
        if (done) done(s);
    });
}

void LocalAnalytics::setCollectionEnabled(bool on) {
    collection_ = on;
    appendLine("analytics.jsonl", {{"type", "collection"}, {"enabled", on}});
}

void LocalAnalytics::setSessionTimeout(double seconds) {
    sessionTimeout_ = seconds;
    appendLine("analytics.jsonl", {{"type", "sessionTimeout"}, {"seconds", seconds}});
}

void LocalAnalytics::logEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) {
    events_.push_back({name, params});
    nlohmann::json p = nlohmann::json::object();
    for (auto& a : params)
        p[a.name] = a.value;
    appendLine("analytics.jsonl", {{"type", "event"}, {"name", name}, {"params", p}});
}

// ---- push ----

void LocalPush::reset() {
    initKey_.reset();
    tokenReceived.clear();
    messageReceived.clear();
}

void LocalPush::deliverToken(const std::string& token) {
    serviceQueue().post([this, token] { tokenReceived.emit(*this, TokenReceivedEvent{token}); });
}

void LocalPush::deliverMessage(const std::string& from) {
    appendLine("push.jsonl", {{"type", "message"}, {"from", from}});
    serviceQueue().post(
        [this, from] { messageReceived.emit(*this, MessageReceivedEvent{PushMessage{from}}); });
}

void LocalPush::initialize(const std::string& appKey) {
    initKey_ = appKey;
    appendLine("push.jsonl", {{"type", "initialize"}});
}

// ---- attribution ----

void LocalAttribution::reset() {
    revenue_.clear();
    pushToken_.reset();
}

void LocalAttribution::trackAdRevenue(const AdRevenueRecord& r) {
    revenue_.push_back(r);
    appendLine("attribution.jsonl",
               {{"type", "adRevenue"},
                {"source", r.source},
                {"revenue", r.revenue},
                {"currency", r.currency},
                {"network", r.network}},
               true);
}

void LocalAttribution::setPushToken(const std::string& token) {
    pushToken_ = token;
    appendLine("attribution.jsonl", {{"type", "pushToken"}, {"token", token}}, true);
}

} // namespace hy
