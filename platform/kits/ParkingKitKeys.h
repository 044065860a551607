#pragma once
// The store keys that the parking kit's stand-ins share with the game. The kit sits below
// the game scripts, so it names them itself; they match the game's own declarations.

namespace hy::parking {
inline constexpr const char* kVehicleKey = "TruckID";        // vehicle chosen in the garage
inline constexpr const char* kColorKeyPrefix = "TruckColor"; // + vehicle id: its colour index
} // namespace hy::parking
