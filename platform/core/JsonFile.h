#pragma once
// The one reader and writer of the game's small JSON files (window.json, controls.json,
// games.json). Reading: a regular file of at most 1 MiB holding a JSON object, else one
// error line and the caller's defaults. A file found bad is left where it is until the next
// write, which first keeps it as "<file>.bad" so a player's hand edit is never lost
// silently. Writing: a uniquely named temporary file, synced, then renamed over, mode 0600.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace hy {

inline constexpr size_t kMaxJsonFileBytes = 1u << 20;

// `what` names the file in the line ("window", "controls", "game services"); `fallback`
// says what the game does instead ("using the default window size"). A missing file is
// nullopt without a line.
std::optional<nlohmann::json> readJsonFile(const std::string& path, const std::string& what,
                                           const std::string& fallback, size_t maxBytes = kMaxJsonFileBytes);
// For a caller whose own checks (types, ranges) refuse a file that parsed: the same one
// line, and the file is kept aside at the next write.
void refuseJsonFile(const std::string& path, const std::string& what, const std::string& why,
                    const std::string& fallback);
// Whether this process found the file bad since it last wrote it.
bool jsonFileFoundBad(const std::string& path);

// Writes `text` whole or not at all; the folder is made (0700) when missing. False, with
// one error line naming `what`, when it cannot.
bool writeFileWhole(const std::string& path, const std::string& text, const std::string& what);

} // namespace hy
