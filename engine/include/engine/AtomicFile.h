#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Replaces the file at `path` with `bytes` so that a crash or kill at any
// moment leaves either the old file or the new one on disk, never a mix.
// Missing parent folders are created. On failure returns false, leaves the
// old file untouched and, when `error` is given, says what went wrong.
// A kill during the write can leave a hidden ".<name>.tmpXXXXXX" file beside
// the target; it is never read back, and RemoveStaleTempFiles clears it away.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Removes the temp files that writes killed part way left directly in
// `folder`. A temp file counts as stale when no live writer holds it (each
// writer keeps an exclusive lock on its temp file until the rename) and it is
// older than a few seconds, so a save running in another process at the same
// moment is never cut short. Returns how many files were removed.
int RemoveStaleTempFiles(const std::string& folder);

// Keeps a damaged file for a person to look at, as "<path>.damaged", instead
// of letting the next save overwrite it. An older kept copy is replaced: the
// newest damage is the one worth looking at. Returns false, saying why in
// `error` when given, when the file cannot be moved.
bool SetAsideDamaged(const std::string& path, std::string* error = nullptr);

// The whole content of a regular file, or nullopt when it is missing, is not
// a regular file or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace Engine
