// The real game binary beside the reference session service on loopback,
// headless on the real clock (the socket client works in real time): the app
// session and the game sessions of focus loss and pause arrive, a second
// launch sends the stored access token back, the stored settings hold the
// session record only enciphered, and a service that is away for ten seconds
// gets everything the game kept meanwhile once it is back.

#include <gtest/gtest.h>

#if defined(GAME_CONTENT_DIR) && defined(BEATSTAGE_BINARY) && defined(NODE_EXECUTABLE)

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SessionServerProcess.h"

namespace {

namespace fs = std::filesystem;
using session_test::Json;
using session_test::NodeAvailable;
using session_test::SessionServer;
using namespace std::chrono_literals;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct GameRun {
    int status = -1;
    std::string output;
};

class SessionServiceRunTest : public testing::Test {
protected:
    void SetUp() override {
        if (!NodeAvailable()) GTEST_SKIP() << "node is not installed; scripts/install-deps.sh --test installs it";
        char folder[] = "/tmp/beatstage-session-run-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        _folder = folder;
    }
    void TearDown() override {
        _server.reset();
        if (_folder.empty()) return;
        std::error_code ignored;
        fs::remove_all(_folder, ignored);
    }

    SessionServer& StartService(int port = 0) {
        _server.reset();
        _server = std::make_unique<SessionServer>(_folder, port);
        return *_server;
    }

    // The assembled content with the service address in the SDK's session
    // settings; the rest links back to the build's files.
    fs::path ContentFor(const SessionServer& server) {
        const fs::path content = _folder / "content";
        if (!fs::exists(content)) {
            const fs::path source = GAME_CONTENT_DIR;
            for (const auto& entry : fs::recursive_directory_iterator(source)) {
                const fs::path target = content / fs::relative(entry.path(), source);
                if (entry.is_directory()) fs::create_directories(target);
                else fs::create_symlink(entry.path(), target);
            }
        }
        const fs::path settings = content / "resources/KorvelSdk/Korvel.SessionConfig.json";
        fs::remove(settings);
        std::ofstream(settings) << Json{{"type", "Korvel.SessionConfig"},
                                        {"fields", {{"serverAddress", server.address()}}}}.dump();
        return content;
    }

    GameRun Play(const fs::path& content, const std::string& script) {
        const fs::path scriptFile = _folder / "session.input";
        std::ofstream(scriptFile) << script;
        // A player who agreed to sharing: only then does the service hear from the game.
        const std::string command = "BEATSTAGE_DATA_SHARING=yes " + Quote(BEATSTAGE_BINARY) +
                                    " --headless --real-clock --report-frames --seconds 90" +
                                    " --content " + Quote(content.string()) + " --script " + Quote(scriptFile.string()) +
                                    " --data-dir " + Quote((_folder / "data").string()) + " 2>&1";
        GameRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    bool WaitFor(const std::string& event, size_t count, std::chrono::seconds limit = 30s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (_server->Events(event).size() < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    // The access tokens the service has handed out.
    std::vector<std::string> IssuedTokens() const {
        std::vector<std::string> tokens;
        const Json store = Json::parse(ReadText(_folder / "store.json"), nullptr, false);
        if (store.is_object() && store.contains("tokens"))
            for (auto it = store["tokens"].begin(); it != store["tokens"].end(); ++it) tokens.push_back(it.key());
        return tokens;
    }

    // The run's frame report: its hitches and its worst frame.
    static std::string FrameReport(const std::string& output) {
        std::istringstream lines(output);
        std::string line, report;
        while (std::getline(lines, line))
            if (line.rfind("slow_frame ", 0) == 0 || line.rfind("frames ", 0) == 0) report += "\n  " + line;
        return report;
    }

    fs::path _folder;
    std::unique_ptr<SessionServer> _server;
};

// Play starts, the window loses the focus and gets it back, the app goes to
// the background and comes back.
constexpr const char* PLAY_WITH_FOCUS_AND_PAUSE =
    "at 2s\n"
    "click Canvas/Home/Screen/Normal\n"
    "at 3s\n"
    "focus off\n"
    "wait 0.2s\n"
    "focus on\n"
    "at 3.5s\n"
    "pause on\n"
    "wait 0.2s\n"
    "pause off\n"
    "at 4s\n"
    "quit\n";

TEST_F(SessionServiceRunTest, SessionsArriveAndTheStoredTokenComesBackOnTheNextLaunch) {
    SessionServer& server = StartService();
    const fs::path content = ContentFor(server);

    const GameRun first = Play(content, PLAY_WITH_FOCUS_AND_PAUSE);
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_TRUE(WaitFor("game_session", 2)) << first.output;
    std::vector<std::string> order;
    for (const Json& e : server.Events())
        if (e["event"] != "connect" && e["event"] != "disconnect") order.push_back(e["event"]);
    EXPECT_EQ(order, (std::vector<std::string>{"init_session", "game_session", "game_session"})) << first.output;
    const Json launch = server.Events("init_session")[0]["arg"];
    EXPECT_TRUE(launch["accessToken"].is_null());
    EXPECT_EQ(launch["launchCount"], 1);
    const auto sessions = server.Events("game_session");
    EXPECT_GT(sessions[0]["arg"]["sessionTime"].get<double>(), 1.0) << "play had been going for seconds";

    const std::vector<std::string> tokens = IssuedTokens();
    ASSERT_EQ(tokens.size(), 1u);
    const GameRun second = Play(content, "at 1s\nquit\n");
    ASSERT_EQ(second.status, 0) << second.output;
    ASSERT_TRUE(WaitFor("init_session", 2)) << second.output;
    const Json relaunch = server.Events("init_session")[1]["arg"];
    EXPECT_EQ(relaunch["accessToken"], tokens[0]);
    EXPECT_EQ(relaunch["launchCount"], 2);
    EXPECT_EQ(IssuedTokens().size(), 1u) << "the service knew the player again";

    // The session record is stored enciphered only: neither its key nor any of
    // its members or the token are readable in the stored settings.
    const std::string settings = ReadText(_folder / "data" / "settings.json");
    ASSERT_FALSE(settings.empty());
    for (const std::string& plain : {std::string("remote_pref"), std::string("accessToken"), std::string("userInfo"),
                                     std::string("launchCount"), tokens[0]})
        EXPECT_EQ(settings.find(plain), std::string::npos) << plain << " in " << settings;
    EXPECT_EQ(first.output.find(tokens[0]), std::string::npos) << "the token is never logged";
    EXPECT_EQ(second.output.find(tokens[0]), std::string::npos) << "the token is never logged";
}

TEST_F(SessionServiceRunTest, AServiceAwayForTenSecondsGetsWhatTheGameKeptOnceItIsBack) {
    SessionServer& first = StartService();
    const int port = first.port();
    const fs::path content = ContentFor(first);
    GameRun run;
    // The service goes away right after the app session and stays away for
    // ten seconds; focus loss and pause fall inside that time.
    std::thread game([&] {
        run = Play(content,
                   "at 1.5s\n"
                   "click Canvas/Home/Screen/Normal\n"
                   "at 4s\n"
                   "focus off\n"
                   "wait 0.2s\n"
                   "focus on\n"
                   "at 6s\n"
                   "pause on\n"
                   "wait 0.2s\n"
                   "pause off\n"
                   // Room for a reconnect after the longest back-off, even on a loaded machine.
                   "at 40s\n"
                   "quit\n");
    });
    // The service records an event before it answers it: wait for the token it
    // hands out, and give its answer time to reach the game, before it goes.
    bool connected = WaitFor("init_session", 1);
    for (int i = 0; connected && i < 250 && IssuedTokens().empty(); ++i) std::this_thread::sleep_for(20ms);
    if (connected) std::this_thread::sleep_for(1s);
    first.Kill();
    if (connected) std::this_thread::sleep_for(10s);
    StartService(port);
    game.join();
    ASSERT_TRUE(connected) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    std::cout << "game frames beside an absent service: " << FrameReport(run.output) << "\n";

    // Both runs of the service write to one file: keep what came after the second run's connect.
    std::vector<Json> events = _server->Events();
    size_t lastConnect = 0;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i]["event"] == "connect") lastConnect = i;
    ASSERT_GT(lastConnect, 0u) << "the game reconnected\n" << run.output;
    std::vector<std::string> order;
    std::vector<double> times;
    for (size_t i = lastConnect + 1; i < events.size(); ++i) {
        if (events[i]["event"] == "disconnect") continue;
        order.push_back(events[i]["event"]);
        if (events[i]["event"] == "game_session") times.push_back(events[i]["arg"]["sessionTime"].get<double>());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"init_session", "game_session", "game_session"})) << run.output;
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GT(times[0], 1.0) << "sent as it was when the focus went";
    EXPECT_EQ(_server->Events("init_session").back()["arg"]["accessToken"], IssuedTokens().at(0));
}

}  // namespace

#endif
