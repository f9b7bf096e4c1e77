#include "engine/DataFolder.h"

#include "engine/AtomicFile.h"
#include "engine/Log.h"

#ifdef __EMSCRIPTEN__
#include "web/BrowserWindow.h"
#endif

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace Engine {

namespace {
struct Identity {
    std::string identifier, productName, version;
};
Identity& TheIdentity() {
    static Identity s_identity;
    return s_identity;
}
}  // namespace

void AppInfo::SetIdentity(const std::string& identifier, const std::string& productName,
                          const std::string& version) {
    TheIdentity() = Identity{identifier, productName, version};
}

const std::string& AppInfo::identifier() { return TheIdentity().identifier; }
const std::string& AppInfo::version() { return TheIdentity().version; }
const std::string& AppInfo::productName() { return TheIdentity().productName; }

namespace {

std::mutex s_mutex;
std::string s_override;
// Every folder ever resolved stays here, so a reference handed out by path()
// never dangles when the folder changes under it (tests, --data-dir).
std::deque<std::string> s_resolved;
bool s_current = false;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16 * 1024);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return ".";
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) p = path;
    p = p.lexically_normal();
    if (!p.has_filename() && p != p.root_path()) p = p.parent_path();
    return p.string();
}

// A program that set no identity (a tool, a benchmark) still gets a folder of
// its own, named after its executable, rather than one shared by all of them.
std::string FolderName() {
    if (!AppInfo::identifier().empty()) return AppInfo::identifier();
    std::error_code ec;
    const std::string program = fs::read_symlink("/proc/self/exe", ec).filename().string();
    return ec || program.empty() ? "unnamed-app" : program;
}

std::string Choose() {
    if (!s_override.empty()) return Absolute(s_override);
    std::string fromEnv = Env("BEATSTAGE_DATA_DIR");
    if (!fromEnv.empty()) return Absolute(fromEnv);
    const std::string name = FolderName();
    std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && fs::path(xdg).is_absolute()) return Absolute(xdg + "/" + name);
    return Absolute(HomeFolder() + "/.local/share/" + name);
}

bool IsAllowedScheme(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string rest = url.substr(colon + 1);
    if (scheme == "mailto") return !rest.empty();
    if (scheme == "http" || scheme == "https") return rest.size() > 2 && rest.compare(0, 2, "//") == 0;
    return false;
}

bool HasControlCharacters(const std::string& url) {
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// Saves killed part way leave temp files beside their targets, which sit in
// the folder itself and in its sub-folders (the data blocks, the stand-ins).
int SweepStaleTempFiles(const std::string& folder) {
    int removed = RemoveStaleTempFiles(folder);
    std::error_code ec;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(folder, fs::directory_options::skip_permission_denied, ec))
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) removed += RemoveStaleTempFiles(entry.path().string());
    return removed;
}

}  // namespace

const std::string& DataFolder::path() {
    std::string failure;
    std::string opened;
    const std::string* result = nullptr;
    {
        std::lock_guard lock(s_mutex);
        if (!s_current) {
            s_resolved.push_back(Choose());
            s_current = true;
            std::error_code ec;
            fs::create_directories(s_resolved.back(), ec);
            if (ec) failure = "cannot create the data folder " + s_resolved.back() + ": " + ec.message();
            else opened = s_resolved.back();
        }
        result = &s_resolved.back();
    }
    // Logged outside the lock: the log asks for this folder itself.
    if (!failure.empty()) Log::Warning(failure);
    if (!opened.empty()) {
        if (int removed = SweepStaleTempFiles(opened))
            Log::Debug("removed " + std::to_string(removed) + " temp file" + (removed == 1 ? "" : "s") +
                       " of interrupted saves from " + opened);
    }
    return *result;
}

void DataFolder::SetOverride(const std::string& path) {
    std::lock_guard lock(s_mutex);
    s_override = path;
    s_current = false;
}

std::string DataFolder::Resolve(const std::string& relative) {
    if (!relative.empty() && relative.front() == '/') return relative;
    if (relative.empty()) return path();
    return path() + "/" + relative;
}

namespace {
std::string s_cacheOverride;
}  // namespace

std::string CacheFolder::path() {
#ifdef __EMSCRIPTEN__
    return {};
#else
    std::lock_guard lock(s_mutex);
    if (!s_cacheOverride.empty()) return Absolute(s_cacheOverride);
    std::string fromEnv = Env("BEATSTAGE_CACHE_DIR");
    if (!fromEnv.empty()) return Absolute(fromEnv);
    // A tool or a test binary would only fill the user's cache with pictures
    // of its own throwaway files.
    if (AppInfo::identifier().empty()) return {};
    const std::string& name = AppInfo::identifier();
    std::string xdg = Env("XDG_CACHE_HOME");
    if (!xdg.empty() && fs::path(xdg).is_absolute()) return Absolute(xdg + "/" + name);
    return Absolute(HomeFolder() + "/.cache/" + name);
#endif
}

void CacheFolder::SetOverride(const std::string& path) {
    std::lock_guard lock(s_mutex);
    s_cacheOverride = path;
}

void DataFolder::ResetForTests() {
    std::lock_guard lock(s_mutex);
    s_override.clear();
    s_current = false;
}

bool OpenUrl(const std::string& url) {
    if (!IsAllowedScheme(url) || HasControlCharacters(url)) {
        Log::Warning("refusing to open \"" + url + "\": only http, https and mailto links are opened");
        return false;
    }
#ifdef __EMSCRIPTEN__
    return Web::OpenInNewTab(url);
#else
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // The opener should not inherit the game's blocked or ignored signals, nor
    // die with it on Ctrl+C at a terminal.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int err = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        Log::Warning("cannot start xdg-open for \"" + url + "\": " + std::strerror(err));
        return false;
    }

    // Reaping this one pid, rather than catching SIGCHLD, leaves the app's
    // other children and signal handlers alone.
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
#endif
}

}  // namespace Engine
