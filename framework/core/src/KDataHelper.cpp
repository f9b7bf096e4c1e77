/*
 * Stores named blocks of bytes as files in one folder below the engine's data folder. PathOf turns
 * a block name into a path and rejects names that could point elsewhere; writing, reading, setting
 * aside and deleting a single block go through it. A failed write is both recorded in UnsavedFiles
 * and thrown, while ReadStored and KeepDamaged log an unreadable or damaged block and leave the
 * caller to start from defaults.
 */
#include "framework/core/KDataHelper.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "engine/UnsavedFiles.h"

namespace fs = std::filesystem;

namespace Korvel::Framework {

namespace {

// Block files are named after type names; anything that could leave the
// folder or name it is a programming error, not a file name.
const std::string& CheckedName(const std::string& filePath) {
    // The view is given its length of 2 so that the NUL counts as a searched character; as a plain
    // C string the set would end after the slash. Dots inside a longer name are allowed, only the
    // exact names . and .. are refused.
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

// A damaged file's bytes can reach the reason a read failed (a member name);
// the log shows them escaped rather than sending them to a terminal.
std::string Printable(const std::string& text) {
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    // The loop variable is unsigned so that bytes from 0x80 up are not negative, which would pass
    // the test for being below 0x20. They are copied unchanged, so UTF-8 text stays readable,
    // while byte 0x1b becomes \x1b.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

std::string KDataHelper::FolderPath() { return (fs::path(Engine::DataFolder::path()) / s_rootFolder).string(); }

std::string KDataHelper::PathOf(const std::string& filePath) {
    return (fs::path(FolderPath()) / CheckedName(filePath)).string();
}

void KDataHelper::WriteBytes(std::string_view bytes, const std::string& filePath) {
    // A bad name throws here, before anything is created or recorded as failed.
    std::string path = PathOf(filePath);
    std::error_code ec;
    fs::create_directories(FolderPath(), ec);
    if (ec) {
        Engine::UnsavedFiles::Failed(path);
        throw DataWriteError("cannot create the data block folder " + FolderPath() + ": " + ec.message());
    }
    std::string error;
    if (!Engine::WriteFileAtomically(path, bytes, &error)) {
        Engine::UnsavedFiles::Failed(path);
        throw DataWriteError("cannot write data block " + path + ": " + error);
    }
    Engine::UnsavedFiles::Saved(path);
}

std::optional<std::string> KDataHelper::ReadBytes(const std::string& filePath) {
    return Engine::ReadWholeFile(PathOf(filePath));
}

std::optional<std::string> KDataHelper::ReadStored(const std::string& filePath) {
    std::optional<std::string> bytes = ReadBytes(filePath);
    if (bytes) return bytes;
    std::string path = PathOf(filePath);
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    // A block that does not exist yet is a normal case and is not logged; past this line something
    // stands at the path but could not be read.
    if (ec || !fs::exists(status)) return bytes;
    if (fs::is_directory(status))
        Engine::Log::Warning("a folder stands where data block " + path +
                             " belongs; starting from defaults, and saving it will fail until the folder is removed");
    else
        Engine::Log::Warning("cannot read data block " + path + "; starting from defaults");
    return bytes;
}

void KDataHelper::KeepDamaged(const std::string& filePath, const std::string& reason) {
    std::string path = PathOf(filePath);
    std::string why = Printable(reason);
    std::string error;
    if (Engine::SetAsideDamaged(path, &error))
        Engine::Log::Warning("data block " + path + " is damaged (" + why + "); starting from defaults, the file is kept as " +
                             filePath + ".damaged");
    else
        Engine::Log::Warning("data block " + path + " is damaged (" + why +
                             "); starting from defaults, and it cannot be moved aside: " + error);
}

void KDataHelper::Delete(const std::string& filePath) {
    fs::path path = PathOf(filePath);
    // The test also spares an empty directory, which fs::remove would delete.
    if (IsFileEntry(path)) fs::remove(path);
}

void KDataHelper::DeleteAll() {
    // Stored settings go first, so they are deleted even when the block folder does not exist and
    // the function returns early.
    Engine::StoredSettings::DeleteAll();
    fs::path folder = FolderPath();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    // Collected first: removing entries while iterating leaves the order of
    // what the iterator still yields unspecified.
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (IsFileEntry(entry.path())) files.push_back(entry.path());
    // A removal that fails throws, and the files after it stay.
    for (const fs::path& file : files) fs::remove(file);
}

void KDataHelper::ReportSaveFailure(const std::string& filePath, const std::string& why) {
    std::string path;
    // This already reports a failure, so a bad name must not raise another exception: the name
    // itself then stands in for the path.
    try {
        path = PathOf(filePath);
    } catch (const std::invalid_argument&) {
        path = filePath;
    }
    Engine::UnsavedFiles::Failed(path);
    Engine::Log::Error("data block " + filePath + " was not saved: " + why);
}

}  // namespace Korvel::Framework
