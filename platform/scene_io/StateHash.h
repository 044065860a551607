#pragma once
// A 64-bit fingerprint of what a run has come to: every object of the loaded scenes in
// scene order (its path, own active flag, world position and rotation, bit for bit) and
// every key of the store. Two runs of one replay on one build give the same value, so a
// recording made on one machine can be checked on another.

#include <cstdint>
#include <string>

namespace hy {

class Runtime;

uint64_t stateHash(Runtime& rt);
// Sixteen lower-case hex digits.
std::string hashText(uint64_t h);

} // namespace hy
