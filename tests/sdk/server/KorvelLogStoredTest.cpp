// What the log client reads from outside: the service's answers (text fields
// capped) and its own stored queue of undelivered calls. No network here.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "LogAnswers.h"
#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "engine/World.h"
#include "sdk/server/KorvelLog.h"
#include "sdk/server/KorvelLogQueueFile.h"

namespace {

using Korvel::KorvelLog;
using Korvel::KorvelLogQueueFile;
using Korvel::SessionStartResponse;

// Adds the quotes but escapes nothing, so the text must hold no quote, backslash or control
// character. The table passes runs of one letter and a plain URL, which need no escaping.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// One row of the table: the raw JSON body and whether the reader must accept it. The name becomes
// part of the test's name, so GoogleTest needs it unique and made of letters, digits or
// underscores.
struct SessionAnswerCase {
    const char* name;
    std::string body;
    bool readable;
};

class SessionAnswerTest : public testing::TestWithParam<SessionAnswerCase> {};

// A session id or base URL of any length used to be taken as it came, up to
// whatever the body held.
TEST_P(SessionAnswerTest, TextFieldsAreCapped) {
    const auto& c = GetParam();
    // An oversized field makes the whole answer unreadable: the reader gives back no value, not an
    // answer with the text cut short.
    const std::optional<SessionStartResponse> answer = Korvel::Detail::ReadSessionStartResponse(c.body);
    EXPECT_EQ(answer.has_value(), c.readable);
}

const std::string ID_AT_CAP(SessionStartResponse::MAX_SESSION_ID_BYTES, 'a');
const std::string URL_AT_CAP = "http://h/" + std::string(SessionStartResponse::MAX_BASE_URL_BYTES - 9, 'p');

INSTANTIATE_TEST_SUITE_P(
    Table, SessionAnswerTest,
    testing::Values(
        SessionAnswerCase{"IdAtTheCap", R"({"status":0,"sessionId":)" + Quoted(ID_AT_CAP) + "}", true},
        SessionAnswerCase{"IdOverTheCap", R"({"status":0,"sessionId":)" + Quoted(ID_AT_CAP + "a") + "}", false},
        SessionAnswerCase{"BaseUrlAtTheCap", R"({"status":1,"baseUrl":)" + Quoted(URL_AT_CAP) + "}", true},
        SessionAnswerCase{"BaseUrlOverTheCap", R"({"status":1,"baseUrl":)" + Quoted(URL_AT_CAP + "p") + "}", false},
        SessionAnswerCase{"MessageOverTheCap",
                          R"({"status":0,"sessionId":"s","message":)" +
                              Quoted(std::string(Korvel::Response::MAX_MESSAGE_BYTES + 1, 'm')) + "}",
                          false}),
    [](const testing::TestParamInfo<SessionAnswerCase>& info) { return std::string(info.param.name); });

// One stored text and what parsing must make of it. The calls count is compared just for readable
// rows; the others carry 0 as a filler.
struct QueueTextCase {
    const char* name;
    const char* text;
    bool readable;
    size_t calls;
};

// A list with one entry of the wrong kind is refused as a whole, so a caller gets either the full
// list or nothing. The second half sends two URLs through Format and Parse and expects them back
// unchanged.
TEST(KorvelLogQueueFileTest, ParsesOnlyItsOwnForm) {
    const QueueTextCase cases[] = {
        {"Empty list", R"({"calls":[]})", true, 0},
        {"Two calls", R"({"calls":["http://a/log/x","https://b/log/y"]})", true, 2},
        {"Not JSON", "{\"calls\":[\"http://a", false, 0},
        {"Not an object", R"(["http://a"])", false, 0},
        {"No list", R"({"calls":"http://a"})", false, 0},
        {"Entry of another kind", R"({"calls":["http://a",7]})", false, 0},
    };
    for (const auto& c : cases) {
        std::string error;
        // A refusal has two parts, an empty optional and a reason in error. The string is declared
        // inside the loop so that a reason from an earlier row cannot satisfy a later one.
        const auto urls = KorvelLogQueueFile::Parse(c.text, &error);
        EXPECT_EQ(urls.has_value(), c.readable) << c.name;
        if (urls) EXPECT_EQ(urls->size(), c.calls) << c.name;
        else EXPECT_FALSE(error.empty()) << c.name;
    }
    // The query holds "+" and "%2c", which would change if either direction applied URL decoding
    // or encoding to the stored text.
    const std::vector<std::string> urls = {"http://a/log/x?k=a+b%2cc", "https://b/set/y"};
    EXPECT_EQ(KorvelLogQueueFile::Parse(KorvelLogQueueFile::Format(urls)), urls);
}

// Gives a test its own data folder and an empty world, and collects the warnings logged meanwhile.
// The folder override, the settings, the world and the log sinks are reached through statics, so
// whatever SetUp changes has to be put back in TearDown or it would leak into the next test.
class KorvelLogStoreTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char folder[] = "/tmp/korvel-store-test-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        _folder = folder;
        // The override comes before the reload, so the settings are reread with the temporary
        // folder already in place.
        Engine::DataFolder::SetOverride(_folder.string());
        Engine::StoredSettings::ReloadForTests();
        Engine::World::instance().Reset();
        _sink = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view text) {
            if (level == Engine::LogLevel::Warning) _warnings.emplace_back(text);
        });
    }
    void TearDown() override {
        // The world goes first, while the sink and the folder still exist for whatever its objects
        // do on the way out. The sink captures this fixture, so it must be removed before the
        // fixture is destroyed.
        Engine::World::instance().Reset();
        Engine::Log::RemoveSink(_sink);
        Engine::StoredSettings::ReloadForTests();
        Engine::DataFolder::SetOverride("");
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    // A client that never reaches a service: everything it is given stays queued.
    static KorvelLog* OfflineClient() {
        // The object stays inactive until the address and autoStart are set, so the component
        // becomes active with its final values. The world is emptied by Reset, which is why the
        // tests take a new pointer from here after each reset.
        Engine::SceneObject* object = Engine::SceneObject::Create(KorvelLog::OBJECT_NAME);
        object->SetActive(false);
        auto* log = object->AddComponent<KorvelLog>();
        log->baseUrl = "http://127.0.0.1:1";
        log->autoStart = false;
        object->SetActive(true);
        return log;
    }

    // Searches the warnings gathered since SetUp. They are not cleared by a world reset, so a
    // count taken after a second client includes what the first one caused.
    std::vector<std::string> WarningsWith(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& w : _warnings)
            if (w.find(part) != std::string::npos) out.push_back(w);
        return out;
    }

    std::filesystem::path _folder;
    int _sink = 0;
    std::vector<std::string> _warnings;
};

// One way of overfilling the queue: how many calls to log and how long the "v" value in each is.
struct BoundCase {
    const char* name;
    int calls;
    size_t valueBytes;
    size_t kept;  // 0: whatever fits in the byte bound
};

class KorvelLogBoundTest : public KorvelLogStoreTest, public testing::WithParamInterface<BoundCase> {};

// Oldest dropped first, one warning saying how many, and the survivors are what
// the next run finds.
TEST_P(KorvelLogBoundTest, OldestCallsDroppedPastTheBound) {
    const BoundCase& c = GetParam();
    KorvelLog* log = OfflineClient();
    const std::string value(c.valueBytes, 'v');
    // The running number i is what identifies a call later: it shows up in the URL as "n=_i"
    // followed by the number.
    for (int i = 0; i < c.calls; ++i) KorvelLog::Log("log_evt", {"n", i, "v", value});
    size_t bytes = 0, longest = 0;
    for (const auto& entry : log->pendingRequests) {
        bytes += entry.url.size();
        longest = std::max(longest, entry.url.size());
    }
    EXPECT_LE(bytes, KorvelLogQueueFile::MAX_BYTES);
    if (c.kept > 0) {
        ASSERT_EQ(log->pendingRequests.size(), c.kept);
    } else {
        // Bound by bytes: not even one more call would have fitted.
        EXPECT_GT(bytes + longest, KorvelLogQueueFile::MAX_BYTES);
    }
    const size_t kept = log->pendingRequests.size();
    // With MAX_ENTRIES + 5 calls, MAX_ENTRIES are kept and 5 dropped. Calls 0 to 4 are gone, so
    // the front must be "n=_i5&" and the back "n=_i" with MAX_ENTRIES + 4. The closing "&" keeps 5
    // from matching 50.
    const size_t dropped = static_cast<size_t>(c.calls) - kept;
    ASSERT_GT(dropped, 0u);
    EXPECT_NE(log->pendingRequests.front().url.find("n=_i" + std::to_string(dropped) + "&"), std::string::npos);
    EXPECT_NE(log->pendingRequests.back().url.find("n=_i" + std::to_string(c.calls - 1) + "&"), std::string::npos);

    // The warning is looked for after one frame, and there must be exactly one for the whole run
    // of drops, carrying the total.
    Engine::World::instance().Step();
    const auto warnings = WarningsWith("oldest were dropped");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("the " + std::to_string(dropped) + " oldest"), std::string::npos) << warnings[0];

    // Copied out before the reset, because the client that holds the queue goes away with the
    // world.
    const std::vector<std::string> before = log->undeliveredCalls();
    Engine::World::instance().Reset();
    KorvelLog* next = OfflineClient();
    EXPECT_EQ(next->undeliveredCalls(), before);
    ASSERT_EQ(next->pendingRequests.size(), kept);
    EXPECT_EQ(next->pendingRequests.front().url, before.front());
}

// The rows reach the two limits separately. ByCount uses values of 10 bytes and expects an exact
// number kept; ByBytes carries 300 * 4096 = 1,228,800 bytes of values alone and leaves the kept
// number to the byte check.
INSTANTIATE_TEST_SUITE_P(
    Bounds, KorvelLogBoundTest,
    testing::Values(BoundCase{"ByCount", static_cast<int>(KorvelLogQueueFile::MAX_ENTRIES) + 5, 10,
                              KorvelLogQueueFile::MAX_ENTRIES},
                    // Each URL is a little over 4 KiB: about 250 fit.
                    BoundCase{"ByBytes", 300, 4096, 0}),
    [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// Covers two degrees of damage: text that cannot be parsed, which is set aside under a new name,
// and a well-formed list with one unusable entry, which loses just that entry.
TEST_F(KorvelLogStoreTest, DamagedStoreIsKeptAsideAndTheQueueStartsEmpty) {
    const std::string path = KorvelLogQueueFile::DefaultPath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // client looks for it. The folder is created first because ofstream does not create
    // directories.
    std::ofstream(path) << R"({"calls":["http://a/log/x", )";
    KorvelLog* log = OfflineClient();
    EXPECT_TRUE(log->pendingRequests.empty());
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
    ASSERT_EQ(WarningsWith(path).size(), 1u);

    // Entries the client could not have written are left out, the rest kept.
    Engine::World::instance().Reset();
    // The first client is gone by now, so it cannot write over this text. The middle entry has a
    // file scheme and is left out, which moves the https one from index 2 to index 1.
    std::ofstream(path) << R"({"calls":["http://a/log/x","file:///etc/passwd","https://b/log/y"]})";
    log = OfflineClient();
    ASSERT_EQ(log->pendingRequests.size(), 2u);
    EXPECT_EQ(log->pendingRequests[1].url, "https://b/log/y");
    EXPECT_EQ(WarningsWith("not web addresses").size(), 1u);
}

}  // namespace
