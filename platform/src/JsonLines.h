#pragma once

// Appending records to the stand-ins' JSON-lines files; private to the library.

#include <cstdint>
#include <string>

namespace Platform::Detail {

// Past this size a record file keeps one older generation
// ("events.previous.jsonl") and starts afresh, so records of a long-lived
// install cannot fill the disk.
constexpr uint64_t MAX_FILE_BYTES = 4 * 1024 * 1024;

// Appends `line` and a newline to the file (relative paths in the data
// folder), creating folders as needed. Safe from any thread. False when the
// file cannot be written.
bool AppendLine(const std::string& file, const std::string& line);

// Milliseconds since 1970-01-01 UTC (the virtual clock's date in scripted runs).
int64_t WallClockMs();

}  // namespace Platform::Detail
