#include "analytics/LevelEvents.h"

#include "platform/core/Log.h"
#include "platform/sdk/AnalyticsService.h"
#include "progress/Keys.h"
#include "progress/LevelOutcome.h"

#include <utility>

HY_REGISTER(LevelEvents) {
    t.field("series", &LevelEvents::series);
}

namespace {
const keys::IntKey* levelKeyOf(const std::string& series) {
    static const std::pair<const char*, keys::IntKey> all[] = {
        {"truck", keys::TruckLevelID},          {"forklift", keys::TruckLevelIDforklift},
        {"tractor", keys::TruckLevelIDTraktor}, {"crane", keys::TruckLevelIDvinc},
        {"dozer", keys::TruckLevelIDdozer},     {"backhoe", keys::TruckLevelIDkepce},
    };
    for (auto& [name, key] : all)
        if (series == name) return &key;
    return nullptr;
}
} // namespace

void LevelEvents::onStart() {
    const keys::IntKey* key = levelKeyOf(series);
    if (!key) {
        hy::log::error("LevelEvents: no series named \"" + series + "\" on " + object().path());
        setEnabled(false);
        return;
    }
    level_ = key->get() + 1;
    log("level_start", -1);
}

void LevelEvents::onFrame() {
    if (!won_ && outcome::won()) {
        won_ = true;
        log("level_end", 1);
    }
    if (!lost_ && outcome::lost()) {
        lost_ = true;
        log("level_end", 0);
    }
    // A loss bought back by a time offer can be lost (or won) again.
    if (lost_ && !outcome::lost() && !outcome::won()) lost_ = false;
}

void LevelEvents::log(const char* event, int success) {
    std::vector<hy::AnalyticsParameter> params{{hy::analytics_names::ParameterLevel, level_},
                                               {series, level_}};
    if (success >= 0) params.push_back({"success", success});
    hy::analytics().logEvent(event, params);
}
