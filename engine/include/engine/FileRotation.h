#pragma once

#include <cstdint>
#include <string>

namespace Engine {

// Files that only ever grow by appending (the log, the stand-ins' record
// files) would eat the player's disk over the months; past a size each one
// keeps one older generation beside it and starts afresh.

// The name of the older generation: "log.txt" -> "log.previous.txt",
// "platform/events.jsonl" -> "platform/events.previous.jsonl",
// "notes" -> "notes.previous".
std::string PreviousGenerationOf(const std::string& path);

// Whether appending `adding` bytes to a file of `currentBytes` takes it past
// `maxBytes`. An empty file never needs rotating, so a line longer than the
// limit still goes somewhere.
constexpr bool NeedsRotation(uint64_t currentBytes, uint64_t adding, uint64_t maxBytes) {
    return currentBytes > 0 && currentBytes + adding > maxBytes;
}

// Moves `path` to its older generation, replacing the one before. False when
// it cannot be moved (the caller then keeps appending to it).
bool RotateFile(const std::string& path);

}  // namespace Engine
