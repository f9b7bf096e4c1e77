/*
 * Tests how data blocks travel between memory and their files: first-run defaults, saves on pause
 * and quit, damaged and older files, deletion, failed writes, a restart and a kill during a save.
 * A block is one object per process, loaded on first use, so the fixture gives each test its own
 * temporary data folder and drops loaded blocks before and after it. Tests plant files through
 * KDataHelper or as raw bytes, which leaves the shared block unloaded, and then let instance()
 * read them. World's pause and quit signals trigger the saves, while s_saves and _log record the
 * outcome. Two tests fork a second process, since a restart and a kill cannot be shown within one.
 */
#include "framework/core/KDataBlock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "engine/Time.h"
#include "engine/UnsavedFiles.h"
#include "engine/World.h"
#include "framework/core/KValue.h"
#include "framework/core/MonoCallback.h"

namespace {

namespace fs = std::filesystem;
using namespace Korvel::Framework;
using Engine::World;

// Blocks append their type name here on every save, so tests see order and count.
std::vector<std::string> s_saves;

struct Item {
    bool isAds = false;
    void BindFields(ObjectGraphVisitor& v) { v.Field("isAds", isAds); }
};

// The main block under test. Its fields cover a pointer to a float, a pointer to a string, a map
// of structs and a date, so a round trip exercises each of these kinds.
class SampleBlock : public KDataBlock<SampleBlock> {
public:
    // Serves as the block's file name and as its entry in s_saves.
    static constexpr const char* TYPE_NAME = "Tests.SampleBlock";

    // Null until a file supplies it or OnInit fills it in, so tests may dereference it on a block
    // from instance() but must set it themselves on a plain local block.
    std::unique_ptr<KValue<float>> _volume;
    std::unique_ptr<KValue<std::string>> _version;
    std::map<std::string, Item> _items;
    DateTime _lastClaim = DateTime::min();
    int deletions = 0;  // not stored

    void BindFields(ObjectGraphVisitor& v) {
        v.Field("_volume", _volume);
        v.Field("_version", _version);
        v.Field("_items", _items);
        v.Field("_lastClaim", _lastClaim);
    }

protected:
    // Fills in just what loading left null. A stored volume of 0.0 therefore survives, while a
    // missing one becomes 1.0; without the null checks each load would reset the player's values.
    void OnInit() override {
        if (!_volume) _volume = std::make_unique<KValue<float>>(1.0f);
        if (!_version) _version = std::make_unique<KValue<std::string>>("");
    }
    void OnSaved() override { s_saves.push_back(TYPE_NAME); }
    void OnDeleted() override { ++deletions; }
};

// SampleBlock as a build before _version existed wrote it.
struct SampleBlockBeforeVersion {
    // _lastClaim is left out as well as _version, so a file written from this struct lacks both
    // fields.
    std::unique_ptr<KValue<float>> _volume;
    std::map<std::string, Item> _items;
    void BindFields(ObjectGraphVisitor& v) {
        v.Field("_volume", _volume);
        v.Field("_items", _items);
    }
};

// A second block, needed to check save order and to show that one block's failed write does not
// stop another's.
class OtherBlock : public KDataBlock<OtherBlock> {
public:
    static constexpr const char* TYPE_NAME = "Tests.OtherBlock";
    std::unique_ptr<KValue<int>> _count;
    void BindFields(ObjectGraphVisitor& v) { v.Field("_count", _count); }

protected:
    void OnInit() override {
        if (!_count) _count = std::make_unique<KValue<int>>(-1);
    }
    void OnSaved() override { s_saves.push_back(TYPE_NAME); }
};

// Stays unread until after the quit in the pause test. It has no OnSaved hook, so a save of it
// would show in its file and not in s_saves.
class UnreadBlock : public KDataBlock<UnreadBlock> {
public:
    static constexpr const char* TYPE_NAME = "Tests.UnreadBlock";
    int value = 0;
    void BindFields(ObjectGraphVisitor& v) { v.Field("value", value); }
};

// Clears the process-wide state that would leak from one test into the next. Tests also call it
// midway to make the next instance() read the file again, as a new run would. BulkBlock is absent
// because it is saved and loaded through KDataHelper alone and never becomes a shared block.
void ResetBlocks() {
    SampleBlock::ResetForTests();
    OtherBlock::ResetForTests();
    UnreadBlock::ResetForTests();
    MonoCallback::ResetForTests();
    Engine::UnsavedFiles::ResetForTests();
    s_saves.clear();
}

std::string BlockFile(const char* typeName) { return KDataHelper::PathOf(typeName); }

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the parent folders first, since a test may plant a file before any save has made the
// data folder. The temporary stream closes at the end of the statement, so the bytes are on file
// before the caller goes on.
void WriteRaw(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class DataBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/datablock-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        _dir = pattern;
        // The override comes before the reload, so stored settings are read again with the
        // temporary folder in place.
        Engine::DataFolder::SetOverride(_dir);
        Engine::StoredSettings::ReloadForTests();
        World::instance().Reset();
        Engine::TimeControl::Reset();
        Engine::TimeControl::UseVirtualClock(true, 1 / 60.f);
        ResetBlocks();
        // Added last, so messages from the set-up steps do not count in the tests that expect an
        // exact number of log lines. The text is copied into a string because the view need not
        // outlive the call.
        _sink = Engine::Log::AddSink([this](Engine::LogLevel, std::string_view text) { _log.emplace_back(text); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be gone before the fixture is destroyed.
        Engine::Log::RemoveSink(_sink);
        World::instance().Reset();
        ResetBlocks();
        // Runs while the override still points at the temporary folder; after the override is
        // cleared it would act on the settings of the normal data folder.
        Engine::StoredSettings::DeleteAll();
        Engine::StoredSettings::ReloadForTests();
        Engine::DataFolder::SetOverride("");
        // The error_code form keeps a failed clean-up from throwing out of the tear-down.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    // Runs a fresh process image of this test binary on one test, with the data
    // folder of this test; true when that test passed.
    bool RunChild(const char* test) {
        std::string filter = std::string("--gtest_filter=") + test;
        std::string output = _dir + "/child-output.txt";
        pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("KORVEL_DATA_BLOCK_CHILD_DIR", _dir.c_str(), 1);
            // The child's output goes to a file, with stderr joined to it below, so the parent can
            // quote it if the child fails.
            std::FILE* out = std::freopen(output.c_str(), "w", stdout);
            if (out) ::dup2(::fileno(out), STDERR_FILENO);
            ::execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Death by a signal counts as failure, and so does the exit code 127 that the child gives
        // when execl cannot start the program.
        bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!passed) {
            std::ifstream in(output);
            ADD_FAILURE() << "child " << test << " failed:\n" << std::string(std::istreambuf_iterator<char>(in), {});
        }
        return passed;
    }

    std::string _dir;
    std::vector<std::string> _log;
    int _sink = 0;
};

TEST_F(DataBlockTest, FirstRunCreatesDefaultsAndTheFirstPauseWritesTheFile) {
    SampleBlock& block = SampleBlock::instance();
    EXPECT_EQ(block._volume->value(), 1.0f);
    EXPECT_EQ(block._version->value(), "");
    EXPECT_EQ(&SampleBlock::instance(), &block) << "one block per process";
    EXPECT_FALSE(fs::exists(KDataHelper::FolderPath())) << "nothing is written until the next save";

    World::instance().SendPause(true);
    EXPECT_EQ(BlockFile("Tests.SampleBlock"), _dir + "/Korvel.Framework/Tests.SampleBlock");
    EXPECT_TRUE(fs::is_regular_file(BlockFile("Tests.SampleBlock")));
    EXPECT_TRUE(_log.empty());
}

TEST_F(DataBlockTest, SaveOfAnUnreadBlockLoadsItFirst) {
    SampleBlock stored;
    // Differs from the default of 1.0, so the checks below can tell loaded data from a fresh
    // block.
    stored._volume = std::make_unique<KValue<float>>(0.0f);
    stored._items["drum"].isAds = true;
    KDataHelper::Save(stored, SampleBlock::TYPE_NAME);

    ASSERT_FALSE(SampleBlock::isLoaded());
    SampleBlock::Save();
    EXPECT_TRUE(SampleBlock::isLoaded());
    EXPECT_EQ(SampleBlock::instance()._volume->value(), 0.0f);
    // Load builds a separate object from the file, so this checks what is on disk and not the
    // block in memory.
    auto reread = KDataHelper::Load<SampleBlock>(SampleBlock::TYPE_NAME);
    ASSERT_TRUE(reread);
    EXPECT_TRUE(reread->_items.at("drum").isAds) << "the stored data was written back, not a fresh block";
}

// Starting afresh must not cost the player the only copy of what the file
// held: it is moved aside for a person (or a later build) to look at, and the
// log says so, naming the file.
TEST_F(DataBlockTest, UnreadableFilesAreKeptAsideAndLoggedThenLoadAsFreshDefaults) {
    SampleBlock sample;
    sample._volume = std::make_unique<KValue<float>>(0.0f);
    std::string good = WriteObjectGraph(sample);
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // Uses the field name _volume for a plain int where SampleBlock expects a pointer to a KValue
    // of float: the file is well formed but does not fit the block.
    struct VolumeAsInt {
        int _volume = 0;
        void BindFields(ObjectGraphVisitor& v) { v.Field("_volume", _volume); }
    } wrongKind;
    std::string otherKind = WriteObjectGraph(wrongKind);

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"zero length", ""},
        {"random bytes", noise},
        {"cut short", good.substr(0, good.size() - 3)},
        {"missing its last byte", good.substr(0, good.size() - 1)},
        {"a member of another kind", otherKind},
        {"plain text", "volume=0\n"},
    };
    const std::string file = BlockFile(SampleBlock::TYPE_NAME);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the block loaded by the previous case; otherwise instance() would return it
        // without looking at the new bytes.
        ResetBlocks();
        _log.clear();
        WriteRaw(file, c.bytes);
        SampleBlock& block = SampleBlock::instance();
        EXPECT_EQ(block._volume->value(), 1.0f);
        EXPECT_TRUE(block._items.empty());
        ASSERT_EQ(_log.size(), 1u);
        EXPECT_NE(_log[0].find(file), std::string::npos) << _log[0];
        EXPECT_NE(_log[0].find("damaged"), std::string::npos) << _log[0];
        // An earlier kept copy gives way to the newest damage.
        EXPECT_EQ(ReadFile(file + ".damaged"), c.bytes);
        // The damaged file was moved, not copied, so its old place is free for the next save.
        EXPECT_FALSE(fs::exists(file));
        SampleBlock::Save();
        EXPECT_EQ(ReadFile(file + ".damaged"), c.bytes) << "the next save leaves the kept copy alone";
    }

    // A folder in the file's place is not the player's data: it is named in
    // the log and left where it is.
    ResetBlocks();
    _log.clear();
    // Removes the file saved by the last case, because create_directories cannot make a folder
    // where a file stands.
    fs::remove(file);
    fs::create_directories(file + "/in-the-way");
    EXPECT_EQ(SampleBlock::instance()._volume->value(), 1.0f);
    ASSERT_EQ(_log.size(), 1u);
    EXPECT_NE(_log[0].find(file), std::string::npos) << _log[0];
    EXPECT_TRUE(fs::is_directory(file + "/in-the-way"));

    // No file at all is a first run, not damage.
    ResetBlocks();
    _log.clear();
    fs::remove_all(file);
    SampleBlock::instance();
    // The streamed message is evaluated only if the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(_log.empty()) << _log.front();
}

TEST_F(DataBlockTest, AFileFromBeforeAFieldExistedLoadsWithThatFieldAtItsDefault) {
    SampleBlockBeforeVersion old;
    old._volume = std::make_unique<KValue<float>>(0.0f);
    old._items["bass"].isAds = true;
    // Saved under SampleBlock's name so that the file lands where SampleBlock looks for it.
    KDataHelper::Save(old, SampleBlock::TYPE_NAME);

    SampleBlock& block = SampleBlock::instance();
    EXPECT_EQ(block._volume->value(), 0.0f);
    EXPECT_TRUE(block._items.at("bass").isAds);
    // OnInit supplies the missing _version after the load, while _lastClaim simply keeps its
    // member initializer.
    ASSERT_TRUE(block._version);
    EXPECT_EQ(block._version->value(), "");
    EXPECT_EQ(block._lastClaim, DateTime::min());
}

TEST_F(DataBlockTest, PauseWritesEachLoadedBlockOnceInFirstReadOrderResumeNothingQuitOnceMore) {
    // The order of these two reads sets the save order expected below. The test of a file that
    // cannot be replaced reads them the other way round and expects the reverse.
    OtherBlock::instance();
    SampleBlock::instance();

    World::instance().SendPause(true);
    EXPECT_EQ(s_saves, (std::vector<std::string>{"Tests.OtherBlock", "Tests.SampleBlock"}));
    EXPECT_TRUE(fs::exists(BlockFile(OtherBlock::TYPE_NAME)));
    EXPECT_FALSE(fs::exists(BlockFile(UnreadBlock::TYPE_NAME))) << "a block never read is never written";

    // With both files gone, a write caused by the resume, the focus change or the step would show
    // as a file coming back.
    fs::remove(BlockFile(OtherBlock::TYPE_NAME));
    fs::remove(BlockFile(SampleBlock::TYPE_NAME));
    World::instance().SendPause(false);
    World::instance().SendFocus(true);
    World::instance().Step();
    EXPECT_EQ(s_saves.size(), 2u);
    EXPECT_FALSE(fs::exists(BlockFile(OtherBlock::TYPE_NAME)));

    World::instance().Quit();
    EXPECT_EQ(s_saves, (std::vector<std::string>{"Tests.OtherBlock", "Tests.SampleBlock", "Tests.OtherBlock",
                                                 "Tests.SampleBlock"}));
    EXPECT_TRUE(fs::exists(BlockFile(SampleBlock::TYPE_NAME)));
    EXPECT_FALSE(UnreadBlock::isLoaded());

    // After the hub's quit hook there is no hub to join; the block still loads.
    EXPECT_EQ(UnreadBlock::instance().value, 0);
    EXPECT_EQ(MonoCallback::instance(), nullptr);
}

TEST_F(DataBlockTest, DeleteDropsTheBlockAndItsFileAndTheOldListenersKeepSaving) {
    SampleBlock& first = SampleBlock::instance();
    first._version->SetValue("1.0");
    SampleBlock::Save();
    ASSERT_TRUE(fs::exists(BlockFile(SampleBlock::TYPE_NAME)));

    SampleBlock::Delete();
    // Reads the block through the old reference, so this relies on the dropped object outliving
    // Delete.
    EXPECT_EQ(first.deletions, 1);
    EXPECT_FALSE(SampleBlock::isLoaded());
    EXPECT_FALSE(fs::exists(BlockFile(SampleBlock::TYPE_NAME)));
    // Forgets the explicit save above, so the counts below cover pauses alone.
    s_saves.clear();

    // The dropped block's listener makes and writes a fresh block; the fresh
    // one joins the hub too, so later pauses write it twice.
    World::instance().SendPause(true);
    // The fresh block joins the hub during this pause but is not called in it, hence one save and
    // not two.
    EXPECT_EQ(s_saves.size(), 1u);
    ASSERT_TRUE(SampleBlock::isLoaded());
    EXPECT_EQ(SampleBlock::instance()._version->value(), "");
    EXPECT_TRUE(fs::exists(BlockFile(SampleBlock::TYPE_NAME)));
    World::instance().SendPause(true);
    // One save from the first pause plus two from the second, where the old listener and the new
    // one each save the current block.
    EXPECT_EQ(s_saves.size(), 1u + 2u);

    fs::remove(BlockFile(SampleBlock::TYPE_NAME));
    EXPECT_NO_THROW(SampleBlock::Delete()) << "no file: only the object is dropped";
    EXPECT_FALSE(SampleBlock::isLoaded());
}

TEST_F(DataBlockTest, DeleteAllClearsStoredSettingsAndBlockFilesButKeepsFoldersAndLoadedBlocks) {
    Engine::StoredSettings::SetInt("pref_count_play", 3);
    Engine::StoredSettings::SetString("KorvelSdk.Log.clientId", "abc");
    SampleBlock::instance()._version->SetValue("2.0");
    SampleBlock::Save();
    std::string folder = KDataHelper::FolderPath();
    // Stands for a temporary file that an interrupted save left beside the block files; DeleteAll
    // has to remove it too.
    WriteRaw(folder + "/.Tests.SampleBlock.tmpAbc123", "left by a kill");
    // Shows that DeleteAll removes files directly in the folder and does not descend into
    // subfolders.
    WriteRaw(folder + "/nested/keep.bin", "x");

    KDataHelper::DeleteAll();
    EXPECT_FALSE(Engine::StoredSettings::HasKey("pref_count_play"));
    EXPECT_FALSE(Engine::StoredSettings::HasKey("KorvelSdk.Log.clientId"));
    EXPECT_FALSE(fs::exists(BlockFile(SampleBlock::TYPE_NAME)));
    EXPECT_FALSE(fs::exists(folder + "/.Tests.SampleBlock.tmpAbc123"));
    EXPECT_TRUE(fs::exists(folder + "/nested/keep.bin"));
    EXPECT_TRUE(fs::is_directory(folder));

    ASSERT_TRUE(SampleBlock::isLoaded());
    // The loaded block was untouched by DeleteAll, so the next pause writes its 2.0 back to disk.
    World::instance().SendPause(true);
    auto reread = KDataHelper::Load<SampleBlock>(SampleBlock::TYPE_NAME);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->_version->value(), "2.0");

    fs::remove_all(folder);
    EXPECT_NO_THROW(KDataHelper::DeleteAll()) << "no folder: nothing to remove";
}

TEST_F(DataBlockTest, AFileThatCannotBeReplacedFailsAloneAndIsNamedInTheLog) {
    SampleBlock::instance();
    OtherBlock::instance();
    const std::string file = BlockFile(SampleBlock::TYPE_NAME);
    // A non-empty folder where the sample block's file goes cannot be
    // replaced, not even by root.
    WriteRaw(file + "/occupied", "x");
    _log.clear();

    EXPECT_THROW(SampleBlock::Save(), DataWriteError) << "an explicit Save still reports to its caller";
    EXPECT_FALSE(SampleBlock::TrySave());
    // One line for the two failed calls together, so the throwing Save and TrySave do not both
    // log.
    ASSERT_EQ(_log.size(), 1u);
    EXPECT_NE(_log[0].find(file), std::string::npos) << _log[0];

    // The first block's failure keeps neither a pause nor the quit from
    // saving the block after it.
    for (auto send : {+[] { World::instance().SendPause(true); }, +[] { World::instance().Quit(); }}) {
        s_saves.clear();
        _log.clear();
        fs::remove(BlockFile(OtherBlock::TYPE_NAME));
        send();
        // SampleBlock appears although its write fails, so an entry in s_saves shows that OnSaved
        // ran, not that a file was written.
        EXPECT_EQ(s_saves, (std::vector<std::string>{"Tests.SampleBlock", "Tests.OtherBlock"}));
        EXPECT_TRUE(fs::exists(BlockFile(OtherBlock::TYPE_NAME)));
        ASSERT_EQ(_log.size(), 1u);
        EXPECT_NE(_log[0].find(file), std::string::npos) << _log[0];
        // The file is listed once, however many saves of it have failed by now.
        EXPECT_EQ(Engine::UnsavedFiles::list(), std::vector<std::string>{file});
    }

    // Once the file can be written again it no longer counts as unsaved.
    fs::remove_all(file);
    EXPECT_TRUE(SampleBlock::TrySave());
    EXPECT_TRUE(Engine::UnsavedFiles::list().empty());

    // A type name becomes part of a path, so one that would climb out of the data folder is
    // refused with an exception.
    EXPECT_THROW(KDataHelper::Save(OtherBlock::instance(), "../escape"), std::invalid_argument);
}

// The restart: the values reach a new process image through the file alone.
TEST_F(DataBlockTest, ABlockSurvivesARestartOfTheProgram) {
    SampleBlock& block = SampleBlock::instance();
    block._volume->SetValue(0.0f);
    block._version->SetValue("1.4.2");
    block._items["skin_guitar"].isAds = true;
    block._items["skin_drum"].isAds = false;
    // Uses digits down to single nanoseconds, so any rounding on the way through the file would
    // fail the child's comparison.
    block._lastClaim = DateTime(std::chrono::nanoseconds(1'718'000'000'123'456'789));
    World::instance().SendPause(true);

    ASSERT_TRUE(RunChild("DataBlockChild.ReadsTheParentsBlockAndSavesAtQuit"));

    // Drops the parent's copy so that instance() reads what the child saved: the two skins plus
    // from_child make three items.
    ResetBlocks();
    EXPECT_EQ(SampleBlock::instance()._items.size(), 3u);
    EXPECT_TRUE(SampleBlock::instance()._items.at("from_child").isAds);
}

// Uses no fixture, because SetUp would switch to a new empty folder and the child has to work in
// its parent's.
TEST(DataBlockChild, ReadsTheParentsBlockAndSavesAtQuit) {
    const char* dir = std::getenv("KORVEL_DATA_BLOCK_CHILD_DIR");
    // In an ordinary run of all tests the variable is not set, and this case is skipped.
    if (!dir) GTEST_SKIP() << "runs in the child process of ABlockSurvivesARestartOfTheProgram";
    Engine::DataFolder::SetOverride(dir);
    ASSERT_FALSE(SampleBlock::isLoaded());

    SampleBlock& block = SampleBlock::instance();
    EXPECT_EQ(block._volume->value(), 0.0f);
    EXPECT_EQ(block._version->value(), "1.4.2");
    // Stops the test on a wrong count before at() could throw on a missing key.
    ASSERT_EQ(block._items.size(), 2u);
    EXPECT_TRUE(block._items.at("skin_guitar").isAds);
    EXPECT_FALSE(block._items.at("skin_drum").isAds);
    EXPECT_EQ(block._lastClaim, DateTime(std::chrono::nanoseconds(1'718'000'000'123'456'789)));

    block._items["from_child"].isAds = true;
    World::instance().Quit();
}

// A block whose every save is consistent in itself, so a mix of two saves
// shows. The payload is large so that a good share of each save is spent
// writing the file, where a kill does harm.
class BulkBlock : public KDataBlock<BulkBlock> {
public:
    static constexpr const char* TYPE_NAME = "Tests.BulkBlock";
    // 1 << 20 is 1,048,576 bytes.
    static constexpr size_t PAYLOAD = 1 << 20;
    int generation = 0;
    std::string payload;
    std::map<std::string, int> entries;
    void BindFields(ObjectGraphVisitor& v) {
        v.Field("generation", generation);
        v.Field("payload", payload);
        v.Field("entries", entries);
    }
    // Stamps one number on all three fields. For g = 1000 the payload is a million-odd copies of
    // 'm', since 1000 % 26 is 12, and all 100 entries hold 1000. The keys are the same each time,
    // so the map stays at 100 entries.
    void Fill(int g) {
        generation = g;
        payload.assign(PAYLOAD, static_cast<char>('a' + g % 26));
        for (int i = 0; i < 100; ++i) entries["entry_" + std::to_string(i)] = g;
    }
    // True only if size, entry count, entry values and payload letter all agree with generation,
    // so parts of two different saves are caught.
    bool Whole() const {
        if (payload.size() != PAYLOAD || entries.size() != 100) return false;
        for (const auto& [key, g] : entries)
            if (g != generation) return false;
        return payload.find_first_not_of(static_cast<char>('a' + generation % 26)) == std::string::npos;
    }
};

TEST_F(DataBlockTest, AKillDuringASaveLeavesTheOldOrTheNewFileWhole) {
    // Puts a whole file in place first, so a kill during the child's first save would still leave
    // something to load.
    BulkBlock first;
    first.Fill(0);
    KDataHelper::Save(first, BulkBlock::TYPE_NAME);
    std::mt19937 random(99);
    int lastSeen = 0;
    for (int round = 1; round <= 10; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFds[0]);
            BulkBlock block;
            // Starting at round * 1000 keeps the generations of different rounds apart. The loop
            // has no end of its own; the parent's kill stops it.
            for (int g = round * 1000;; ++g) {
                block.Fill(g);
                KDataHelper::Save(block, BulkBlock::TYPE_NAME);
                char done = 1;
                // The byte is sent after Save returns, so each one the parent reads confirms a
                // finished save. On a failed write, _exit leaves without running the fixture's
                // tear-down, which would delete the folder shared with the parent.
                if (::write(pipeFds[1], &done, 1) != 1) ::_exit(0);
            }
        }
        ::close(pipeFds[1]);
        int wanted = 1 + static_cast<int>(random() % 2);
        char done = 0;
        // Blocks until one or two saves are confirmed, so the kill cannot come before the child
        // has replaced the previous round's file.
        for (int i = 0; i < wanted; ++i) ASSERT_EQ(::read(pipeFds[0], &done, 1), 1);
        // Part way into the next save, at a different point each round.
        ::usleep(random() % 20000);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(pipeFds[0]);

        auto loaded = KDataHelper::Load<BulkBlock>(BulkBlock::TYPE_NAME);
        ASSERT_TRUE(loaded) << "round " << round << ": the file is damaged";
        ASSERT_TRUE(loaded->Whole()) << "round " << round;
        // In round 3 with two confirmed saves, generations 3000 and 3001 are finished, so the file
        // must hold at least 3 * 1000 + 2 - 1 = 3001. A later one is fine, as the child may have
        // finished more saves before the kill.
        EXPECT_GE(loaded->generation, round * 1000 + wanted - 1) << "round " << round;
        EXPECT_GT(loaded->generation, lastSeen);
        lastSeen = loaded->generation;
    }
}

}  // namespace
