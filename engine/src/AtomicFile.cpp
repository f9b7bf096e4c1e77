#include "engine/AtomicFile.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Engine {

namespace {

constexpr std::string_view TEMP_MARK = ".tmp";
// mkostemp's six replacement characters.
constexpr size_t TEMP_SUFFIX_LENGTH = 6;
// Long enough to cover a writer's first instants between creating its temp
// file and locking it; a save itself takes milliseconds.
constexpr auto STALE_AFTER = std::chrono::seconds(10);

std::string TempNameFor(const std::string& target) { return "." + target + std::string(TEMP_MARK) + "XXXXXX"; }

// ".<name>.tmpXXXXXX" with a non-empty name and mkostemp's letters and digits.
bool IsTempName(const std::string& name) {
    const size_t markAt = name.size() >= TEMP_MARK.size() + TEMP_SUFFIX_LENGTH
                              ? name.size() - TEMP_SUFFIX_LENGTH - TEMP_MARK.size()
                              : std::string::npos;
    if (markAt == std::string::npos || markAt < 2 || name.front() != '.') return false;
    if (name.compare(markAt, TEMP_MARK.size(), TEMP_MARK) != 0) return false;
    for (size_t i = markAt + TEMP_MARK.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

std::string Describe(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself durable. Some file systems refuse fsync on a folder;
// the new content is in place by then, so that is not worth failing over.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    auto fail = [error](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };

    fs::path target(path);
    if (!target.has_filename()) return fail("not a file path: \"" + path + "\"");
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail("cannot create folder " + folder.string() + ": " + ec.message());

    // The temp file sits in the target's folder so that rename() stays on one
    // file system and is atomic; mkostemp makes the name unique across
    // processes and threads.
    std::string temp = (folder / TempNameFor(target.filename().string())).string();
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(Describe("cannot create a temp file in", folder.string(), errno));
    // Held until the file is renamed or this process dies: it tells a sweep
    // for stale temp files that this one is still being written.
    ::flock(fd, LOCK_EX | LOCK_NB);

    auto abandon = [&](const std::string& what, int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(Describe(what, temp, err));
    };

    // mkostemp makes the file private; keep the mode of the file being
    // replaced, or the usual one for a new file.
    struct stat old {};
    mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) return abandon("cannot set the mode of", errno);

    if (!WriteAll(fd, bytes)) return abandon("cannot write", errno);
    if (::fsync(fd) != 0) return abandon("cannot sync", errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail(Describe("cannot close", temp, err));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail(Describe("cannot replace", path, err));
    }
    SyncFolder(folder.string());
#ifdef __EMSCRIPTEN__
    // In a browser the data folder lives in memory and is kept in IndexedDB:
    // the page copies it there after every save (apps/web/shell.html).
    EM_ASM({ if (Module.persistStoredData) Module.persistStoredData(); });
#endif
    return true;
}

int RemoveStaleTempFiles(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator entries(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) return 0;
    const auto staleBefore = fs::file_time_type::clock::now() - STALE_AFTER;
    int removed = 0;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!IsTempName(name) || !entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
        if (entry.last_write_time(ec) > staleBefore || ec) continue;
        // O_NOFOLLOW: a link put in place meanwhile is not ours to judge.
        int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        const bool abandoned = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (abandoned && ::unlink(entry.path().c_str()) == 0) ++removed;
        ::close(fd);
    }
    return removed;
}

bool SetAsideDamaged(const std::string& path, std::string* error) {
    std::error_code ec;
    fs::rename(path, path + ".damaged", ec);
    if (!ec) return true;
    if (error) *error = ec.message();
    return false;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // O_NONBLOCK so that a FIFO put where a file should be cannot hang us
    // before the regular-file check below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }

    std::string content;
    if (info.st_size > 0) content.reserve(static_cast<size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return content;
}

}  // namespace Engine
