/*
 * Appends one line at a time under a single mutex shared by all files, so that size check,
 * rotation and write of one call cannot mix with another thread's.
 */
#include "JsonLines.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/DataFolder.h"
#include "engine/FileRotation.h"
#include "engine/WallClock.h"

namespace Platform::Detail {

bool AppendLine(const std::string& file, const std::string& line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::filesystem::path path = Engine::DataFolder::Resolve(file);
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // A failed rotation only means the file keeps growing for now.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // A file that does not exist yet sets ec and skips rotation; the extra 1 counts the newline.
    if (!ec && Engine::NeedsRotation(size, line.size() + 1, MAX_FILE_BYTES)) Engine::RotateFile(path.string());
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (!out) return false;
    out << line << '\n';
    // Flushed so a failed write shows in the result.
    out.flush();
    return static_cast<bool>(out);
}

int64_t WallClockMs() { return Engine::WallClock::NowMilliseconds(); }

}  // namespace Platform::Detail
