/*
 * Drives the static settings store through a real settings.json in a fresh temporary folder, with
 * values going out through Save and coming back after ReloadForTests has dropped what memory held.
 * The fixture points DataFolder at that folder and collects error-level log lines, so a test can
 * check both what was read and what was reported. The store, the log and the folder override are
 * process-wide, hence the set-up and tear-down around each test. The last test forks a writer
 * process and kills it at random moments to check that a save is atomic.
 */
#include "engine/AtomicFile.h"
#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/StoredSettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <variant>
#include <vector>

using Engine::DataFolder;
using Engine::Log;
using Engine::LogLevel;
using Engine::StoredSettings;
namespace fs = std::filesystem;

namespace {

// Copies the float's bytes, since reading it through a uint32_t pointer would break the aliasing
// rules. Comparing bits tells -0.0f (0x80000000) from 0.0f (0), which == treats as equal.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

class StoredSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetFileEnabled(false);
        // mkdtemp writes the folder's final name over the X's, so this has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/settingstest-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        _dir = name;
        _file = _dir / "settings.json";
        DataFolder::SetOverride(_dir.string());
        // Keeps error lines alone; warnings and lower levels do not count in the tests' checks of
        // _errors.
        _sink = Log::AddSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) _errors.emplace_back(text);
        });
        // Drops what an earlier test left in memory, now that the override names the new folder.
        StoredSettings::ReloadForTests();
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to go before the fixture is destroyed.
        Log::RemoveSink(_sink);
        StoredSettings::ReloadForTests();
        DataFolder::ResetForTests();
        fs::remove_all(_dir);
    }

    // Keeps stderr quiet for lines the test expects.
    void Reload() {
        ::testing::internal::CaptureStderr();
        StoredSettings::ReloadForTests();
        // Touches the store so that a read put off until first access happens while stderr is
        // still captured and its errors are already in _errors. The key asked for does not matter.
        StoredSettings::HasKey("");
        ::testing::internal::GetCapturedStderr();
    }

    fs::path _dir;
    fs::path _file;
    int _sink = 0;
    std::vector<std::string> _errors;
};

using Value = std::variant<std::string, int32_t, float>;

// The alternative held by the variant picks the setter. With three alternatives, the last branch
// can hold nothing but a float, so std::get cannot throw there.
void Store(const std::string& key, const Value& value) {
    if (auto s = std::get_if<std::string>(&value)) StoredSettings::SetString(key, *s);
    else if (auto i = std::get_if<int32_t>(&value)) StoredSettings::SetInt(key, *i);
    else StoredSettings::SetFloat(key, std::get<float>(value));
}

// Reads with the getter of the value's own type, passing defaults that no table entry holds, so a
// getter that falls back to its default cannot pass. A failed ASSERT leaves just this helper, and
// the caller's loop goes on to the next key.
void ExpectStored(const std::string& key, const Value& value) {
    SCOPED_TRACE("key \"" + key + "\"");
    ASSERT_TRUE(StoredSettings::HasKey(key));
    if (auto s = std::get_if<std::string>(&value)) {
        EXPECT_EQ(StoredSettings::GetString(key, "<missing>"), *s);
    } else if (auto i = std::get_if<int32_t>(&value)) {
        EXPECT_EQ(StoredSettings::GetInt(key, -77), *i);
    } else {
        // Compared bit for bit: -0 and NaN must come back as they went in.
        float expected = std::get<float>(value);
        float got = StoredSettings::GetFloat(key, -77.0f);
        // NaN is unequal to itself and has many bit patterns, so being a NaN is enough here.
        if (std::isnan(expected)) EXPECT_TRUE(std::isnan(got));
        else EXPECT_EQ(Bits(got), Bits(expected)) << got << " vs " << expected;
    }
}

}  // namespace

TEST_F(StoredSettingsTest, ValuesSurviveSaveAndReload) {
    const std::vector<std::pair<std::string, Value>> table = {
        {"name", std::string("player one")},
        {"", std::string("empty key")},
        {"empty value", std::string()},
        {"quotes \"and\" \\backslashes\\", std::string("{\"json\": [1, 2]}\\n")},
        {"multi\nline\tkey", std::string("line one\nline two\r\n")},
        {"ключ 🎵", std::string("значение ♪ 日本語 🎧")},
        {"nul", std::string("a\0b", 3)},
        {"version", std::string("keys that look like the file's own fields")},
        {"entries", int32_t {3}},
        {"zero", int32_t {0}},
        {"negative", int32_t {-1}},
        {"int max", int32_t {INT32_MAX}},
        {"int min", int32_t {INT32_MIN}},
        {"tenth", 0.1f},
        {"third", 1.0f / 3.0f},
        {"whole float", 2.0f},
        {"negative zero", -0.0f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"float max", std::numeric_limits<float>::max()},
        {"float lowest", std::numeric_limits<float>::lowest()},
        {"infinity", std::numeric_limits<float>::infinity()},
        {"minus infinity", -std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
    };
    // The whole table is stored before the one save, so awkward keys such as the empty one or
    // "version" must also live side by side in the same file.
    for (const auto& [key, value] : table) Store(key, value);
    ASSERT_TRUE(StoredSettings::Save());
    ASSERT_TRUE(fs::exists(_file));

    StoredSettings::ReloadForTests();
    for (const auto& [key, value] : table) ExpectStored(key, value);
    EXPECT_TRUE(_errors.empty());
}

TEST_F(StoredSettingsTest, GetterOfAnotherTypeGivesItsDefault) {
    StoredSettings::SetInt("i", 5);
    StoredSettings::SetFloat("f", 1.5f);
    StoredSettings::SetString("s", "7");
    // No getter converts: the int 5 read as a float gives the caller's -1, and further down the
    // text "7" read as an int gives 0, the default when none is passed.
    EXPECT_EQ(StoredSettings::GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(StoredSettings::GetString("i", "d"), "d");
    EXPECT_EQ(StoredSettings::GetInt("f", -1), -1);
    EXPECT_EQ(StoredSettings::GetString("f"), "");
    EXPECT_EQ(StoredSettings::GetInt("s"), 0);
    EXPECT_EQ(StoredSettings::GetFloat("s"), 0.0f);
    EXPECT_EQ(StoredSettings::GetInt("missing", 9), 9);

    // Setting another type replaces the value and its type.
    StoredSettings::SetString("i", "now text");
    EXPECT_EQ(StoredSettings::GetInt("i", -1), -1);
    EXPECT_EQ(StoredSettings::GetString("i"), "now text");

    // Types survive the file too.
    ASSERT_TRUE(StoredSettings::Save());
    StoredSettings::ReloadForTests();
    EXPECT_EQ(StoredSettings::GetInt("f", -1), -1);
    EXPECT_EQ(StoredSettings::GetFloat("f"), 1.5f);
    EXPECT_EQ(StoredSettings::GetInt("s", -1), -1);
}

TEST_F(StoredSettingsTest, DeletionsAreSaved) {
    StoredSettings::SetInt("a", 1);
    StoredSettings::SetInt("b", 2);
    StoredSettings::SetInt("c", 3);
    StoredSettings::DeleteKey("b");
    // Deleting a key that does not exist is harmless and does not stop the save that follows.
    StoredSettings::DeleteKey("never there");
    ASSERT_TRUE(StoredSettings::Save());
    StoredSettings::ReloadForTests();
    EXPECT_TRUE(StoredSettings::HasKey("a"));
    EXPECT_FALSE(StoredSettings::HasKey("b"));

    StoredSettings::DeleteAll();
    EXPECT_FALSE(StoredSettings::HasKey("a"));
    ASSERT_TRUE(StoredSettings::Save());
    StoredSettings::ReloadForTests();
    EXPECT_FALSE(StoredSettings::HasKey("a"));
    EXPECT_FALSE(StoredSettings::HasKey("c"));
}

TEST_F(StoredSettingsTest, ExistingFileIsReadOnFirstAccess) {
    // As a person might edit it: a float written as a whole number.
    ASSERT_TRUE(Engine::WriteFileAtomically(_file.string(), R"({
        "version": 1,
        "entries": {
            "volume": {"type": "float", "value": 1},
            "level": {"type": "int", "value": 12},
            "name": {"type": "string", "value": "é\"x"}
        }
    })"));
    StoredSettings::ReloadForTests();
    // JSON reads a bare 1 as an integer; the entry's declared type decides, so the float getter
    // must accept it.
    EXPECT_EQ(StoredSettings::GetFloat("volume"), 1.0f);
    EXPECT_EQ(StoredSettings::GetInt("level"), 12);
    EXPECT_EQ(StoredSettings::GetString("name"), "é\"x");

    // Saving keeps what was read; it never starts from an empty set.
    StoredSettings::SetInt("extra", 1);
    // The file is rewritten from memory, so "level" survives only if the old entries were loaded
    // before "extra" was added.
    ASSERT_TRUE(StoredSettings::Save());
    StoredSettings::ReloadForTests();
    EXPECT_EQ(StoredSettings::GetInt("level"), 12);
    EXPECT_EQ(StoredSettings::GetInt("extra"), 1);
    EXPECT_TRUE(_errors.empty());
}

TEST_F(StoredSettingsTest, DamagedFileGivesEmptySettingsAndAnError) {
    StoredSettings::SetString("k", std::string(200, 'v'));
    ASSERT_TRUE(StoredSettings::Save());
    // A good file holding "k" is the source of the half-length case below, which loses its closing
    // braces.
    std::string whole = *Engine::ReadWholeFile(_file.string());

    // Covers text that is not JSON, valid JSON of the wrong shape, and a missing or unknown
    // version. The 100000 open brackets would exhaust the stack of a parser that recursed once per
    // level. The last string needs an explicit length because it contains a NUL; the 12 bytes
    // include the literal's terminator.
    const std::vector<std::string> damaged = {
        "",
        "{",
        "not json at all",
        whole.substr(0, whole.size() / 2),
        "[]",
        "42",
        R"({"version": 1})",
        R"({"version": 1, "entries": []})",
        R"({"version": 99, "entries": {}})",
        R"({"entries": {"k": {"type": "int", "value": 1}}})",
        std::string(100000, '['),
        std::string("\xff\xfe\x00garbage\x80", 12),
    };
    for (const auto& content : damaged) {
        SCOPED_TRACE("file: " + content.substr(0, 40));
        ASSERT_TRUE(Engine::WriteFileAtomically(_file.string(), content));
        // Cleared for each case, so that exactly one error has to come from this file's load. An
        // empty file counts as damaged too.
        _errors.clear();
        Reload();
        EXPECT_FALSE(StoredSettings::HasKey("k"));
        EXPECT_EQ(_errors.size(), 1u);
        // Kept for a person to look at; the next save starts clean.
        EXPECT_TRUE(fs::exists(_dir / "settings.json.damaged"));
        StoredSettings::SetInt("after", 1);
        ASSERT_TRUE(StoredSettings::Save());
        Reload();
        EXPECT_EQ(StoredSettings::GetInt("after"), 1);
    }
}

TEST_F(StoredSettingsTest, DamagedEntriesAreSkippedOthersKept) {
    ASSERT_TRUE(Engine::WriteFileAtomically(_file.string(), R"({
        "version": 1,
        "entries": {
            "good": {"type": "int", "value": 4},
            "too big": {"type": "int", "value": 4294967296},
            "fraction": {"type": "int", "value": 1.5},
            "float too big": {"type": "float", "value": 1e300},
            "not a number": {"type": "float", "value": "many"},
            "string as int": {"type": "string", "value": 3},
            "unknown type": {"type": "colour", "value": "red"},
            "no value": {"type": "int"},
            "bare": 5
        }
    })"));
    Reload();
    // The bad values must be refused, not squeezed in: 4294967296 is 2^32 and would wrap to 0 in
    // 32 bits, 1.5 would be cut to 1, and 1e300 lies far beyond the largest float, about 3.4e38.
    EXPECT_EQ(StoredSettings::GetInt("good"), 4);
    for (const char* key : {"too big", "fraction", "float too big", "not a number", "string as int", "unknown type",
                            "no value", "bare"})
        EXPECT_FALSE(StoredSettings::HasKey(key)) << key;
    // Nine entries, one good: the eight skipped ones share a single error line that gives their
    // count. The size is asserted first because the next line indexes the vector.
    ASSERT_EQ(_errors.size(), 1u);
    EXPECT_NE(_errors[0].find("skipped 8"), std::string::npos) << _errors[0];
}

TEST_F(StoredSettingsTest, TextThatIsNotUtf8StillSaves) {
    // The byte 0xff cannot occur in UTF-8. The literal is split because "\xffb" would be read as
    // one longer hex escape.
    StoredSettings::SetString("bad", "a\xff" "b");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(StoredSettings::Save());
    ::testing::internal::GetCapturedStderr();
    StoredSettings::ReloadForTests();
    // The bad byte comes back as U+FFFD, encoded EF BF BD, so the text read after a reload differs
    // from the text that was set.
    EXPECT_EQ(StoredSettings::GetString("bad"), "a\xEF\xBF\xBD" "b");
}

TEST_F(StoredSettingsTest, SaveFailureIsReportedAndKeepsMemory) {
    fs::path blocked = _dir / "blocked";
    ASSERT_TRUE(Engine::WriteFileAtomically(blocked.string(), "a file, not a folder"));
    // A plain file stands where the data folder should be, so nothing can be created beneath it.
    DataFolder::SetOverride(blocked.string());
    Reload();
    StoredSettings::SetInt("kept", 3);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(StoredSettings::Save());
    ::testing::internal::GetCapturedStderr();
    // One error for the load and the save together: finding no settings file is not reported, the
    // failed save is.
    EXPECT_EQ(_errors.size(), 1u);
    EXPECT_EQ(StoredSettings::GetInt("kept"), 3);
}

namespace {

// Each save's values all derive from one counter, so a file mixing two saves,
// or cut short, cannot pass the check.
std::string Payload(int32_t n) {
    // Quotes, a two-byte letter and a newline make the writer escape and encode throughout.
    std::string piece = std::to_string(n) + " \"é\"\n";
    std::string out;
    // The length grows with n, so successive files differ in size. For n = 1 it is 331, and 48
    // pieces of 7 bytes give 336; from n = 3052 on the cap of 400000 applies.
    size_t length = std::min<size_t>(200 + static_cast<size_t>(n) * 131, 400000);
    while (out.size() < length) out += piece;
    return out;
}

// Runs in the forked child and must not return into the test framework, so it ends by a signal or
// by _exit, which skips the exit handlers and stream buffers copied from the parent.
[[noreturn]] void RunWriter() {
    alarm(60);  // never outlive a parent that died
    // The child inherits the parent's memory, so it reloads and carries on from the counter in the
    // file.
    StoredSettings::ReloadForTests();
    int32_t n = StoredSettings::GetInt("counter", 0);
    for (;;) {
        ++n;
        StoredSettings::SetInt("counter", n);
        StoredSettings::SetString("payload", Payload(n));
        StoredSettings::SetFloat("half", static_cast<float>(n) * 0.5f);
        // Rewrites five keys in turn: n = 7 puts "7" in "key 2".
        StoredSettings::SetString("key " + std::to_string(n % 5), std::to_string(n));
        // A failed save ends the writer with a normal exit, which the parent tells apart from its
        // own kill.
        if (!StoredSettings::Save()) _exit(3);
    }
}

}  // namespace

TEST_F(StoredSettingsTest, KilledWriterLeavesOldOrNewFileWhole) {
    SCOPED_TRACE(::testing::Message() << "random seed " << Engine::Random::seed());
    int32_t last = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) RunWriter();

        if (round == 0) {
            // Make sure the writer gets going at all before the kills start.
            for (int i = 0; i < 2000 && !fs::exists(_file); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A random 0.5 to 30 ms lets the kills land at different points of the load, save and
        // rename cycle.
        std::this_thread::sleep_for(std::chrono::microseconds(Engine::Random::Range(500, 30000)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        // Once the child is reaped it can no longer touch the file, so the read below sees a
        // settled state.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended by itself: " << status;

        _errors.clear();
        StoredSettings::ReloadForTests();
        // The default -1 is below any value of last, so a lost file or counter fails the check
        // against last.
        int32_t n = StoredSettings::GetInt("counter", -1);
        ASSERT_TRUE(_errors.empty()) << _errors.front();
        // Equal is allowed, as the writer may die before its first save of the round. A smaller
        // number would mean a finished save was lost.
        ASSERT_GE(n, last);
        EXPECT_EQ(StoredSettings::GetString("payload"), Payload(n));
        EXPECT_EQ(StoredSettings::GetFloat("half"), static_cast<float>(n) * 0.5f);
        EXPECT_EQ(StoredSettings::GetString("key " + std::to_string(n % 5)), std::to_string(n));
        last = n;
    }
    EXPECT_GT(last, 0);
}
