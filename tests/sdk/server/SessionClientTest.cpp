// The session client against the reference session service (the real npm
// socket.io server) on loopback: app sessions and the stored token, game
// sessions, logs, queries on the wire, answers, reconnects with the emits kept
// meanwhile, and damaged frames from the server.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/StoredSettings.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "sdk/KorvelSdk.h"
#include "sdk/server/ServerLogger.h"
#include "sdk/server/pref/EncryptUtils.h"
#include "sdk/server/pref/RemotePref.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using Korvel::ServerLogger;
using Korvel::Core::Pref::RemotePref;
namespace message = com::korvel::sdk::message;

bool NodeAvailable() { return std::string(NODE_EXECUTABLE).size() > 0 && std::filesystem::exists(NODE_EXECUTABLE); }

// The reference service as a child process; its stdin takes control lines.
class SessionServer {
public:
    SessionServer(const std::filesystem::path& folder, int port) : _out(folder / "events.jsonl") {
        if (!std::filesystem::exists(SESSION_SERVER_NODE_PATH))
            throw std::runtime_error("socket.io is not installed in " SESSION_SERVER_NODE_PATH
                                     "; run scripts/install-deps.sh --test");
        int out[2], in[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        std::vector<std::string> args = {NODE_EXECUTABLE, SESSION_SERVER_SCRIPT, "--port", std::to_string(port),
                                         "--out", _out.string(), "--data", (folder / "store.json").string(),
                                         "--control"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"NODE_PATH=" SESSION_SERVER_NODE_PATH};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("NODE_PATH=", 0) != 0) env.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const int spawned = posix_spawn(&_pid, NODE_EXECUTABLE, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(in[0]);
        _stdout = out[0];
        _stdin = in[1];
        if (spawned != 0) throw std::runtime_error("cannot start node");
        const std::string line = ReadLine(15s);
        const std::string ready = "listening on ";
        if (line.rfind(ready, 0) != 0) throw std::runtime_error("session server did not start: " + line);
        _port = std::stoi(line.substr(ready.size()));
    }
    ~SessionServer() { Kill(); }
    SessionServer(const SessionServer&) = delete;
    SessionServer& operator=(const SessionServer&) = delete;

    int port() const { return _port; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(_port); }

    void Kill() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            int status = 0;
            ::waitpid(_pid, &status, 0);
            _pid = -1;
        }
        if (_stdout >= 0) ::close(_stdout);
        if (_stdin >= 0) ::close(_stdin);
        _stdout = _stdin = -1;
    }

    // Runs a control command and waits until the service has done it.
    void Control(const Json& command) {
        const std::string line = command.dump() + "\n";
        if (::write(_stdin, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            throw std::runtime_error("control write failed");
        const std::string answer = ReadLine(10s);
        if (answer.rfind("done ", 0) != 0) throw std::runtime_error("control failed: " + answer);
    }

    // Received events, in order, optionally of one name.
    std::vector<Json> Events(const std::string& name = "") const {
        std::ifstream in(_out);
        std::vector<Json> events;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            Json event = Json::parse(line, nullptr, false);
            if (event.is_discarded()) continue;  // a line still being written
            if (name.empty() || event["event"] == name) events.push_back(std::move(event));
        }
        return events;
    }

private:
    std::string ReadLine(std::chrono::seconds limit) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{_stdout, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            if (::read(_stdout, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }

    std::filesystem::path _out;
    pid_t _pid = -1;
    int _stdout = -1;
    int _stdin = -1;
    int _port = 0;
};

class SessionClientTest : public testing::Test {
protected:
    void SetUp() override {
        if (!NodeAvailable()) GTEST_SKIP() << "node is not installed; scripts/install-deps.sh --test installs it";
        char folder[] = "/tmp/korvel-session-test-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        _folder = folder;
        Engine::DataFolder::SetOverride(_folder.string());
        Engine::StoredSettings::ReloadForTests();
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        Engine::TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
        RemotePref::ForgetForTests();
        ServerLogger::ResetForTests();
        ServerLogger::SetDeviceIdSource([](auto answer) { answer("device-1"); });
        _sink = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view text) {
            std::lock_guard lock(_mutex);
            _lines.push_back({level, std::string(text)});
        });
    }
    void TearDown() override {
        if (_folder.empty()) return;
        Engine::World::instance().Reset();
        Engine::Log::RemoveSink(_sink);
        ServerLogger::ResetForTests();
        RemotePref::ForgetForTests();
        _server.reset();
        Engine::StoredSettings::ReloadForTests();
        Engine::DataFolder::SetOverride("");
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    SessionServer& Start(int port = 0) {
        _server.reset();
        _server = std::make_unique<SessionServer>(_folder, port);
        return *_server;
    }

    ServerLogger* MakeClient(const std::string& address) {
        Engine::SceneObject* object = Engine::SceneObject::Create(ServerLogger::OBJECT_NAME);
        object->SetActive(false);
        auto* logger = object->AddComponent<ServerLogger>();
        logger->serverAddress = address;
        logger->userProperties = std::vector<std::string>{"level"};
        object->SetActive(true);
        return logger;
    }

    // A new launch: the client gone, the stored settings read again.
    void Restart() {
        Engine::World::instance().Reset();
        RemotePref::ForgetForTests();
        Engine::StoredSettings::ReloadForTests();
    }

    static void StepFrame() { Engine::World::instance().Step(nullptr); }

    static bool StepUntil(const std::function<bool()>& done, std::chrono::seconds limit = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            StepFrame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    bool WaitForEvents(const std::string& name, size_t count) {
        return StepUntil([&] { return _server->Events(name).size() >= count; });
    }
    std::vector<std::string> Lines(Engine::LogLevel level) {
        std::lock_guard lock(_mutex);
        std::vector<std::string> out;
        for (auto& [l, text] : _lines)
            if (l == level) out.push_back(text);
        return out;
    }

    std::filesystem::path _folder;
    std::unique_ptr<SessionServer> _server;
    int _sink = 0;
    std::mutex _mutex;
    std::vector<std::pair<Engine::LogLevel, std::string>> _lines;
};

TEST_F(SessionClientTest, AppSessionStoresTheAnswerAndSendsTheTokenBackAfterARestart) {
    SessionServer& server = Start();
    ServerLogger* client = MakeClient(server.address());
    ASSERT_TRUE(WaitForEvents("init_session", 1));
    ASSERT_TRUE(StepUntil([] { return RemotePref::Instance().AccessToken().has_value(); }));
    EXPECT_TRUE(client->IsConnected());

    const Json first = server.Events("init_session")[0]["arg"];
    const std::vector<std::string> members = {"accessToken", "platform",   "version",     "timeZone", "advertId",
                                              "remoteConfigId", "launchCount", "packageName", "appId", "properties"};
    std::vector<std::string> sent;
    for (auto it = first.begin(); it != first.end(); ++it) sent.push_back(it.key());
    // The service parses into an object, which keeps the wire order of members.
    EXPECT_EQ(sent, members);
    EXPECT_TRUE(first["accessToken"].is_null());
    EXPECT_EQ(first["platform"], 4);
    EXPECT_EQ(first["advertId"], "device-1");
    EXPECT_EQ(first["launchCount"], 1);
    EXPECT_EQ(first["properties"], Json::array({"level"}));
    EXPECT_EQ(server.Events("connect")[0]["query"]["EIO"], "4");

    const std::string token = *RemotePref::Instance().AccessToken();
    ASSERT_TRUE(RemotePref::Instance().UserInfo());
    EXPECT_EQ(RemotePref::Instance().UserInfo()->GetIntProperty("level", 0), 1);
    for (const auto& line : Lines(Engine::LogLevel::Debug)) EXPECT_EQ(line.find(token), std::string::npos) << line;
    bool logged = false;
    for (const auto& line : Lines(Engine::LogLevel::Debug)) logged |= line.rfind("OnInitSession: {\"userInfo\"", 0) == 0;
    EXPECT_TRUE(logged);

    Restart();
    MakeClient(server.address());
    ASSERT_TRUE(WaitForEvents("init_session", 2));
    const Json second = server.Events("init_session")[1]["arg"];
    EXPECT_EQ(second["accessToken"], token);
    EXPECT_EQ(second["launchCount"], 2);
    const std::string settings = [&] {
        std::ifstream in(_folder / "settings.json");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    EXPECT_EQ(settings.find("remote_pref"), std::string::npos);
    EXPECT_EQ(settings.find(token), std::string::npos);
}

TEST_F(SessionClientTest, GameSessionsLogsAndQueriesTravelAsTheirRecords) {
    SessionServer& server = Start();
    ServerLogger* client = MakeClient(server.address());
    ASSERT_TRUE(WaitForEvents("init_session", 1));
    client->AddGameSession({3, 4});
    for (int i = 0; i < 30; ++i) StepFrame();
    const float reportedTime = client->sessionTime;
    ASSERT_GT(reportedTime, 0.4f);
    Engine::World::instance().SendFocus(false);
    Engine::World::instance().SendPause(true);

    client->Log("empty", {});
    client->Log("odd", {"a"});
    client->Log("x", {"a", 1});
    client->Log("gaps", {"a", nullptr, "b", "2", nullptr, "3", "event", "mine"});
    client->LogAdRevenue("max", 0.5, "USD", {"unit", "banner"});
    client->UpdateProperty({"level", 3});
    client->GetLeaderBoard(1, 0, 10, std::vector<std::string>{"level"});
    client->GetMyRank(1, 2, 3, std::nullopt);
    client->FetchRank(1, std::string("u1"));
    client->GetRangeBoard(1, 0.5, true, 9.5, false, 0, 5, std::nullopt);
    client->GetUserInfo(std::nullopt, std::vector<std::string>{"level"});
    ASSERT_TRUE(WaitForEvents("user_info", 1));

    const auto sessions = server.Events("game_session");
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0]["arg"], sessions[1]["arg"]) << "both report the same totals";
    EXPECT_EQ(sessions[0]["arg"]["actions"], Json::array({3, 4}));
    EXPECT_EQ(sessions[0]["arg"]["launchCount"], 1);
    EXPECT_NEAR(sessions[0]["arg"]["sessionTime"].get<double>(), reportedTime, 1e-3);

    const auto logs = server.Events("log");
    ASSERT_EQ(logs.size(), 3u) << "empty and odd arrays send nothing";
    EXPECT_EQ(logs[0]["arg"].dump(), R"({"a":"1","event":"x"})");
    EXPECT_EQ(logs[1]["arg"].dump(), R"({"b":"2","event":"gaps"})");
    EXPECT_EQ(logs[2]["arg"].dump(),
              R"({"source":"max","revenue":"0.5","currency":"USD","unit":"banner","event":"ad_revenue"})");

    struct Wire {
        const char* event;
        const char* arg;
    } wire[] = {
        {"update_property", R"({"keyValues":{"level":"3"},"properties":null})"},
        {"leader_board", R"({"leaderBoardId":1,"from":0,"to":10,"properties":["level"]})"},
        {"my_rank", R"({"leaderBoardId":1,"above":2,"below":3,"properties":null})"},
        {"fetch_rank", R"({"leaderBoardId":1,"userId":"u1"})"},
        {"range_board",
         R"({"leaderBoardId":1,"startScore":0.5,"startScoreInclusive":true,"endScore":9.5,"endScoreInclusive":false,"offset":0,"count":5,"properties":null})"},
        {"user_info", R"({"userId":null,"properties":["level"]})"},
    };
    for (const auto& w : wire) {
        const auto events = server.Events(w.event);
        ASSERT_EQ(events.size(), 1u) << w.event;
        EXPECT_EQ(events[0]["arg"].dump(), w.arg) << w.event;
    }
    EXPECT_TRUE(StepUntil([&] { return client->sessionId.has_value(); }));
}

TEST_F(SessionClientTest, AnswersAreRaisedOnTheirEventsAndReachTheFacade) {
    SessionServer& server = Start();
    ServerLogger* client = MakeClient(server.address());
    ASSERT_TRUE(WaitForEvents("init_session", 1));
    ASSERT_TRUE(StepUntil([] { return RemotePref::Instance().AccessToken().has_value(); }));
    Korvel::KorvelSdk::ResetForTests();
    Korvel::KorvelSdk::isInitialized = true;

    std::vector<std::string> raised;
    client->OnRankNotify.Add(Engine::Listener<const message::SCRankNotify&>::Make(
        nullptr, nullptr, [&](const message::SCRankNotify& r) { raised.push_back("rank_notify " + std::to_string(r.rankAboveTo)); }));
    client->OnUpdateRank.Add(Engine::Listener<const message::SCUpdateRank&>::Make(
        nullptr, nullptr, [&](const message::SCUpdateRank& r) { raised.push_back("update_rank " + std::to_string(r.total)); }));
    client->OnRangeBoard.Add(Engine::Listener<const message::SCRangeBoard&>::Make(
        nullptr, nullptr, [&](const message::SCRangeBoard& r) { raised.push_back("range_board " + std::to_string(r.leaderBoardId)); }));

    Korvel::KorvelSdk::GetMyUserInfo({"level"}, [&](const message::SCUserInfo* a) {
        raised.push_back("user_info " + (a && a->userInfo ? a->userInfo->GetProperty("level", "?") : std::string("null")));
    });
    Korvel::KorvelSdk::GetTopRank(1, 5, {"level"}, [&](const message::SCLeaderBoard* a) {
        raised.push_back("leader_board " + std::to_string(a && a->userInfos ? a->userInfos->size() : 99));
    });
    Korvel::KorvelSdk::GetMyRank(1, {"level"}, [&](const message::SCMyRank* a) {
        raised.push_back("my_rank " + std::to_string(a ? a->leaderBoardId : -1));
    });
    Korvel::KorvelSdk::UpdateUserInfo({"level", 7});
    client->FetchRank(1, std::nullopt);
    client->GetRangeBoard(2, 0, true, 100, true, 0, 10, std::nullopt);
    server.Control({{"emit", {"rank_notify", {{"rankAboveTo", 9}, {"leaderBoardId", 1}}}}});
    ASSERT_TRUE(StepUntil([&] { return raised.size() >= 6; }));
    std::sort(raised.begin(), raised.end());
    EXPECT_EQ(raised, (std::vector<std::string>{"leader_board 1", "my_rank 1", "range_board 2", "rank_notify 9",
                                                "update_rank 1", "user_info 1"}));
    EXPECT_EQ(server.Events("my_rank")[0]["arg"].dump(),
              R"({"leaderBoardId":1,"above":0,"below":0,"properties":["level"]})");
    EXPECT_EQ(server.Events("update_property")[0]["arg"]["keyValues"], Json({{"level", "7"}}));
    Korvel::KorvelSdk::ResetForTests();
}

TEST_F(SessionClientTest, DamagedFramesAndUnreadableAnswersTouchNothingElse) {
    SessionServer& server = Start();
    ServerLogger* client = MakeClient(server.address());
    ASSERT_TRUE(WaitForEvents("init_session", 1));
    int answers = 0;
    client->OnUserInfo.Add(Engine::Listener<const message::SCUserInfo&>::Make(
        nullptr, nullptr, [&](const message::SCUserInfo&) { ++answers; }));
    server.Control({{"raw", "42[not json"}});
    server.Control({{"raw", "42[\"user_info\",{\"userId\":5}]"}});  // wrong member type
    server.Control({{"raw", std::string("42[\"user_info\",{\"userId\":\"") + std::string(1200000, 'x') + "\"}]"}});
    server.Control({{"raw", "\x01\x02garbage"}});
    client->GetUserInfo(std::string("u1"), std::nullopt);
    ASSERT_TRUE(StepUntil([&] { return answers == 1; }));
    EXPECT_TRUE(client->IsConnected());
    EXPECT_EQ(server.Events("connect").size(), 1u) << "no frame closed the connection";
    int errors = 0, dropped = 0;
    for (const auto& line : Lines(Engine::LogLevel::Error)) errors += line.find("\"user_info\" not handled") != std::string::npos;
    for (const auto& line : Lines(Engine::LogLevel::Warning)) dropped += line.find("dropped a") != std::string::npos;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(dropped, 3);
}

TEST_F(SessionClientTest, AfterALostServiceItReconnectsSendsTheAppSessionThenWhatWasKept) {
    SessionServer& first = Start();
    const int port = first.port();
    ServerLogger* client = MakeClient(first.address());
    int reconnects = 0;
    ASSERT_TRUE(WaitForEvents("init_session", 1));
    ASSERT_TRUE(StepUntil([&] { return client->IsConnected(); }));
    first.Kill();
    ASSERT_TRUE(StepUntil([&] { return !client->IsConnected(); }));
    for (int i = 0; i < 5; ++i) client->Log("kept", {"n", i});

    Start(port);
    client->socketManager->On(Korvel::SocketIo::SocketManager::RECONNECT, [&](const std::string&) { ++reconnects; });
    ASSERT_TRUE(WaitForEvents("log", 5));
    // Both runs of the service write to the same file: keep the second run's.
    auto events = _server->Events();
    size_t lastConnect = 0;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i]["event"] == "connect") lastConnect = i;
    events.erase(events.begin(), events.begin() + static_cast<long>(lastConnect));
    std::vector<std::string> order;
    for (const auto& e : events)
        if (e["event"] != "connect") order.push_back(e["event"].get<std::string>() + (e["arg"].contains("n") ? e["arg"]["n"].get<std::string>() : ""));
    EXPECT_EQ(order, (std::vector<std::string>{"init_session", "log0", "log1", "log2", "log3", "log4"}));
    EXPECT_EQ(reconnects, 1);
    EXPECT_TRUE(client->IsConnected());
    int lost = 0;
    for (const auto& line : Lines(Engine::LogLevel::Warning)) lost += line.find("lost the connection") != std::string::npos;
    EXPECT_EQ(lost, 1);
}

TEST_F(SessionClientTest, AnUnreachableServiceIsReportedOnceThenRetriedQuietly) {
    // A port nobody listens on: take a free one and let it go.
    int port = 0;
    {
        SessionServer& probe = Start();
        port = probe.port();
        _server.reset();
    }
    ServerLogger* client = MakeClient("http://127.0.0.1:" + std::to_string(port));
    int errors = 0;
    StepFrame();
    client->socketManager->On(Korvel::SocketIo::ConnectionEventType::Error, [&](const std::string&) { ++errors; });
    ASSERT_TRUE(StepUntil([&] { return errors >= 2; }));
    int warnings = 0;
    for (const auto& line : Lines(Engine::LogLevel::Warning)) warnings += line.find("cannot reach") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    client->Log("while offline", {"a", 1});
    EXPECT_EQ(client->socketManager->bufferedCount(), 1u);
}

}  // namespace
