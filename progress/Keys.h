#pragma once
// Every key of the preferences store that the game uses, declared once, typed, with its
// meaning. Scripts read and write through these declarations, never through bare strings.
// A missing key reads 0.

#include "platform/kits/ParkingKitKeys.h"
#include "platform/prefs/Prefs.h"

#include <string>

namespace keys {

struct IntKey {
    const char* name;
    int get() const { return hy::prefs().getInt(name); }
    void set(int v) const { hy::prefs().setInt(name, v); }
    void add(int d) const { set(get() + d); }
    // Raises the value to `v` when it is below; an unlocked count never shrinks this way.
    void atLeast(int v) const {
        if (get() < v) set(v);
    }
    void remove() const { hy::prefs().remove(name); }
};

struct FloatKey {
    const char* name;
    float get() const { return hy::prefs().getFloat(name); }
    void set(float v) const { hy::prefs().setFloat(name, v); }
};

// A composed key: a fixed prefix followed directly by the decimal text of an integer.
struct ComposedIntKey {
    const char* prefix;
    std::string name(int n) const { return prefix + std::to_string(n); }
    int get(int n) const { return hy::prefs().getInt(name(n)); }
    void set(int n, int v) const { hy::prefs().setInt(name(n), v); }
};
struct ComposedFloatKey {
    const char* prefix;
    std::string name(int n) const { return prefix + std::to_string(n); }
    float get(int n) const { return hy::prefs().getFloat(name(n)); }
    void set(int n, float v) const { hy::prefs().setFloat(name(n), v); }
};

// Level series: index of the level group the series' game scene shows, and the unlocked
// count (levels with an index below it are unlocked).
inline constexpr IntKey TruckLevelID{
    "TruckLevelID"}; // truck series index; also where stars and best times are recorded
inline constexpr IntKey TruckLevelNum{"TruckLevelNum"}; // truck series unlocked count (1 after the first run)
inline constexpr IntKey TruckLevelIDforklift{"TruckLevelIDforklift"};
inline constexpr IntKey TruckLevelNumforklift{"TruckLevelNumforklift"}; // 1 after the first run
inline constexpr IntKey TruckLevelIDTraktor{"TruckLevelIDTraktor"};
inline constexpr IntKey TruckLevelNumTraktor{"TruckLevelNumTraktor"}; // no first-run value
inline constexpr IntKey TruckLevelIDvinc{"TruckLevelIDvinc"};         // crane series index
inline constexpr IntKey TruckLevelNumvinc{"TruckLevelNumvinc"};       // no first-run value

// The dozer and backhoe series, read and written through the scene fields of the generic
// select screen and loader (SeriesLevelSelect, SeriesLevelLoader).
inline constexpr IntKey TruckLevelIDdozer{"TruckLevelIDdozer"};
inline constexpr IntKey TruckLevelNumdozer{"TruckLevelNumdozer"}; // no first-run value
inline constexpr IntKey TruckLevelIDkepce{"TruckLevelIDkepce"};
inline constexpr IntKey TruckLevelNumkepce{"TruckLevelNumkepce"}; // no first-run value

// Records, under the truck series' level index N.
inline constexpr ComposedIntKey Star{"Star"};                   // stars of level N, 0 to 3
inline constexpr ComposedFloatKey TruckMinutes{"TruckMinutes"}; // minutes of level N's best time
inline constexpr ComposedFloatKey TruckSeconds{"TruckSeconds"}; // seconds of level N's best time

inline constexpr IntKey Coins{"Coins"}; // coin balance; startingScore after the first run
inline constexpr IntKey map2{"map2"};   // 1 once the second map is bought
inline constexpr IntKey sayi{"sayi"};   // starts of the reward-offer counter since the offer was last shown
// The garage's keys, shared with the parking kit below the game, which declares them.
inline constexpr IntKey TruckID{hy::parking::kVehicleKey};                // vehicle chosen in the garage
inline constexpr ComposedIntKey TruckColor{hy::parking::kColorKeyPrefix}; // colour index of vehicle N

// Points of each series' wins so far (services/GameRecords: the game services' score boards).
inline constexpr IntKey SeriesScoreTruck{"SeriesScoretruck"};
inline constexpr IntKey SeriesScoreForklift{"SeriesScoreforklift"};
inline constexpr IntKey SeriesScoreTractor{"SeriesScoretractor"};
inline constexpr IntKey SeriesScoreCrane{"SeriesScorecrane"};
inline constexpr IntKey SeriesScoreDozer{"SeriesScoredozer"};
inline constexpr IntKey SeriesScoreBackhoe{"SeriesScorebackhoe"};

// The menu's settings, kept across runs (presentation/SettingsStore). Missing until the
// player first changes them: the scene's own values hold until then.
inline constexpr FloatKey MusicVolume{"MusicVolume"}; // 0 to 1
inline constexpr IntKey QualityLevel{"QualityLevel"}; // 0 to 2
inline constexpr IntKey SkyChoice{"SkyChoice"};       // position in the settings' sky list

// Statistics and first-run values (written here, read by the parking kit's screens).
inline constexpr IntKey LevelXP{"LevelXP"};
inline constexpr IntKey TotalPassed{"TotalPassed"};
inline constexpr IntKey PassedLevels{"PassedLevels"};
inline constexpr IntKey TotalFailed{"TotalFailed"};
inline constexpr IntKey TotalCollisions{"TotalCollisions"};
inline constexpr IntKey FirstRun{"FirstRun"}; // 3 once the first-run step has run
inline constexpr IntKey CarLevelNum{"CarLevelNum"};
inline constexpr IntKey BusLevelNum{"BusLevelNum"};
inline constexpr IntKey AmbientSound{"AmbientSound"};
inline constexpr IntKey Sea{"Sea"};
inline constexpr IntKey Car0{"Car0"};
inline constexpr IntKey Bus0{"Bus0"};
inline constexpr IntKey Truck0{"Truck0"};
// i + "Ring0" and the like, for i = 0 to 9: the digit comes first ("0Ring0").
inline std::string partKey(int i, const char* part) {
    return std::to_string(i) + part + "0";
}
inline constexpr const char* kPartNames[] = {"Ring", "Exhaust", "Guard", "Horn", "Roof"};

} // namespace keys

// Scene names and tags used by several scripts.
namespace scenes {
inline constexpr const char* giris = "giris";       // main menu
inline constexpr const char* oyun = "oyun";         // truck series game scene
inline constexpr const char* oyun2 = "oyun2";       // forklift series game scene
inline constexpr const char* oyunmap2 = "oyunmap2"; // the second map's yard, once bought
inline constexpr const char* traktor = "traktor";   // tractor series game scene
inline constexpr const char* vinc = "vinc";         // crane series game scene
inline constexpr const char* dozer = "dozer";       // dozer series game scene
inline constexpr const char* kepce = "kepce";       // backhoe series game scene
inline constexpr const char* LoadExample = "LoadExample";
inline constexpr const char* GarageMark = "Garage"; // the garage scene's name contains it
} // namespace scenes

namespace tags {
inline constexpr const char* Cargo = "Cargo";
inline constexpr const char* Manager = "Manager";
inline constexpr const char* Trailer = "Trailer";
inline constexpr const char* Front = "Front";
inline constexpr const char* Back = "Back";
inline constexpr const char* Player = "Player";
inline constexpr const char* bilgi = "bilgi";
inline constexpr const char* Hook = "Hook";
} // namespace tags
