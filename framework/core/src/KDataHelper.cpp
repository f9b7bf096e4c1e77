#include "framework/core/KDataHelper.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/DataFolder.h"
#include "engine/StoredSettings.h"

namespace fs = std::filesystem;

namespace Korvel::Framework {

namespace {

// Block files are named after type names; anything that could leave the
// folder or name it is a programming error, not a file name.
const std::string& CheckedName(const std::string& filePath) {
    if (filePath.empty() || filePath == "." || filePath == ".." ||
        filePath.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        throw std::invalid_argument("not a data block file name: \"" + filePath + "\"");
    return filePath;
}

// A directory is never a block file; anything else (also a dangling link) is.
bool IsFileEntry(const fs::path& path) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

}  // namespace

std::string KDataHelper::FolderPath() { return (fs::path(Engine::DataFolder::path()) / s_rootFolder).string(); }

std::string KDataHelper::PathOf(const std::string& filePath) {
    return (fs::path(FolderPath()) / CheckedName(filePath)).string();
}

void KDataHelper::WriteBytes(std::string_view bytes, const std::string& filePath) {
    std::string path = PathOf(filePath);
    std::error_code ec;
    fs::create_directories(FolderPath(), ec);
    if (ec) throw DataWriteError("cannot create the data block folder " + FolderPath() + ": " + ec.message());
    std::string error;
    if (!Engine::WriteFileAtomically(path, bytes, &error))
        throw DataWriteError("cannot write data block " + path + ": " + error);
}

std::optional<std::string> KDataHelper::ReadBytes(const std::string& filePath) {
    return Engine::ReadWholeFile(PathOf(filePath));
}

void KDataHelper::Delete(const std::string& filePath) {
    fs::path path = PathOf(filePath);
    if (IsFileEntry(path)) fs::remove(path);
}

void KDataHelper::DeleteAll() {
    Engine::StoredSettings::DeleteAll();
    fs::path folder = FolderPath();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    // Collected first: removing entries while iterating leaves the order of
    // what the iterator still yields unspecified.
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (IsFileEntry(entry.path())) files.push_back(entry.path());
    for (const fs::path& file : files) fs::remove(file);
}

}  // namespace Korvel::Framework
