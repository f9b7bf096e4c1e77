#pragma once

#include <filesystem>
#include <string_view>

namespace ContentGen {

// Writes `bytes` to a hidden file beside `file` and renames it over `file`,
// so a build that is stopped half-way never leaves a torn file behind.
// Missing folders are made. Throws std::runtime_error naming the file.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace ContentGen
