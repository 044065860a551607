#pragma once
// The build's settings: identifiers and keys the game must not carry in its code (ad unit
// identifiers, store-link application identifiers, the push-notification key) and the
// behaviour of the local services. They are read from one JSON file:
//   $HEAVYYARD_SETTINGS, else config/settings.json under the working folder, else (an
//   installed game) <prefix>/share/heavyyard/config/settings.json for <prefix>/bin, else
//   config/settings.json under the executable's folder or one of its parents.
// A scene field may name a setting instead of holding a value: "setting:ads.bannerUnitId".

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace hy {

class Settings {
  public:
    // Replaces what is held with the file's content; false (and one error line) when the
    // file cannot be read or is not a JSON object.
    bool load(const std::string& path);
    // Finds and loads the build's file (the first call of settings() does this).
    void loadDefault();
    const std::string& path() const { return path_; }

    // The value at a dotted path ("ads.bannerUnitId"), or null.
    const nlohmann::json* find(std::string_view key) const;
    std::string text(std::string_view key, const std::string& fallback = "") const;
    double number(std::string_view key, double fallback = 0) const;
    bool flag(std::string_view key, bool fallback = false) const;
    // Writes a value at a dotted path (tests, tools).
    void set(std::string_view key, nlohmann::json value);

    // "setting:KEY" reads KEY (an error line and "" when it is missing); any other text
    // is returned as it is.
    std::string resolve(const std::string& value) const;

  private:
    nlohmann::json root_ = nlohmann::json::object();
    std::string path_;
};

// The settings of the process, loaded from the build's file on first use.
Settings& settings();

// Setting keys of the build.
namespace setting {
inline constexpr const char* BannerUnitId = "ads.bannerUnitId";
inline constexpr const char* InterstitialUnitId = "ads.interstitialUnitId";
inline constexpr const char* RewardedUnitId = "ads.rewardedUnitId";
inline constexpr const char* AppOpenUnitId = "ads.appOpenUnitId";
inline constexpr const char* RateAppId = "store.rateAppId";
inline constexpr const char* MoreAppId = "store.moreAppId";
inline constexpr const char* PushAppKey = "push.appKey";
} // namespace setting

} // namespace hy
