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
// the target; it is never read back.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// The whole content of a regular file, or nullopt when it is missing, is not
// a regular file or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace Engine
