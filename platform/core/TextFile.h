#pragma once
// Reads the files the game reads (scenes, prefabs, replays, its small JSON files): regular
// files only (a folder, /dev/zero or a pipe, also behind a symlink, is refused rather than
// read until memory runs out) and at most kMaxTextFileBytes.

#include <cstddef>
#include <optional>
#include <string>

namespace hy {

inline constexpr size_t kMaxTextFileBytes = 64u << 20;

// The file's text, or nullopt with `found` saying what was there instead: "none",
// "a folder", "a file that is not a regular file", "a file that cannot be read",
// "a file larger than 64 MiB".
std::optional<std::string> readTextFile(const std::string& path, std::string& found,
                                        size_t maxBytes = kMaxTextFileBytes);

} // namespace hy
