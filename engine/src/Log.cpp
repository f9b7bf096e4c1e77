#include "engine/Log.h"

#include "engine/DataFolder.h"
#include "engine/FileRotation.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Engine {

namespace {

// A log that grows across every run would eat the player's disk; past this
// size the old log is kept once, as log.previous.txt, and a new one starts,
// at start-up and while running (a long session or a chatty fault).
constexpr uint64_t MAX_LOG_BYTES = 4 * 1024 * 1024;

// Recursive: a sink may log, and opening the file may log a warning about the
// data folder on the same thread.
std::recursive_mutex s_mutex;
std::vector<std::pair<int, Log::Sink>> s_sinks;
int s_nextSinkId = 1;
bool s_fileEnabled = true;
int s_fileFd = -1;
// What log.txt holds by now, counted rather than asked for on every line.
uint64_t s_fileBytes = 0;
// The data folder the file was opened (or tried) for; empty until tried.
std::string s_fileFolder;
bool s_opening = false;

const char* Prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "[debug] ";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
    }
    return "[?] ";
}

void CloseFile() {
    if (s_fileFd >= 0) ::close(s_fileFd);
    s_fileFd = -1;
    s_fileFolder.clear();
}

void WriteAll(int fd, const std::string& line) {
    const char* data = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        left -= static_cast<size_t>(n);
    }
}

void OpenFile(const std::string& file);

// Follows the data folder, so lines logged before --data-dir is applied do not
// keep the rest of the run in the default folder's log.
void UpdateFile() {
    if (!s_fileEnabled || s_opening) return;
    s_opening = true;
    const std::string& folder = DataFolder::path();
    s_opening = false;
    if (folder == s_fileFolder) return;

    CloseFile();
    s_fileFolder = folder;
    std::string file = folder + "/log.txt";
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && static_cast<uint64_t>(info.st_size) > MAX_LOG_BYTES) RotateFile(file);
    OpenFile(file);
}

void OpenFile(const std::string& file) {
    s_fileFd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    s_fileBytes = 0;
    struct stat info {};
    if (s_fileFd >= 0 && ::fstat(s_fileFd, &info) == 0) s_fileBytes = static_cast<uint64_t>(info.st_size);
    if (s_fileFd < 0) {
        std::string line = std::string("[warning] cannot open ") + file + ", logging to stderr only\n";
        WriteAll(STDERR_FILENO, line);
    }
}

// The line goes whole into the new file rather than straddling the two.
void RotateIfFull(size_t adding) {
    if (s_fileFd < 0 || !NeedsRotation(s_fileBytes, adding, MAX_LOG_BYTES)) return;
    std::string file = s_fileFolder + "/log.txt";
    if (!RotateFile(file)) return;
    ::close(s_fileFd);
    OpenFile(file);
}

void Write(LogLevel level, std::string_view text) {
    std::string line = Prefix(level);
    line.append(text);
    line.push_back('\n');

    std::lock_guard lock(s_mutex);
    // One write() per line keeps lines whole when other threads or processes
    // write to the same stderr or file.
    WriteAll(STDERR_FILENO, line);
    UpdateFile();
    if (s_fileEnabled && s_fileFd >= 0) {
        RotateIfFull(line.size());
        if (s_fileFd >= 0) {
            WriteAll(s_fileFd, line);
            s_fileBytes += line.size();
        }
    }

    // A copy, so that a sink may add or remove sinks while being called; one
    // removed meanwhile is skipped.
    auto sinks = s_sinks;
    for (auto& [id, sink] : sinks) {
        const int sinkId = id;  // clang 14 cannot capture a structured binding
        bool present =
            std::any_of(s_sinks.begin(), s_sinks.end(), [sinkId](const auto& e) { return e.first == sinkId; });
        if (present && sink) sink(level, text);
    }
}

}  // namespace

void Log::Debug(std::string_view text) { Write(LogLevel::Debug, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

int Log::AddSink(Sink sink) {
    std::lock_guard lock(s_mutex);
    int id = s_nextSinkId++;
    s_sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(s_mutex);
    std::erase_if(s_sinks, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetFileEnabled(bool enabled) {
    std::lock_guard lock(s_mutex);
    s_fileEnabled = enabled;
    if (!enabled) CloseFile();
}

}  // namespace Engine
