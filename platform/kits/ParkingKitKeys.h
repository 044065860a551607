#pragma once
// The store keys that the parking kit's stand-ins share with the game, declared here once:
// the kit sits below the game scripts, and progress/Keys.h gives the game its typed keys
// from these.

namespace hy::parking {
inline constexpr const char* kVehicleKey = "TruckID";        // vehicle chosen in the garage
inline constexpr const char* kColorKeyPrefix = "TruckColor"; // + vehicle id: its colour index
} // namespace hy::parking
