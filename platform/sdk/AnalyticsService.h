#pragma once
// The analytics platform (a dependency check) and the analytics service (collection,
// session timeout, events). The check's continuation runs on the main thread.

#include <functional>
#include <string>
#include <vector>

namespace hy {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
const char* dependencyStatusName(DependencyStatus s);

class AnalyticsPlatform {
  public:
    virtual ~AnalyticsPlatform() = default;
    // Checks (and where it can, repairs) what the platform needs; `done` runs on the main thread.
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
};

struct AnalyticsParameter {
    std::string name;
    long long value = 0;
};

class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;
    virtual void setCollectionEnabled(bool on) = 0;
    virtual void setSessionTimeout(double seconds) = 0;
    virtual void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) = 0;
    // The player's own switch (the settings' "Analytics"), kept across runs: while it is off
    // nothing is collected or recorded, whatever the game has switched on.
    virtual void setPlayerAllows(bool on) = 0;
    virtual bool playerAllows() const = 0;
};

// The service's predefined names.
namespace analytics_names {
inline constexpr const char* EventLevelUp = "level_up";
inline constexpr const char* EventLevelStart = "level_start";
inline constexpr const char* ParameterLevel = "level";
inline constexpr const char* ParameterLevelName = "level_name";
} // namespace analytics_names

AnalyticsPlatform& analyticsPlatform();
AnalyticsService& analytics();
void setAnalytics(AnalyticsPlatform* platform, AnalyticsService* service);

} // namespace hy
