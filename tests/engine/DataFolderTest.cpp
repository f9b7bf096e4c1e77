/*
 * Checks where the data and cache folders are placed, how paths resolve inside the data folder,
 * which leftover temporary files are removed when it is opened, and which URLs OpenUrl refuses.
 * The location depends on environment variables, the identity in AppInfo and an override, all
 * shared by the whole process. The fixture therefore saves the variables it touches, points HOME
 * into a temporary folder and clears the identity afterwards. After changing a variable, the data
 * folder tests call ResetForTests before asking for the path again, while an override is expected
 * to take effect at once.
 */
#include "engine/DataFolder.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using Engine::AppInfo;
using Engine::DataFolder;
using Engine::Log;
using Engine::LogLevel;
namespace fs = std::filesystem;

namespace {

// Puts an environment variable back as it was, including "unset".
class SavedEnv {
public:
    explicit SavedEnv(const char* name) : _name(name) {
        // The value is copied because the pointer getenv returns may stop being valid once the
        // variable is changed.
        if (const char* value = std::getenv(name)) _value = value;
    }
    ~SavedEnv() {
        if (_value) ::setenv(_name, _value->c_str(), 1);
        else ::unsetenv(_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object. The tests pass string
    // literals.
    const char* _name;
    // Without a value the variable was unset, which differs from set but empty; the destructor
    // unsets in the first case and restores an empty string in the second.
    std::optional<std::string> _value;
};

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetFileEnabled(false);
        // A writable array, because mkdtemp replaces the six X characters in place with the name
        // it created.
        char name[] = "/tmp/datafoldertest-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        _root = name;
        ::unsetenv("BEATSTAGE_DATA_DIR");
        ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", (_root / "home").c_str(), 1);
        // The identifier becomes the last part of the default folder, so the expected paths are
        // built from it.
        AppInfo::SetIdentity("com.example.datafoldertest", "datafoldertest", "1.0");
        DataFolder::ResetForTests();
    }
    void TearDown() override {
        AppInfo::SetIdentity("", "", "");
        DataFolder::ResetForTests();
        fs::remove_all(_root);
    }

    // These members are built before SetUp changes the variables and destroyed after TearDown, so
    // they capture and restore what the program started with.
    SavedEnv _dataDir {"BEATSTAGE_DATA_DIR"};
    SavedEnv _xdg {"XDG_DATA_HOME"};
    SavedEnv _home {"HOME"};
    fs::path _root;
};

}  // namespace

// Goes from the weakest source to the strongest: HOME, then XDG_DATA_HOME, then
// BEATSTAGE_DATA_DIR, then the override. Each stays set when the next is added, so every step also
// shows that the new one wins. The first two get the identifier appended, while the last two are
// used exactly as given.
TEST_F(DataFolderTest, ResolutionOrder) {
    std::string fromOverride = (_root / "override").string();
    std::string fromEnv = (_root / "env").string();
    std::string xdg = (_root / "xdg").string();
    std::string home = (_root / "home").string();
    const std::string& id = AppInfo::identifier();

    EXPECT_EQ(DataFolder::path(), home + "/.local/share/" + id);

    // XDG asks for values that are empty or relative to be ignored.
    ::setenv("XDG_DATA_HOME", "", 1);
    DataFolder::ResetForTests();
    EXPECT_EQ(DataFolder::path(), home + "/.local/share/" + id);
    ::setenv("XDG_DATA_HOME", "relative/share", 1);
    DataFolder::ResetForTests();
    EXPECT_EQ(DataFolder::path(), home + "/.local/share/" + id);

    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    DataFolder::ResetForTests();
    EXPECT_EQ(DataFolder::path(), xdg + "/" + id);

    ::setenv("BEATSTAGE_DATA_DIR", fromEnv.c_str(), 1);
    DataFolder::ResetForTests();
    EXPECT_EQ(DataFolder::path(), fromEnv);

    DataFolder::SetOverride(fromOverride);
    EXPECT_EQ(DataFolder::path(), fromOverride);
    // An empty override means none, so the choice falls back to the variable that is still set.
    DataFolder::SetOverride("");
    EXPECT_EQ(DataFolder::path(), fromEnv);

    // Asking for the data path also creates the folder, parents included, unlike the cache folder,
    // which is not made until something is stored.
    for (const auto& folder : {home + "/.local/share/" + id, xdg + "/" + id, fromEnv, fromOverride})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
}

// The cache follows the same platform rules as the data folder, in the
// cache's own places, and does not move with the data folder.
TEST_F(DataFolderTest, CacheFolderResolutionOrder) {
    // The fixture saves only the data folder's variables, so these two are saved here and restored
    // when the test ends.
    SavedEnv cacheDir{"BEATSTAGE_CACHE_DIR"}, xdgCache{"XDG_CACHE_HOME"};
    ::unsetenv("BEATSTAGE_CACHE_DIR");
    ::unsetenv("XDG_CACHE_HOME");
    const std::string home = (_root / "home").string(), xdg = (_root / "xdg-cache").string();
    const std::string fromEnv = (_root / "cache-env").string(), fromOverride = (_root / "cache-override").string();
    const std::string& id = AppInfo::identifier();
    // Moves the data folder elsewhere first, so the expectations below would fail if the cache
    // followed it.
    DataFolder::SetOverride((_root / "data").string());
    EXPECT_EQ(Engine::CacheFolder::path(), home + "/.cache/" + id);
    ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
    EXPECT_EQ(Engine::CacheFolder::path(), home + "/.cache/" + id);
    ::setenv("XDG_CACHE_HOME", xdg.c_str(), 1);
    EXPECT_EQ(Engine::CacheFolder::path(), xdg + "/" + id);
    ::setenv("BEATSTAGE_CACHE_DIR", fromEnv.c_str(), 1);
    EXPECT_EQ(Engine::CacheFolder::path(), fromEnv);
    Engine::CacheFolder::SetOverride(fromOverride);
    EXPECT_EQ(Engine::CacheFolder::path(), fromOverride);
    Engine::CacheFolder::SetOverride("");
    EXPECT_EQ(Engine::CacheFolder::path(), fromEnv);
    // Nothing is made until something is stored.
    EXPECT_FALSE(fs::exists(fromEnv));

    // A program without an identity keeps no cache unless it names one.
    ::unsetenv("BEATSTAGE_CACHE_DIR");
    AppInfo::SetIdentity("", "", "");
    // HOME is still set, so the empty result comes from the missing identity. The data folder
    // differs here: it falls back to the program's name.
    EXPECT_EQ(Engine::CacheFolder::path(), "");
    Engine::CacheFolder::SetOverride(fromOverride);
    EXPECT_EQ(Engine::CacheFolder::path(), fromOverride);
    // TearDown does not touch the cache override, so it is cleared here to keep it out of later
    // tests.
    Engine::CacheFolder::SetOverride("");
}

// The engine has no identity of its own: a program that set none must not
// write into a folder shared with every other such program.
TEST_F(DataFolderTest, WithoutAnIdentityTheFolderIsNamedAfterTheProgram) {
    AppInfo::SetIdentity("", "", "");
    // On Linux this link points at the running executable, so the expected name holds however the
    // test program is called.
    const std::string program = fs::read_symlink("/proc/self/exe").filename().string();
    EXPECT_EQ(DataFolder::path(), (_root / "home" / ".local" / "share" / program).string());
}

TEST_F(DataFolderTest, RelativeOverrideBecomesAbsolute) {
    fs::path before = fs::current_path();
    fs::current_path(_root);
    DataFolder::SetOverride("some/../data/");
    // The path is copied while the working directory is still the temporary one. The directory
    // belongs to the whole process, so it is put back before the check.
    std::string resolved = DataFolder::path();
    fs::current_path(before);
    // "some/../data/" reduces to "data" without "some" having to exist, and the trailing slash
    // goes. The root is made canonical because the working directory is reported with symbolic
    // links resolved.
    EXPECT_EQ(resolved, (fs::canonical(_root) / "data").string());
}

TEST_F(DataFolderTest, EarlierPathStaysValidAfterTheFolderMoves) {
    DataFolder::SetOverride((_root / "a").string());
    // Kept as a reference on purpose: the old text must survive the move to "b", so an override
    // may not overwrite the string already handed out.
    const std::string& first = DataFolder::path();
    DataFolder::SetOverride((_root / "b").string());
    EXPECT_EQ(DataFolder::path(), (_root / "b").string());
    EXPECT_EQ(first, (_root / "a").string());
}

TEST_F(DataFolderTest, ResolveJoinsRelativeAndPassesAbsolute) {
    std::string base = (_root / "data").string();
    DataFolder::SetOverride(base);
    struct Case {
        std::string in, out;
    };
    // An empty name gives the folder itself with no slash added, and an absolute path comes back
    // untouched.
    for (const Case& c : std::vector<Case> {{"settings.json", base + "/settings.json"},
                                            {"levels/one.json", base + "/levels/one.json"},
                                            {"", base},
                                            {"/etc/hosts", "/etc/hosts"}})
        EXPECT_EQ(DataFolder::Resolve(c.in), c.out) << c.in;
}

// Saves killed part way leave ".<name>.tmpXXXXXX" beside their targets;
// opening the folder clears those away, and only those.
TEST_F(DataFolderTest, OpeningTheFolderRemovesTheTempFilesOfKilledSavesOnly) {
    const fs::path data = _root / "data";
    struct Entry {
        const char* path;
        bool aged;    // last written long ago
        bool locked;  // a writer still holds it
        bool removed;
    };
    // A match needs a leading dot, a name, then ".tmp" and exactly six letters or digits. The near
    // misses each break one part: no dot, four characters, no name, or a hyphen. Matches are
    // cleared in the folder and one level down, but not two levels down in deep/er.
    const Entry entries[] = {
        {".settings.json.tmpAb12Cd", true, false, true},
        {"Korvel.Framework/.Game.DataItemAds.tmpQ9w8E7", true, false, true},
        {"platform/.attribution.json.tmpzzzzzz", true, false, true},
        // A save going on right now, in another process or this one.
        {"Korvel.Framework/.Game.DataTutorial.tmpFresh1", false, false, false},
        {"Korvel.Framework/.Game.DataSettings.tmpHeld00", true, true, false},
        // Not ours, or not shaped like ours.
        {"settings.json", true, false, false},
        {"screenshot0.png", true, false, false},
        {"notes.tmpAb12Cd", true, false, false},
        {".notes.tmpAb12", true, false, false},
        {".tmpAb12Cd", true, false, false},
        {".notes.tmpAb-2Cd", true, false, false},
        {"deep/er/.Game.DataItemAds.tmpQ9w8E7", true, false, false},
    };
    std::vector<int> held;
    for (const Entry& e : entries) {
        const fs::path file = data / e.path;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "partial";
        // An hour back counts as old. The Fresh1 entry skips this and holds no lock, so its recent
        // time alone must protect it.
        if (e.aged) fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
        if (e.locked) {
            int fd = ::open(file.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            // Locks taken through separate opens conflict even within one process, so the test can
            // play the other writer. Held00 is old, so only this lock keeps it.
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            held.push_back(fd);
        }
    }

    DataFolder::SetOverride(data.string());
    ::testing::internal::CaptureStderr();
    // The first request for the path opens the folder and does the clearing, so every file and
    // lock had to be in place before it.
    EXPECT_EQ(DataFolder::path(), data.string());
    ::testing::internal::GetCapturedStderr();
    // Closing a descriptor drops its lock, so this has to wait until the folder has been opened.
    for (int fd : held) ::close(fd);

    for (const Entry& e : entries) EXPECT_EQ(fs::exists(data / e.path), !e.removed) << e.path;
}

TEST_F(DataFolderTest, OpenUrlRefusesOtherSchemes) {
    std::vector<std::string> warnings;
    // The text arrives as a view, so each warning is stored as a string of its own.
    int id = Log::AddSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning) warnings.emplace_back(text);
    });
    ::testing::internal::CaptureStderr();
    // Besides other schemes, this covers a scheme with nothing after it, a missing slash, a line
    // break inside an otherwise good address, and "xhttps", which contains an accepted scheme but
    // does not start with it.
    const std::vector<std::string> refused = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com/",
        "/usr/bin/xterm",
        "--help",
        "https",
        "http:/example.com",
        "https://",
        "mailto:",
        "https://example.com/\nsecond line",
        "xhttps://example.com/",
    };
    for (const auto& url : refused) EXPECT_FALSE(Engine::OpenUrl(url)) << url;
    ::testing::internal::GetCapturedStderr();
    // The sink refers to the local warnings list, so it must be removed before the test returns.
    Log::RemoveSink(id);
    EXPECT_EQ(warnings.size(), refused.size());
}

TEST_F(DataFolderTest, OpenUrlReportsAnOpenerThatCannotStart) {
    // With an empty PATH there is no opener to find, so nothing is launched.
    SavedEnv path("PATH");
    // The folder has to exist and stay empty, so the search through PATH is a real one that finds
    // nothing.
    fs::create_directories(_root / "empty");
    ::setenv("PATH", (_root / "empty").c_str(), 1);
    ::testing::internal::CaptureStderr();
    // The address is well formed, so a false result comes from the opener that could not start and
    // not from the scheme check.
    bool opened = Engine::OpenUrl("https://example.com/");
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened);
}
