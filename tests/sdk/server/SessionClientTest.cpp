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
#include "SessionServerProcess.h"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using Korvel::ServerLogger;
using Korvel::Core::Pref::RemotePref;
namespace message = com::korvel::sdk::message;
using session_test::NodeAvailable;
using session_test::SessionServer;

// The path is a macro set at build time and may be empty, in which case the tool counts as absent.
// The TLS test then skips instead of failing.
bool OpensslAvailable() { return std::string(OPENSSL_EXECUTABLE).size() > 0 && std::filesystem::exists(OPENSSL_EXECUTABLE); }

// A throwaway authority and a server certificate it signed for `names`
// (subjectAltName entries such as "DNS:localhost,IP:127.0.0.1"), made for one
// test in its own folder so no key ever lives in the repository.
struct TestCertificates {
    // Paths to PEM files in the test's folder. The authority's own private key also stays there
    // but is not handed back, since it is needed for signing alone.
    std::filesystem::path authority, key, certificate;
};

// Runs three commands that depend on each other: make the authority, make the server's key and
// signing request, then have the authority sign that request. The folder must exist already.
TestCertificates MakeCertificates(const std::filesystem::path& folder, const std::string& names) {
    // Single quotes protect paths from the shell, as long as the path itself has none.
    const auto q = [](const std::filesystem::path& p) { return "'" + p.string() + "'"; };
    const std::string openssl = std::string("'") + OPENSSL_EXECUTABLE + "'";
    // The -nodes option leaves the private keys without a passphrase, so neither the signing step
    // nor the server stops to ask for one.
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    TestCertificates made{folder / "authority.pem", folder / "server.key", folder / "server.pem"};
    // The host names are given to the signing step through this file, because the request made
    // below does not carry them.
    std::ofstream(folder / "names.ext") << "subjectAltName=" << names << "\n";
    const std::vector<std::string> commands = {
        openssl + " req -x509" + ec + " -keyout " + q(folder / "authority.key") + " -out " + q(made.authority) +
            " -days 2 -subj /CN=session-test-authority -addext basicConstraints=critical,CA:TRUE"
            " -addext keyUsage=critical,keyCertSign",
        openssl + " req" + ec + " -keyout " + q(made.key) + " -out " + q(folder / "server.csr") + " -subj /CN=session-test",
        openssl + " x509 -req -in " + q(folder / "server.csr") + " -CA " + q(made.authority) + " -CAkey " +
            q(folder / "authority.key") + " -CAcreateserial -days 2 -extfile " + q(folder / "names.ext") + " -out " +
            q(made.certificate),
    };
    // The tool's output is thrown away, so the exception carries the command for running it by
    // hand.
    for (const auto& command : commands)
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
    return made;
}

// Connects a real client to a real server process and drives the client frame by frame from the
// test. Game time is virtual while the network runs in real time, so tests wait for a condition
// with StepUntil and do not count frames to guess when an answer is in.
class SessionClientTest : public testing::Test {
protected:
    void SetUp() override {
        // Skipping returns before a folder is made. _folder then stays empty, which TearDown takes
        // as the sign that there is nothing to undo.
        if (!NodeAvailable()) GTEST_SKIP() << "node is not installed; scripts/install-deps.sh --test installs it";
        char folder[] = "/tmp/korvel-session-test-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        _folder = folder;
        Engine::DataFolder::SetOverride(_folder.string());
        Engine::StoredSettings::ReloadForTests();
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        // Each frame counts as 1/60 s however long it really took, which makes the session time
        // depend on the number of steps.
        Engine::TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
        RemotePref::ForgetForTests();
        ServerLogger::ResetForTests();
        // Answers during the call itself, so the app session does not wait for an id. The test
        // about a late id replaces this source with its own.
        ServerLogger::SetDeviceIdSource([](auto answer) { answer("device-1"); });
        _sink = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view text) {
            // Log lines may arrive from a thread other than the test's, so _lines is touched under
            // the lock here and in Lines().
            std::lock_guard lock(_mutex);
            _lines.push_back({level, std::string(text)});
        });
    }
    void TearDown() override {
        if (_folder.empty()) return;
        // The client goes before the server, so that stopping the server is not seen as a lost
        // connection and retried. The server in turn stops before the folder it was given is
        // deleted.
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

    SessionServer& Start(int port = 0, const std::vector<std::string>& extra = {}) {
        // The old server has to be gone before the new one starts, or a restart on the same port
        // would find it taken. References returned by an earlier Start are dead from here on.
        _server.reset();
        _server = std::make_unique<SessionServer>(_folder, port, extra);
        return *_server;
    }

    ServerLogger* MakeClient(const std::string& address, const std::string& caFile = "") {
        Engine::SceneObject* object = Engine::SceneObject::Create(ServerLogger::OBJECT_NAME);
        // Address, CA file and property list are set while the object is inactive, so they are in
        // place when the component becomes active.
        object->SetActive(false);
        auto* logger = object->AddComponent<ServerLogger>();
        logger->serverAddress = address;
        logger->caFile = caFile;
        logger->userProperties = std::vector<std::string>{"level"};
        object->SetActive(true);
        return logger;
    }

    // A new launch: the client gone, the stored settings read again.
    void Restart() {
        // The client is removed first, so it cannot touch the record between forgetting it and
        // rereading the settings. The server keeps running and sees a second launch.
        Engine::World::instance().Reset();
        RemotePref::ForgetForTests();
        Engine::StoredSettings::ReloadForTests();
    }

    static void StepFrame() { Engine::World::instance().Step(nullptr); }

    // Steps frames until the condition holds and gives false once the limit has passed. The limit
    // is in real time because the virtual clock says nothing about how long the server takes. The
    // condition is tested before the first step, so one that already holds costs no frame.
    static bool StepUntil(const std::function<bool()>& done, std::chrono::seconds limit = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            StepFrame();
            // Gives the server process and the network time to work; without it the loop would run
            // through thousands of frames while waiting.
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // The count is a total over what the server has recorded, not over what is new since the call,
    // so a second launch waits for 2.
    bool WaitForEvents(const std::string& name, size_t count) {
        return StepUntil([&] { return _server->Events(name).size() >= count; });
    }
    // Returns copies, so the caller can go through them without the lock while more lines arrive.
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

// Follows the token through two launches: sent as null at first, received and stored, then sent
// back by the second launch with a launch count of 2. Along the way it checks that the token
// appears neither in the debug log nor readable in the settings file.
TEST_F(SessionClientTest, AppSessionStoresTheAnswerAndSendsTheTokenBackAfterARestart) {
    SessionServer& server = Start();
    ServerLogger* client = MakeClient(server.address());
    ASSERT_TRUE(WaitForEvents("init_session", 1));
    // The server records the request before the client has handled the answer, so the token needs
    // a wait of its own before it is read below.
    ASSERT_TRUE(StepUntil([] { return RemotePref::Instance().AccessToken().has_value(); }));
    EXPECT_TRUE(client->IsConnected());

    const Json first = server.Events("init_session")[0]["arg"];
    const std::vector<std::string> members = {"accessToken", "platform",   "version",     "timeZone", "advertId",
                                              "remoteConfigId", "launchCount", "packageName", "appId", "properties"};
    // Json is the ordered variant here, so walking the members gives them as the server wrote
    // them. A reordered, added or dropped member shows up as a difference between the two lists.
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
    // The line must exist and start with userInfo. Without this check the search for the token
    // above would also pass if the answer were not logged at all.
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

// Sends one of each kind of record and compares the text the server received. The dumps are
// compared as strings, so member order and the split between numbers and strings count as well.
TEST_F(SessionClientTest, GameSessionsLogsAndQueriesTravelAsTheirRecords) {
    SessionServer& server = Start();
    ServerLogger* client = MakeClient(server.address());
    ASSERT_TRUE(WaitForEvents("init_session", 1));
    client->AddGameSession({3, 4});
    // 30 frames of 1/60 s make 0.5 s of session time; the bound of 0.4 leaves room for a few
    // frames that do not count.
    for (int i = 0; i < 30; ++i) StepFrame();
    const float reportedTime = client->sessionTime;
    ASSERT_GT(reportedTime, 0.4f);
    // Losing focus and pausing each send a report. Nothing is played in between, so the two must
    // be equal.
    Engine::World::instance().SendFocus(false);
    Engine::World::instance().SendPause(true);

    client->Log("empty", {});
    client->Log("odd", {"a"});
    client->Log("x", {"a", 1});
    // Taken in pairs: a has a null value, b is "2", the third key is null, and the last pair tries
    // to set event. What remains is b, and event keeps the name given as the first argument.
    client->Log("gaps", {"a", nullptr, "b", "2", nullptr, "3", "event", "mine"});
    client->LogAdRevenue("max", 0.5, "USD", {"unit", "banner"});
    client->UpdateProperty({"level", 3});
    client->GetLeaderBoard(1, 0, 10, std::vector<std::string>{"level"});
    client->GetMyRank(1, 2, 3, std::nullopt);
    client->FetchRank(1, std::string("u1"));
    client->GetRangeBoard(1, 0.5, true, 9.5, false, 0, 5, std::nullopt);
    client->GetUserInfo(std::nullopt, std::vector<std::string>{"level"});
    // user_info is emitted last on the one connection, so once the server has it, the records sent
    // before it have arrived too and can be counted without further waiting.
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

    // Numbers given as properties travel as strings ("level" is "3"), while ids, ranges and scores
    // stay numbers. An argument left as nullopt is written as null, not omitted.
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

// Answers come back two ways: to listeners on the client's events and to callbacks given to the
// facade. Six are expected, five for requests and one the server sends unasked; UpdateUserInfo
// adds none.
TEST_F(SessionClientTest, AnswersAreRaisedOnTheirEventsAndReachTheFacade) {
    SessionServer& server = Start();
    ServerLogger* client = MakeClient(server.address());
    ASSERT_TRUE(WaitForEvents("init_session", 1));
    ASSERT_TRUE(StepUntil([] { return RemotePref::Instance().AccessToken().has_value(); }));
    Korvel::KorvelSdk::ResetForTests();
    // Set by hand so that the facade works with the client made above, without running its own
    // start-up.
    Korvel::KorvelSdk::isInitialized = true;

    std::vector<std::string> raised;
    client->OnRankNotify.Add(Engine::Listener<const message::SCRankNotify&>::Make(
        nullptr, nullptr, [&](const message::SCRankNotify& r) { raised.push_back("rank_notify " + std::to_string(r.rankAboveTo)); }));
    // This is the answer to FetchRank: the request goes out as fetch_rank and comes back under
    // another name, update_rank.
    client->OnUpdateRank.Add(Engine::Listener<const message::SCUpdateRank&>::Make(
        nullptr, nullptr, [&](const message::SCUpdateRank& r) { raised.push_back("update_rank " + std::to_string(r.total)); }));
    client->OnRangeBoard.Add(Engine::Listener<const message::SCRangeBoard&>::Make(
        nullptr, nullptr, [&](const message::SCRangeBoard& r) { raised.push_back("range_board " + std::to_string(r.leaderBoardId)); }));

    // The fallbacks "null", 99 and -1 match nothing in the expected list, so an empty answer shows
    // up as a readable difference and not as a crash.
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
    // Makes the server send an event that no request asked for.
    server.Control({{"emit", {"rank_notify", {{"rankAboveTo", 9}, {"leaderBoardId", 1}}}}});
    // The property update has no answer, so the answers alone do not say the service has written it down.
    ASSERT_TRUE(StepUntil([&] { return raised.size() >= 6 && !server.Events("update_property").empty(); }));
    // Sorted because the test makes no claim about the order in which answers arrive.
    std::sort(raised.begin(), raised.end());
    EXPECT_EQ(raised, (std::vector<std::string>{"leader_board 1", "my_rank 1", "range_board 2", "rank_notify 9",
                                                "update_rank 1", "user_info 1"}));
    EXPECT_EQ(server.Events("my_rank")[0]["arg"].dump(),
              R"({"leaderBoardId":1,"above":0,"below":0,"properties":["level"]})");
    EXPECT_EQ(server.Events("update_property")[0]["arg"]["keyValues"], Json({{"level", "7"}}));
    Korvel::KorvelSdk::ResetForTests();
}

// Sends four bad frames and then a proper request. The answer to that request must still arrive on
// the same connection, and the bad frames must leave nothing behind but their log lines.
TEST_F(SessionClientTest, DamagedFramesAndUnreadableAnswersTouchNothingElse) {
    SessionServer& server = Start();
    ServerLogger* client = MakeClient(server.address());
    ASSERT_TRUE(WaitForEvents("init_session", 1));
    int answers = 0;
    client->OnUserInfo.Add(Engine::Listener<const message::SCUserInfo&>::Make(
        nullptr, nullptr, [&](const message::SCUserInfo&) { ++answers; }));
    // In this text protocol the leading 4 marks a message and the 2 after it an event, so the
    // client takes the frame as an event and then fails on its JSON.
    server.Control({{"raw", "42[not json"}});
    server.Control({{"raw", "42[\"user_info\",{\"userId\":5}]"}});  // wrong member type
    // The JSON is well formed; it is the 1,200,000 bytes of userId that make the client refuse
    // this one.
    server.Control({{"raw", std::string("42[\"user_info\",{\"userId\":\"") + std::string(1200000, 'x') + "\"}]"}});
    server.Control({{"raw", "\x01\x02garbage"}});
    // Sent after the bad frames, so its answer also shows that the client got past them. The count
    // must be 1: the frame with the wrong member type must not reach the listener.
    client->GetUserInfo(std::string("u1"), std::nullopt);
    ASSERT_TRUE(StepUntil([&] { return answers == 1; }));
    EXPECT_TRUE(client->IsConnected());
    EXPECT_EQ(server.Events("connect").size(), 1u) << "no frame closed the connection";
    int errors = 0, dropped = 0;
    for (const auto& line : Lines(Engine::LogLevel::Error)) errors += line.find("\"user_info\" not handled") != std::string::npos;
    for (const auto& line : Lines(Engine::LogLevel::Warning)) dropped += line.find("dropped a") != std::string::npos;
    // The frame with the wrong member type parses and is reported as an error by its handler. The
    // other three, broken JSON, too long and not a packet, are dropped earlier with a warning
    // each, which makes 1 and 3.
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(dropped, 3);
}

// Kills the server, logs five calls while there is none, and brings a new one up on the same port.
// The client must return by itself, announce its session, and then send the five in the order they
// were made.
TEST_F(SessionClientTest, AfterALostServiceItReconnectsSendsTheAppSessionThenWhatWasKept) {
    SessionServer& first = Start();
    // Copied now, because the second Start destroys the object that first refers to.
    const int port = first.port();
    ServerLogger* client = MakeClient(first.address());
    int reconnects = 0;
    ASSERT_TRUE(WaitForEvents("init_session", 1));
    ASSERT_TRUE(StepUntil([&] { return client->IsConnected(); }));
    first.Kill();
    // Waits until the client has noticed the loss, so that the calls below are kept and not
    // written to a dead connection.
    ASSERT_TRUE(StepUntil([&] { return !client->IsConnected(); }));
    for (int i = 0; i < 5; ++i) client->Log("kept", {"n", i});

    Start(port);
    client->socketManager->On(Korvel::SocketIo::SocketManager::RECONNECT, [&](const std::string&) { ++reconnects; });
    ASSERT_TRUE(WaitForEvents("log", 5));
    // Both runs of the service write to the same file: keep the second run's.
    auto events = _server->Events();
    // Finds the last connect, which belongs to the second run, and cuts off what came before it.
    // Otherwise the init_session of the first run would lead the list as well.
    size_t lastConnect = 0;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i]["event"] == "connect") lastConnect = i;
    events.erase(events.begin(), events.begin() + static_cast<long>(lastConnect));
    std::vector<std::string> order;
    // The number n travels as a string and is appended to the event's name, so a call with n = 3
    // becomes "log3" and the comparison checks order and completeness at once.
    for (const auto& e : events)
        if (e["event"] != "connect") order.push_back(e["event"].get<std::string>() + (e["arg"].contains("n") ? e["arg"]["n"].get<std::string>() : ""));
    EXPECT_EQ(order, (std::vector<std::string>{"init_session", "log0", "log1", "log2", "log3", "log4"}));
    EXPECT_EQ(reconnects, 1);
    EXPECT_TRUE(client->IsConnected());
    int lost = 0;
    for (const auto& line : Lines(Engine::LogLevel::Warning)) lost += line.find("lost the connection") != std::string::npos;
    EXPECT_EQ(lost, 1);
}

// Holds the device id back and logs once before the connection is up and once after. Both calls
// must wait, and follow the app session in the order they were made.
TEST_F(SessionClientTest, TheAppSessionGoesAheadOfWhatWaitsEvenWhenTheDeviceIdComesLate) {
    // On a device the id answers on a later frame; whatever was kept or sent
    // meanwhile must reach the service after the app session that says who sends it.
    std::vector<std::function<void(const std::string&)>> pending;
    // Stores the callback instead of answering, so the test decides on which frame the id arrives.
    ServerLogger::SetDeviceIdSource([&](auto answer) { pending.push_back(answer); });
    SessionServer& server = Start();
    ServerLogger* client = MakeClient(server.address());
    StepFrame();
    client->Log("kept", {"n", 0});
    ASSERT_TRUE(StepUntil([&] { return client->IsConnected() && !pending.empty(); }));
    client->Log("held", {"n", 1});
    // At least 100 ms of real time, enough for a call sent too early to show up at the server. An
    // immediate check would pass even if one were on its way.
    for (int i = 0; i < 20; ++i) {
        StepFrame();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(server.Events("log").empty()) << "nothing goes before the app session";
    // Answers the latest request for the id, which releases the app session and then the two
    // waiting calls.
    pending.back()("device-1");
    ASSERT_TRUE(WaitForEvents("log", 2));
    std::vector<std::string> order;
    for (const auto& e : server.Events())
        if (e["event"] != "connect") order.push_back(e["event"].get<std::string>() + (e["arg"].contains("n") ? e["arg"]["n"].get<std::string>() : ""));
    EXPECT_EQ(order, (std::vector<std::string>{"init_session", "log0", "log1"}));
    client->Log("after", {"n", 2});
    EXPECT_TRUE(WaitForEvents("log", 3)) << "once it is out, emits go straight on";
}

// Expects a single warning however many attempts fail, while the error event fires for each of at
// least two. A call logged meanwhile must end up in the buffer.
TEST_F(SessionClientTest, AnUnreachableServiceIsReportedOnceThenRetriedQuietly) {
    // A port nobody listens on: take a free one and let it go.
    int port = 0;
    {
        SessionServer& probe = Start();
        // Read before the probe is stopped, since stopping it ends the life of the object.
        port = probe.port();
        _server.reset();
    }
    ServerLogger* client = MakeClient("http://127.0.0.1:" + std::to_string(port));
    int errors = 0;
    // The socket manager is created on the first frame, so a handler can be added after this step
    // and not before.
    StepFrame();
    client->socketManager->On(Korvel::SocketIo::ConnectionEventType::Error, [&](const std::string&) { ++errors; });
    ASSERT_TRUE(StepUntil([&] { return errors >= 2; }));
    int warnings = 0;
    for (const auto& line : Lines(Engine::LogLevel::Warning)) warnings += line.find("cannot reach") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    client->Log("while offline", {"a", 1});
    EXPECT_EQ(client->socketManager->bufferedCount(), 1u);
}

// Tries three servers that differ in who vouches for them and for which name. The client may
// connect just when the certificate comes from an authority it was given and also names the host
// in the address.
TEST_F(SessionClientTest, SecureServiceIsTrustedOnlyThroughItsAuthorityAndItsName) {
    if (!OpensslAvailable()) GTEST_SKIP() << "openssl is not installed; scripts/install-deps.sh --test installs it";
    // Each refusal has one cause: the second row has the right name but withholds the authority,
    // and the third has the authority but names another host.
    struct Case {
        const char* what;
        const char* names;   // in the server's certificate
        bool giveAuthority;  // the test authority as the client's CA file
        bool connects;
    } cases[] = {
        {"its authority given", "DNS:localhost,IP:127.0.0.1", true, true},
        {"only the system store", "DNS:localhost,IP:127.0.0.1", false, false},
        {"a certificate for another host", "DNS:elsewhere.test", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(_mutex);
            // Lines of the row before are dropped, or its certificate warning would satisfy the
            // check of the next one.
            _lines.clear();
        }
        // c is a reference into the array, so the pointer difference is the row's index and the
        // folders become tls-0, tls-1 and tls-2.
        const std::filesystem::path folder = _folder / (std::string("tls-") + std::to_string(&c - cases));
        std::filesystem::create_directories(folder);
        const TestCertificates certificates = MakeCertificates(folder, c.names);
        SessionServer& server =
            Start(0, {"--tls-key", certificates.key.string(), "--tls-cert", certificates.certificate.string()});
        ServerLogger* client = MakeClient("https://localhost:" + std::to_string(server.port()),
                                          c.giveAuthority ? certificates.authority.string() : "");
        if (c.connects) {
            EXPECT_TRUE(WaitForEvents("init_session", 1));
            EXPECT_TRUE(StepUntil([&] { return client->IsConnected(); }));
        } else {
            int errors = 0;
            StepFrame();  // the manager starts on the first frame
            client->socketManager->On(Korvel::SocketIo::ConnectionEventType::Error, [&](const std::string&) { ++errors; });
            // A second error shows that a refused certificate does not end the attempts. By then
            // the client has had two chances to connect wrongly, which the checks below would
            // reveal.
            ASSERT_TRUE(StepUntil([&] { return errors >= 2; })) << "it keeps trying";
            EXPECT_FALSE(client->IsConnected());
            EXPECT_TRUE(server.Events("connect").empty()) << "no session over an unverified peer";
            bool named = false;
            // This is OpenSSL's own wording, so the warning has to pass on the cause and not just
            // say that the connection failed.
            for (const auto& line : Lines(Engine::LogLevel::Warning)) named |= line.find("certificate verify failed") != std::string::npos;
            EXPECT_TRUE(named);
        }
        // Client, server, then file: the server is stopped before its event file is deleted, and
        // the next row starts with no events. Otherwise the connection of the first row would be
        // counted in the second.
        Restart();
        _server.reset();
        std::filesystem::remove(_folder / "events.jsonl");
    }
}

}  // namespace
