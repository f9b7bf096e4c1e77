#pragma once

// Appending records to the stand-ins' JSON-lines files; private to the library.

#include <cstdint>
#include <string>

namespace Platform::Detail {

// Appends `line` and a newline to the file (relative paths in the data
// folder), creating folders as needed. Safe from any thread. False when the
// file cannot be written.
bool AppendLine(const std::string& file, const std::string& line);

// Milliseconds since 1970-01-01 UTC (the virtual clock's date in scripted runs).
int64_t WallClockMs();

}  // namespace Platform::Detail
