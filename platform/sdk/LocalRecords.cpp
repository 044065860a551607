#include "platform/sdk/LocalRecords.h"

#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "platform/prefs/Prefs.h"
#include "platform/sdk/ServiceQueue.h"
#include "platform/sdk/Settings.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace hy {

namespace {
// Installed services, not owned here. Null means that the local object answers instead, which is
// also the state at start-up.
AnalyticsPlatform* g_platform = nullptr;
AnalyticsService* g_analytics = nullptr;
PushMessaging* g_messaging = nullptr;
PushNotifications* g_notifications = nullptr;
Attribution* g_attribution = nullptr;

// Cuts a torn last line (one that a failed or interrupted append left without its newline)
// off the end of the file, so that it is neither read back as a record nor glued to the
// next one. False when the file cannot be read or cut.
bool dropTornTail(int fd) {
    // Reads backwards in blocks until it meets a newline. With 9 bytes of which the eighth is the
    // last newline, i is 8 there, so keep is 8 and one torn byte is cut.
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    off_t end = st.st_size;
    char buf[4096];
    while (end > 0) {
        off_t from = end > off_t(sizeof buf) ? end - off_t(sizeof buf) : 0;
        ssize_t n = ::pread(fd, buf, size_t(end - from), from);
        // `end` has not moved yet, so an interrupted read repeats the same block.
        if (n < 0 && errno == EINTR) continue;
        if (n != end - from) return false;
        for (ssize_t i = n; i > 0; --i)
            if (buf[i - 1] == '\n') {
                off_t keep = from + i;
                // When the last newline is also the last byte, the file is already whole and is
                // not truncated.
                return keep == st.st_size || ::ftruncate(fd, keep) == 0;
            }
        end = from;
    }
    // Without a newline in the whole file, its content is one torn line and goes entirely. An
    // empty file counts as success.
    return st.st_size == 0 || ::ftruncate(fd, 0) == 0;
}

// Writes all of `data` at the end of the file, going on after short and interrupted writes.
// On failure the part already written is cut off again (a part line has no newline yet).
bool appendAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 also counts as a failure; going on would repeat it without
        // progress.
        if (n <= 0) {
            // The newline comes last in the data, so a part line has none and the cut stops at the
            // end of the previous record.
            if (done > 0) dropTornTail(fd); // if even this fails, the next append cuts it
            return false;
        }
        done += size_t(n);
    }
    return true;
}
} // namespace

// The callers below ignore the result: their in-memory record stands even when the file could not
// be written.
bool appendRecordLine(const char* file, const nlohmann::json& j, bool ownerOnly) {
    makeDataDir();
    std::string path = dataDir() + "/" + file;
    // A link planted in the data folder is never followed, and an owner-only file is made
    // 0600 whatever mode it had before.
    int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, ownerOnly ? 0600 : 0644);
    // The order matters: the mode is tightened before a byte is written, and the torn tail is cut
    // before the new line goes on. O_RDWR is needed because the cut reads the file, and O_APPEND
    // makes the write land at the new end.
    bool ok = fd >= 0 && (!ownerOnly || ::fchmod(fd, 0600) == 0) && dropTornTail(fd) &&
              appendAll(fd, j.dump() + "\n");
    // Closing can report a write error late, so it counts towards the result too.
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) log::error(std::string("Cannot write the local service record ") + file);
    return ok;
}

nlohmann::json lastRecord(const char* file, const std::string& type) {
    nlohmann::json last;
    // Read as every file the game reads: a folder or a pipe in its place is no record, and a
    // line whose "type" is not a string is skipped, never an abort.
    std::string found;
    std::optional<std::string> text = readTextFile(dataDir() + "/" + file, found);
    if (!text) return last;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("type") && j["type"] == type) last = std::move(j);
    }
    return last;
}

namespace {
// The player's privacy choices (the consent form's, the analytics switch) are kept here.
constexpr const char* kChoicesFile = "consent.jsonl";

// Exists for its side effect. The local objects are fetched inside the hook, so registering it
// does not construct them yet.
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

// Two short words come first, then the exact, case-sensitive status names. The loop needs the enum
// values to run from 0 to UnavailableOther without gaps.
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
// Both halves are replaced together, and null brings the local one back. The caller keeps
// ownership and must keep the objects alive while they are installed.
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

// Constructed on first use, so it does not depend on the initialization order of other source
// files.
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
    allows_.reset();
    checks_ = 0;
}

bool LocalAnalytics::playerAllows() const {
    if (!allows_) {
        auto j = lastRecord(kChoicesFile, "analytics");
        allows_ = !(j.is_object() && j.contains("allowed") && j["allowed"].is_boolean()) ||
                  j["allowed"].get<bool>();
    }
    return *allows_;
}

void LocalAnalytics::setPlayerAllows(bool on) {
    appendRecordLine(kChoicesFile, {{"type", "analytics"}, {"allowed", on}});
    allows_ = on;
    if (on && collection_) appendRecordLine("analytics.jsonl", {{"type", "collection"}, {"enabled", true}});
}

void LocalAnalytics::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    ++checks_;
    // Copied now, so a later setDependencyResult does not change an answer that is already queued.
    DependencyStatus s = dependency_;
    serviceQueue().post([done, s] {
        if (done) done(s);
    });
}

void LocalAnalytics::setCollectionEnabled(bool on) {
    collection_ = on;
    if (playerAllows()) appendRecordLine("analytics.jsonl", {{"type", "collection"}, {"enabled", on}});
}

void LocalAnalytics::setSessionTimeout(double seconds) {
    sessionTimeout_ = seconds;
    if (playerAllows())
        appendRecordLine("analytics.jsonl", {{"type", "sessionTimeout"}, {"seconds", seconds}});
}

void LocalAnalytics::logEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) {
    if (!playerAllows()) return;
    record({name, params});
}

void LocalAnalytics::record(const LoggedEvent& e) {
    events_.push_back(e);
    nlohmann::json p = nlohmann::json::object();
    for (auto& a : e.params)
        p[a.name] = a.value;
    appendRecordLine("analytics.jsonl", {{"type", "event"}, {"name", e.name}, {"params", p}});
}

// ---- push ----

void LocalPush::reset() {
    initKey_.reset();
    // Handlers go as well, so the game has to subscribe again after a reset.
    tokenReceived.clear();
    messageReceived.clear();
}

void LocalPush::deliverToken(const std::string& token) {
    serviceQueue().post([this, token] { tokenReceived.emit(*this, TokenReceivedEvent{token}); });
}

void LocalPush::deliverMessage(const std::string& from) {
    // The record is written at once, while the handlers run later from the queue.
    appendRecordLine("push.jsonl", {{"type", "message"}, {"from", from}});
    serviceQueue().post(
        [this, from] { messageReceived.emit(*this, MessageReceivedEvent{PushMessage{from}}); });
}

void LocalPush::initialize(const std::string& appKey) {
    initKey_ = appKey;
    // The record notes that the call happened and leaves the key out; the key is kept in memory.
    appendRecordLine("push.jsonl", {{"type", "initialize"}});
}

// ---- attribution ----

void LocalAttribution::reset() {
    revenue_.clear();
    pushToken_.reset();
}

void LocalAttribution::trackAdRevenue(const AdRevenueRecord& r) {
    revenue_.push_back(r);
    appendRecordLine("attribution.jsonl",
                     {{"type", "adRevenue"},
                      {"source", r.source},
                      {"revenue", r.revenue},
                      {"currency", r.currency},
                      {"network", r.network}},
                     true);
}

void LocalAttribution::setPushToken(const std::string& token) {
    pushToken_ = token;
    // Both attribution writers ask for an owner-only file, because they share the one that holds
    // the token.
    appendRecordLine("attribution.jsonl", {{"type", "pushToken"}, {"token", token}}, true);
}

} // namespace hy
