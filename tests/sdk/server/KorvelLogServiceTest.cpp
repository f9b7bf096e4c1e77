// The log client against the reference log service on loopback: session
// start, queueing, retries in game time, redirects, property calls, the stored
// client id and the debug lines. Frames are driven by hand, with the web
// requests pumped right after the clock as the app's frame loop does.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Content.h"
#include "engine/DataFolder.h"
#include "engine/FieldVisitor.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/StoredSettings.h"
#include "engine/Time.h"
#include "engine/WebRequest.h"
#include "engine/World.h"
#include "sdk/server/DataSharing.h"
#include "sdk/server/KorvelLog.h"
#include "LogServerProcess.h"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Korvel::KorvelLog;

using log_test::LogServer;

struct LogLine {
    Engine::LogLevel level;
    std::string text;
    double gameTime;
};

class KorvelLogServiceTest : public testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/korvel-log-test-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        _folder = folder;
        Engine::DataFolder::SetOverride(_folder.string());
        Engine::StoredSettings::ReloadForTests();
        Engine::Content::SetRoot(TEST_CONTENT_DIR);
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        Engine::TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
        // A player who agreed to sharing, unless a test says otherwise.
        Korvel::DataSharing::Set(Korvel::SharingChoice::Allowed);
        _sink = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view text) {
            std::lock_guard lock(_linesMutex);
            _lines.push_back({level, std::string(text), Engine::Time::time()});
        });
    }

    void TearDown() override {
        Engine::World::instance().Reset();
        Engine::WebRequests::Shutdown();
        Engine::Log::RemoveSink(_sink);
        KorvelLog::SetAppTokenSource(nullptr);
        Korvel::DataSharing::Set(Korvel::SharingChoice::Undecided);
        _server.reset();
        Engine::StoredSettings::ReloadForTests();
        Engine::DataFolder::SetOverride("");
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    LogServer& StartServer(int port = 0) {
        _server.reset();
        _server = std::make_unique<LogServer>(_folder, port);
        return *_server;
    }
    void StopServer() {
        // The client's open connections would hold the service's workers
        // until their keep-alive runs out.
        Engine::WebRequests::Shutdown();
        _server.reset();
    }

    // What quitting and starting again does to the client: objects gone,
    // settings read back from the data folder.
    static void Restart() {
        Engine::World::instance().Reset();
        Engine::WebRequests::Shutdown();
        Engine::StoredSettings::ReloadForTests();
    }

    // A client whose fields are set before it comes alive, as an authored one would be.
    static KorvelLog* MakeClient(const std::string& baseUrl, bool autoStart) {
        Engine::SceneObject* object = Engine::SceneObject::Create(KorvelLog::OBJECT_NAME);
        object->SetActive(false);
        auto* log = object->AddComponent<KorvelLog>();
        log->baseUrl = baseUrl;
        log->autoStart = autoStart;
        object->SetActive(true);
        return log;
    }

    static void StepFrame() {
        static const std::function<void()> pump = [] { Engine::WebRequests::Pump(); };
        static const std::function<void()> noDrawing = [] {};
        const Engine::World::FrameCallbacks callbacks{pump, noDrawing};
        Engine::World::instance().Step(&callbacks);
    }

    // Frames until `done` holds, bounded in real time so a broken client cannot hang the run.
    static bool StepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            StepFrame();
            std::this_thread::sleep_for(500us);
        }
        return true;
    }

    std::vector<LogLine> Lines(Engine::LogLevel level) {
        std::lock_guard lock(_linesMutex);
        std::vector<LogLine> out;
        for (const auto& line : _lines)
            if (line.level == level) out.push_back(line);
        return out;
    }
    // Game times at which the client wrote `text` as a debug line.
    std::vector<double> DebugTimes(const std::string& text) {
        std::vector<double> times;
        for (const auto& line : Lines(Engine::LogLevel::Debug))
            if (line.text == text) times.push_back(line.gameTime);
        return times;
    }
    bool HasDebugLine(const std::string& text) { return !DebugTimes(text).empty(); }

    std::filesystem::path _folder;
    std::unique_ptr<LogServer> _server;
    int _sink = 0;
    std::mutex _linesMutex;
    std::vector<LogLine> _lines;
};

std::vector<Json> WithPath(const std::vector<Json>& records, const std::string& path) {
    std::vector<Json> out;
    for (const auto& r : records)
        if (r["path"] == path) out.push_back(r);
    return out;
}

TEST_F(KorvelLogServiceTest, SessionStartThenLogInTheCallersKeyOrder) {
    LogServer& server = StartServer();
    KorvelLog* log = MakeClient(server.baseUrl(), true);
    ASSERT_TRUE(StepUntil([&] { return log->hasSession(); }));

    KorvelLog::Log("log_evt", {"mode", "Normal", "eventName", "play", "countPlay", 3});
    KorvelLog::Log("log_evt");
    ASSERT_TRUE(StepUntil([&] { return server.Records("log").size() == 2 && Engine::WebRequests::activeCount() == 0; }));

    const std::vector<Json> records = server.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]["op"], "session_start");
    EXPECT_EQ(records[0]["path"], "/session_start/vuzo/" + log->clientId);
    EXPECT_EQ(records[0]["rawQuery"], "version=_i" + std::to_string(log->appVersion) + "&platform=_i4");

    const std::string logPath = "/log/vuzo/" + log->clientId + "/log_evt";
    std::vector<std::string> queries;
    for (const auto& r : WithPath(records, logPath)) queries.push_back(r["rawQuery"]);
    ASSERT_EQ(queries.size(), 2u);
    // Direct sends run side by side, so their arrival order is not fixed.
    std::sort(queries.begin(), queries.end());
    EXPECT_EQ(queries[0], "");
    EXPECT_EQ(queries[1], "mode=Normal&eventName=play&countPlay=_i3");
    // The call without pairs has no question mark at all.
    EXPECT_TRUE(HasDebugLine(server.baseUrl() + logPath));
    EXPECT_TRUE(log->pendingRequests.empty());
}

TEST_F(KorvelLogServiceTest, CallsBeforeTheSessionWaitAndArriveAfterItOpensInOrder) {
    LogServer& server = StartServer();
    server.Control("fail=5xx&count=1&ops=session_start");
    KorvelLog* log = MakeClient(server.baseUrl(), true);
    ASSERT_TRUE(StepUntil([&] { return Engine::WebRequests::activeCount() == 0; }));
    ASSERT_FALSE(log->hasSession());

    for (int i = 1; i <= 3; ++i) KorvelLog::Log("log_evt", {"n", i});
    ASSERT_EQ(log->pendingRequests.size(), 3u);
    for (const auto& entry : log->pendingRequests) {
        EXPECT_EQ(entry.retryCount, 0);
        EXPECT_TRUE(HasDebugLine("add queue: " + entry.url));
    }
    EXPECT_TRUE(server.Records("log").empty());

    ASSERT_TRUE(StepUntil([&] { return server.Records("log").size() == 3 && !log->processPending; }));
    const std::vector<Json> records = server.Records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0]["fault"], "5xx");
    EXPECT_EQ(records[1]["op"], "session_start");
    EXPECT_FALSE(records[1].contains("fault"));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(records[1 + i]["rawQuery"], "n=_i" + std::to_string(i));
    EXPECT_TRUE(log->pendingRequests.empty());
}

TEST_F(KorvelLogServiceTest, FailedSessionStartIsRetriedAfterFiveSecondsOfGameTime) {
    LogServer& server = StartServer();
    server.Control("fail=5xx&count=1&ops=session_start");
    KorvelLog* log = MakeClient(server.baseUrl(), true);
    const std::string url = server.baseUrl() + "/session_start/vuzo/" + log->clientId + "?version=_i" +
                            std::to_string(log->appVersion) + "&platform=_i4";
    ASSERT_TRUE(StepUntil([&] { return Engine::WebRequests::activeCount() == 0; }));
    // The failed answer was taken in this frame, so the wait started now.
    const double failedAt = Engine::Time::time();
    ASSERT_EQ(DebugTimes(url).size(), 1u);

    // Game time stands still at time scale 0, and so does the retry.
    Engine::Time::SetTimeScale(0);
    for (int i = 0; i < 600; ++i) StepFrame();
    EXPECT_EQ(DebugTimes(url).size(), 1u);
    EXPECT_EQ(server.Records("session_start").size(), 1u);

    Engine::Time::SetTimeScale(1);
    ASSERT_TRUE(StepUntil([&] { return log->hasSession(); }));
    const std::vector<double> sends = DebugTimes(url);
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_GE(sends[1] - failedAt, KorvelLog::SESSION_START_RETRY_TIME - 1e-6);
    EXPECT_LE(sends[1] - failedAt, KorvelLog::SESSION_START_RETRY_TIME + 1.0 / 60 + 1e-6);
}

class KorvelLogFailureTest : public KorvelLogServiceTest, public testing::WithParamInterface<const char*> {};

// Queued first (retry count 0): six sends, five waits, then the entry is dropped.
TEST_P(KorvelLogFailureTest, SixFailedSendsThenTheEntryIsDroppedAndTheNextGoesAtOnce) {
    const std::string mode = GetParam();
    LogServer& server = StartServer();
    KorvelLog* log = MakeClient(server.baseUrl(), false);
    server.Control("fail=" + mode + "&count=6&ops=log");
    KorvelLog::Log("log_evt", {"n", 1});
    KorvelLog::Log("log_evt", {"n", 2});
    log->SessionStart();
    const std::string base = server.baseUrl() + "/log/vuzo/" + log->clientId + "/log_evt?n=_i";

    ASSERT_TRUE(StepUntil([&] { return HasDebugLine("discard log: " + base + "1"); }));
    ASSERT_TRUE(StepUntil([&] { return server.Records("log").size() == 7 && !log->processPending; }));
    const std::vector<Json> logs = server.Records("log");
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(logs[i]["rawQuery"], "n=_i1");
        EXPECT_EQ(logs[i]["fault"], mode);
    }
    EXPECT_EQ(logs[6]["rawQuery"], "n=_i2");
    EXPECT_FALSE(logs[6].contains("fault"));

    const std::vector<double> sends = DebugTimes(base + "1");
    ASSERT_EQ(sends.size(), 6u);
    for (size_t i = 1; i < sends.size(); ++i)
        EXPECT_GE(sends[i] - sends[i - 1], KorvelLog::LOG_RETRY_TIME - 1e-6) << "wait before send " << i + 1;
    // The next entry goes out in the frame the first one is dropped.
    ASSERT_EQ(DebugTimes(base + "2").size(), 1u);
    EXPECT_EQ(DebugTimes(base + "2")[0], DebugTimes("discard log: " + base + "1")[0]);
    EXPECT_TRUE(log->pendingRequests.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, KorvelLogFailureTest, testing::Values("5xx", "close", "garbage"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "5xx" ? std::string("ServerError") : std::string(info.param);
                         });

// First sent directly (retry count 1 after that failure): six sends in all.
TEST_F(KorvelLogServiceTest, UnlimitedFailuresOfADirectSendStopAtSixSends) {
    LogServer& server = StartServer();
    KorvelLog* log = MakeClient(server.baseUrl(), true);
    ASSERT_TRUE(StepUntil([&] { return log->hasSession(); }));
    server.Control("fail=5xx&ops=log");

    KorvelLog::Log("log_evt", {"n", 1});
    const std::string url = server.baseUrl() + "/log/vuzo/" + log->clientId + "/log_evt?n=_i1";
    ASSERT_TRUE(StepUntil([&] { return HasDebugLine("discard log: " + url); }));
    EXPECT_EQ(server.Records("log").size(), 6u);
    EXPECT_EQ(DebugTimes(url).size(), 6u);
    EXPECT_TRUE(log->pendingRequests.empty());
}

TEST_F(KorvelLogServiceTest, RedirectIsFollowedAndEarlierCallsKeepTheirBaseUrl) {
    LogServer& server = StartServer();
    const std::string moved = server.baseUrl() + "/v2";
    server.Control("redirect=" + moved);
    KorvelLog* log = MakeClient(server.baseUrl(), false);
    KorvelLog::Log("log_evt", {"when", "before"});
    log->SessionStart();
    ASSERT_TRUE(StepUntil([&] { return log->hasSession() && server.Records("log").size() == 1; }));
    EXPECT_EQ(log->baseUrl, moved);

    KorvelLog::Log("log_evt", {"when", "after"});
    ASSERT_TRUE(StepUntil([&] { return server.Records("log").size() == 2; }));
    const std::vector<Json> records = server.Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0]["path"], "/session_start/vuzo/" + log->clientId);
    EXPECT_EQ(records[1]["path"], "/v2/session_start/vuzo/" + log->clientId);
    EXPECT_EQ(records[2]["path"], "/log/vuzo/" + log->clientId + "/log_evt");
    EXPECT_EQ(records[2]["rawQuery"], "when=before");
    EXPECT_EQ(records[3]["path"], "/v2/log/vuzo/" + log->clientId + "/log_evt");
}

// A service that redirects the session start to itself used to be asked again
// at once for ever, about twenty times a second, with nothing ever sent.
TEST_F(KorvelLogServiceTest, SelfRedirectIsFollowedFiveTimesThenWaitsTheRetryDelay) {
    LogServer& server = StartServer();
    server.Control("redirect=" + server.baseUrl());
    KorvelLog* log = MakeClient(server.baseUrl(), true);
    const std::string url = server.baseUrl() + "/session_start/vuzo/" + log->clientId + "?version=_i" +
                            std::to_string(log->appVersion) + "&platform=_i4";
    ASSERT_TRUE(StepUntil([&] { return DebugTimes(url).size() >= 11; }));
    const std::vector<double> sends = DebugTimes(url);
    for (int cycle = 0; cycle < 2; ++cycle) {
        const size_t first = static_cast<size_t>(cycle) * KorvelLog::MAX_SESSION_REDIRECTS;
        const size_t last = first + KorvelLog::MAX_SESSION_REDIRECTS - 1;
        // Five starts back to back: none of them waits the retry delay (how
        // fast they follow each other depends on the machine's load)...
        for (size_t k = first; k < last; ++k)
            EXPECT_LT(sends[k + 1] - sends[k], KorvelLog::SESSION_START_RETRY_TIME) << "cycle " << cycle << ", start " << k;
        // ...then the usual wait before the next one.
        EXPECT_GE(sends[last + 1] - sends[last], KorvelLog::SESSION_START_RETRY_TIME - 1e-6) << "cycle " << cycle;
    }
    size_t warnings = 0;
    for (const auto& line : Lines(Engine::LogLevel::Warning))
        if (line.text.find("5 session redirects in a row") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 2u);

    // Once the service stops redirecting the session opens and the queue drains.
    KorvelLog::Log("log_evt", {"n", 1});
    server.Control("redirect=");
    ASSERT_TRUE(StepUntil([&] { return server.Records("log").size() == 1; }));
    EXPECT_TRUE(log->hasSession());
}

// A 100 MiB answer fails the request at the body cap instead of being held.
TEST_F(KorvelLogServiceTest, HugeAnswerIsAFailedSessionStartAndIsRetried) {
    LogServer& server = StartServer();
    server.Control("fail=huge&count=1&ops=session_start");
    KorvelLog* log = MakeClient(server.baseUrl(), true);
    ASSERT_TRUE(StepUntil([&] { return log->hasSession(); }));
    const std::vector<Json> starts = server.Records("session_start");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0]["fault"], "huge");
    EXPECT_LE(log->sessionId.size(), Korvel::SessionStartResponse::MAX_SESSION_ID_BYTES);
}

struct OutageCase {
    const char* name;
    // How the service fails during the first run: "stopped" (nobody listens)
    // or a fault mode of the reference service.
    const char* fault;
    // The session opens before the outage, so calls go out directly first.
    bool sessionFirst;
};

class KorvelLogOutageTest : public KorvelLogServiceTest, public testing::WithParamInterface<OutageCase> {};

// Calls made while the service cannot take them arrive after a restart with
// the service back, each at least once.
TEST_P(KorvelLogOutageTest, CallsMadeDuringAnOutageArriveAfterARestart) {
    const OutageCase& c = GetParam();
    const int port = StartServer().port();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    KorvelLog* log = MakeClient(base, true);
    if (c.sessionFirst) {
        ASSERT_TRUE(StepUntil([&] { return log->hasSession(); }));
    }
    if (std::string(c.fault) == "stopped") StopServer();
    else _server->Control(std::string("fail=") + c.fault);

    constexpr int CALLS = 8;
    for (int i = 0; i < CALLS; ++i) KorvelLog::Log("log_evt", {"n", i});
    // Long enough for every retry to be used up: six sends two seconds apart.
    const double until = Engine::Time::time() + 20;
    ASSERT_TRUE(StepUntil([&] { return Engine::Time::time() >= until; }));
    EXPECT_EQ(log->undeliveredCalls().size(), static_cast<size_t>(CALLS));

    Restart();
    StartServer(port);
    KorvelLog* next = MakeClient(base, true);
    EXPECT_EQ(next->undeliveredCalls().size(), static_cast<size_t>(CALLS));
    ASSERT_TRUE(StepUntil([&] { return next->undeliveredCalls().empty() && !next->processPending; }));

    std::vector<std::string> arrived;
    for (const auto& record : _server->Records("log"))
        if (!record.contains("fault")) arrived.push_back(record["rawQuery"]);
    for (int i = 0; i < CALLS; ++i)
        EXPECT_NE(std::find(arrived.begin(), arrived.end(), "n=_i" + std::to_string(i)), arrived.end()) << "call " << i;

    // Delivered calls are gone from the data folder once the queue is saved.
    Restart();
    EXPECT_TRUE(MakeClient("http://127.0.0.1:1", false)->pendingRequests.empty());
}

INSTANTIATE_TEST_SUITE_P(Outages, KorvelLogOutageTest,
                         testing::Values(OutageCase{"Stopped", "stopped", false},
                                         OutageCase{"Garbage", "garbage", false},
                                         OutageCase{"StoppedAfterTheSessionOpened", "stopped", true},
                                         OutageCase{"ServerErrorsAfterTheSessionOpened", "5xx", true}),
                         [](const testing::TestParamInfo<OutageCase>& info) { return std::string(info.param.name); });

TEST_F(KorvelLogServiceTest, ClientIdIsMadeOnceAndSurvivesARestart) {
    KorvelLog* first = MakeClient("http://127.0.0.1:1", false);
    const std::string id = first->clientId;
    ASSERT_EQ(id.size(), static_cast<size_t>(KorvelLog::CLIENT_ID_LENGTH));
    EXPECT_EQ(id.find_first_not_of(KorvelLog::CHARS), std::string::npos);

    // A new run: objects gone, settings read back from the data folder.
    Engine::World::instance().Reset();
    Engine::StoredSettings::ReloadForTests();
    EXPECT_EQ(Engine::StoredSettings::GetString(KorvelLog::CLIENT_ID), id);
    EXPECT_EQ(MakeClient("http://127.0.0.1:1", false)->clientId, id);
}

TEST_F(KorvelLogServiceTest, StoredClientIdThatBreaksUrlsIsReplaced) {
    Engine::StoredSettings::SetString(KorvelLog::CLIENT_ID, "a/b?c");
    const std::string id = MakeClient("http://127.0.0.1:1", false)->clientId;
    EXPECT_EQ(id.size(), static_cast<size_t>(KorvelLog::CLIENT_ID_LENGTH));
    EXPECT_EQ(Engine::StoredSettings::GetString(KorvelLog::CLIENT_ID), id);
}

struct Profile {
    int level = 0;
    std::string name;
    std::vector<std::string> tags;
    int missing = -1;
    void BindFields(Engine::FieldVisitor& v) {
        v.Field("level", level);
        v.Field("name", name);
        v.Field("tags", tags);
        v.Field("missing", missing);
    }
};

struct WrongProfile {
    int name = 0;
    void BindFields(Engine::FieldVisitor& v) { v.Field("name", name); }
};

// Bound by a free function next to the type, as records from other libraries are.
struct LevelRecord {
    int level = -1;
};
void BindFields(Engine::FieldVisitor& v, LevelRecord& r) { v.Field("level", r.level); }

struct TokenCase {
    const char* token;
    bool debugLines;
};

class KorvelLogDebugTest : public KorvelLogServiceTest, public testing::WithParamInterface<TokenCase> {};

TEST_P(KorvelLogDebugTest, DebugLinesOnlyUnderTheDebugToken) {
    const std::string token = GetParam().token;
    KorvelLog::SetAppTokenSource([token] { return token; });
    LogServer& server = StartServer();
    KorvelLog* log = MakeClient(server.baseUrl(), false);
    EXPECT_EQ(log->appToken, token);
    KorvelLog::Log("log_evt", {"k", 1});
    log->SessionStart();
    ASSERT_TRUE(StepUntil([&] { return server.Records("log").size() == 1 && !log->processPending; }));
    KorvelLog::GetProperties<Profile>(nullptr, {});
    EXPECT_EQ(server.Records("log")[0]["path"], "/log/" + token + "/" + log->clientId + "/log_evt");

    size_t clientLines = 0;
    for (const auto& line : Lines(Engine::LogLevel::Debug)) {
        const std::string& t = line.text;
        if (t.rfind("add queue: ", 0) == 0 || t.rfind("queue: ", 0) == 0 || t.rfind("sessionId: ", 0) == 0 ||
            t.rfind(server.baseUrl(), 0) == 0 || t.rfind("{", 0) == 0 || t == "Empty keys. Ignore request!")
            ++clientLines;
    }
    if (GetParam().debugLines) {
        EXPECT_TRUE(HasDebugLine("sessionId: " + log->sessionId));
        EXPECT_TRUE(HasDebugLine("queue: 1"));
        EXPECT_TRUE(HasDebugLine("Empty keys. Ignore request!"));
        EXPECT_GE(clientLines, 6u);
    } else {
        EXPECT_EQ(clientLines, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Tokens, KorvelLogDebugTest,
                         testing::Values(TokenCase{"vuzo", true}, TokenCase{"live-app-7", false}),
                         [](const testing::TestParamInfo<TokenCase>& info) {
                             return std::string(info.param.debugLines ? "DebugToken" : "OtherToken");
                         });

TEST_F(KorvelLogServiceTest, PropertiesWithoutASessionAnswerAtOnce) {
    std::optional<Korvel::GetPropertiesResponse<Profile>> answer;
    KorvelLog::GetProperties<Profile>([&](auto r) { answer = std::move(r); }, {"level"});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 1);
    EXPECT_EQ(answer->message, "Session null. Call Start first");

    answer.reset();
    MakeClient("http://127.0.0.1:1", false);
    KorvelLog::GetProperties<Profile>([&](auto r) { answer = std::move(r); }, {"level"});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 1);
}

TEST_F(KorvelLogServiceTest, PropertiesAreWrittenAndReadBack) {
    LogServer& server = StartServer();
    KorvelLog* log = MakeClient(server.baseUrl(), true);
    ASSERT_TRUE(StepUntil([&] { return log->hasSession(); }));
    KorvelLog::SetProperties({"level", 3, "name", "Ann Lee", "tags", std::vector<std::string>{"a;b", "c"}});
    ASSERT_TRUE(StepUntil([&] { return server.Records("set").size() == 1; }));
    EXPECT_EQ(server.Records("set")[0]["path"], "/set/vuzo/" + log->clientId);

    int calls = 0;
    std::optional<Korvel::GetPropertiesResponse<Profile>> answer;
    KorvelLog::GetProperties<Profile>([&](auto r) { ++calls; answer = std::move(r); }, {"level", "name", "tags", "missing"});
    ASSERT_TRUE(StepUntil([&] { return calls == 1; }));
    EXPECT_EQ(server.Records("get")[0]["rawQuery"], "keys=_Slevel;name;tags;missing");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 0);
    EXPECT_EQ(answer->clientData.level, 3);
    EXPECT_EQ(answer->clientData.name, "Ann Lee");
    EXPECT_EQ(answer->clientData.tags, (std::vector<std::string>{"a;b", "c"}));
    EXPECT_EQ(answer->clientData.missing, -1);

    std::optional<Korvel::GetPropertiesResponse<LevelRecord>> level;
    KorvelLog::GetProperties<LevelRecord>([&](auto r) { ++calls; level = std::move(r); }, {"level"});
    ASSERT_TRUE(StepUntil([&] { return calls == 2; }));
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->clientData.level, 3);

    // A value of the wrong kind is no answer, and so is a failed request.
    calls = 0;
    std::optional<Korvel::GetPropertiesResponse<WrongProfile>> wrong{Korvel::GetPropertiesResponse<WrongProfile>{}};
    KorvelLog::GetProperties<WrongProfile>([&](auto r) { ++calls; wrong = std::move(r); }, {"name"});
    ASSERT_TRUE(StepUntil([&] { return calls == 1; }));
    EXPECT_FALSE(wrong.has_value());
    EXPECT_FALSE(Lines(Engine::LogLevel::Error).empty());

    server.Control("fail=5xx&ops=get");
    calls = 0;
    answer = Korvel::GetPropertiesResponse<Profile>{};
    KorvelLog::GetProperties<Profile>([&](auto r) { ++calls; answer = std::move(r); }, {"level"});
    ASSERT_TRUE(StepUntil([&] { return calls == 1; }));
    EXPECT_FALSE(answer.has_value());

    // No keys: nothing is sent and nobody is called back.
    const size_t gets = server.Records("get").size();
    KorvelLog::GetProperties<Profile>([&](auto) { ++calls; }, {});
    for (int i = 0; i < 30; ++i) StepFrame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(server.Records("get").size(), gets);
}

TEST_F(KorvelLogServiceTest, InitMakesOneClientFromTheSettingsAsset) {
    KorvelLog* log = KorvelLog::Init();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(KorvelLog::Instance(), log);
    EXPECT_EQ(log->sceneObject()->name(), "KorvelLog");
    EXPECT_EQ(log->baseUrl, "http://127.0.0.1:1/from-asset");
    EXPECT_EQ(log->platform, 4);
    EXPECT_EQ(log->appVersion, KorvelLog::GetAppVersion());
    EXPECT_EQ(KorvelLog::Init(), log);

    Engine::World::instance().Reset();
    EXPECT_EQ(KorvelLog::Instance(), nullptr);
}

// Undecided, nothing leaves, not even the session start, and the calls wait
// (kept in the data folder as well). The answer then sends them in order, or
// drops every one of them for good, stored ones included.
class KorvelLogSharingTest : public KorvelLogServiceTest, public testing::WithParamInterface<bool> {};

TEST_P(KorvelLogSharingTest, CallsBeforeTheAnswerWaitThenGoOnAYesAndAreDroppedOnANo) {
    const bool allowed = GetParam();
    Korvel::DataSharing::Set(Korvel::SharingChoice::Undecided);
    LogServer& server = StartServer();
    KorvelLog* log = MakeClient(server.baseUrl(), true);
    for (int i = 1; i <= 3; ++i) KorvelLog::Log("log_evt", {"n", i});
    KorvelLog::SetProperties({"level", 2});
    for (int i = 0; i < 120; ++i) StepFrame();
    EXPECT_TRUE(server.Records().empty());
    EXPECT_EQ(log->undeliveredCalls().size(), 4u);
    bool answered = false;
    KorvelLog::GetProperties<Profile>([&](auto answer) { answered = answer && answer->status == 1; }, {"level"});
    EXPECT_TRUE(answered) << "a query without leave answers as without a session";

    Korvel::DataSharing::Set(allowed ? Korvel::SharingChoice::Allowed : Korvel::SharingChoice::Refused);
    KorvelLog::SharingChanged();
    if (allowed) {
        ASSERT_TRUE(StepUntil([&] { return server.Records().size() == 5 && log->undeliveredCalls().empty(); }));
        const std::vector<Json> records = server.Records();
        EXPECT_EQ(records[0]["op"], "session_start");
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(records[i]["rawQuery"], "n=_i" + std::to_string(i));
        EXPECT_EQ(records[4]["op"], "set");
        return;
    }
    EXPECT_TRUE(log->undeliveredCalls().empty());
    KorvelLog::Log("log_evt", {"n", 4});
    EXPECT_TRUE(log->undeliveredCalls().empty());
    for (int i = 0; i < 400; ++i) StepFrame();  // past the session retry
    EXPECT_TRUE(server.Records().empty());
    // Nothing of it is kept: a later run whose player said yes after all
    // opens its session and has nothing else to send.
    Restart();
    Korvel::DataSharing::Set(Korvel::SharingChoice::Allowed);
    KorvelLog* later = MakeClient(server.baseUrl(), true);
    ASSERT_TRUE(StepUntil([&] { return later->hasSession(); }));
    for (int i = 0; i < 60; ++i) StepFrame();
    ASSERT_EQ(server.Records().size(), 1u);
    EXPECT_EQ(server.Records()[0]["op"], "session_start");
}

INSTANTIATE_TEST_SUITE_P(Answer, KorvelLogSharingTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Yes" : "No"; });

}  // namespace
