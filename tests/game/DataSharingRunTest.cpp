// The first-start data-sharing question on the real game binary, beside the
// reference log service: a whole session played after "No, thanks" must not
// send one request to the log service, open a connection to the session
// service, or hand one event to the analytics and attribution stand-ins, and
// every ad it asks for is non-personalised; after "Yes, share" the usual
// traffic flows. The session is played from the keyboard.

#include <gtest/gtest.h>

#if defined(GAME_CONTENT_DIR) && defined(BEATSTAGE_BINARY) && defined(LOG_SERVER_BINARY)

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LogServerProcess.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Single quotes keep the shell from interpreting spaces or other special characters in a path. The
// text must not contain a single quote itself, which would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A missing file gives an empty list, because the stream fails on the first read. The refusal
// checks rely on this, as a service that was never used may have written no file. A malformed line
// throws out of the parser.
std::vector<Json> JsonLines(const fs::path& file) {
    std::vector<Json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(Json::parse(line));
    return lines;
}

// A loopback port that only counts the connections made to it: where the
// session client would find its service.
class ConnectionCounter {
public:
    ConnectionCounter() {
        // Non-blocking, so that Take() can stop when nothing is waiting, and close-on-exec, so
        // that the game started by popen does not inherit the socket.
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port in the zeroed address is 0, which lets the kernel pick a free one; getsockname
        // then reads back which it was. After listen the kernel completes connections on its own,
        // so clients can connect although nobody accepts them until Take().
        if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(_fd, 64) != 0 ||
            ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on loopback");
        _port = ntohs(address.sin_port);
    }
    ~ConnectionCounter() {
        if (_fd >= 0) ::close(_fd);
    }
    int port() const { return _port; }
    // Connections waiting to be taken, each taken and closed.
    int Take() {
        int count = 0;
        // With the queue empty, accept4 returns -1 at once and ends the loop. Each connection is
        // therefore counted once, and a second call reports only those that came since.
        for (int c; (c = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++count) ::close(c);
        return count;
    }

private:
    int _fd = -1;
    int _port = 0;
};

class DataSharingRunTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        _dir = fs::path(GAME_SCENE_SHOTS_DIR) / (std::string("sharing-") + (GetParam() ? "yes" : "no"));
        // Cleared at the start, not at the end, so the screenshots and data of the last run stay
        // for inspection while each run still begins without a stored answer. Yes and No have
        // separate folders.
        fs::remove_all(_dir);
        fs::create_directories(_dir / "data");
    }

    // The game's content (links) with the log and session services pointed at the test's own.
    fs::path Content(const std::string& logUrl, int socketPort) {
        const fs::path content = _dir / "content";
        const fs::path source = GAME_CONTENT_DIR;
        // Folders are made for real and only files are linked, so single files can be replaced
        // below. The iterator gives a folder before its contents, so the parent of every link
        // exists.
        for (const auto& entry : fs::recursive_directory_iterator(source)) {
            const fs::path target = content / fs::relative(entry.path(), source);
            if (entry.is_directory()) fs::create_directories(target);
            else fs::create_symlink(entry.path(), target);
        }
        const fs::path folder = content / "resources/KorvelSdk";
        // The link has to go first: opening the path for writing would follow it and overwrite the
        // file in the real content.
        fs::remove(folder / "Korvel.KorvelLogConfig.json");
        std::ofstream(folder / "Korvel.KorvelLogConfig.json")
            << Json{{"type", "Korvel.KorvelLogConfig"}, {"fields", {{"baseUrl", logUrl}}}}.dump();
        fs::remove(folder / "Korvel.SessionConfig.json");
        std::ofstream(folder / "Korvel.SessionConfig.json")
            << Json{{"type", "Korvel.SessionConfig"},
                    {"fields", {{"serverAddress", "http://127.0.0.1:" + std::to_string(socketPort)}}}}
                   .dump();
        return content;
    }

    // The whole session: the question answered, Normal, two sounds given,
    // a mute, a trip to the background and back, back home, Horror.
    static std::string Session(const std::string& answer) {
        // The answer is the name of the button under the question's popup, so it must be Yes or
        // No. The script quits at 600, before the limit of 900 frames set in Play() is reached.
        return std::string("at 100\n") +
                                 "screenshot question.png\n"
                                 "click Canvas/Popups/DataSharing/" + answer + "\n"
                                 "at 140\n"
                                 "key 1                 # Normal\n"
                                 "at 200\n"
                                 "key right\n"
                                 "at 210\n"
                                 "key 5                 # Brown to the fifth performer\n"
                                 "at 260\n"
                                 "key left\n"
                                 "at 262\n"
                                 "key 3                 # the tray's first onto the third\n"
                                 "at 300\n"
                                 "keydown 5\n"
                                 "at 302\n"
                                 "key m\n"
                                 "at 306\n"
                                 "keyup 5\n"
                                 "at 330\n"
                                 "screenshot stage.png\n"
                                 "at 340\n"
                                 "focus off\n"
                                 "at 350\n"
                                 "focus on\n"
                                 "at 380\n"
                                 "screenshot after-focus.png\n"
                                 "key escape            # back\n"
                                 "at 420\n"
                                 "screenshot home.png\n"
                                 "key 2                 # Horror\n"
                                 "at 470\n"
                                 "screenshot horror.png\n"
                                 "at 600\n"
                                 "quit\n";
    }

    int Play(const fs::path& content, const std::string& scriptText, std::string& output) {
        const fs::path script = _dir / "session.input";
        // The unnamed stream is closed at the end of this statement, so the script is complete on
        // disk before the game starts.
        std::ofstream(script) << scriptText;
        // The question is asked: nothing answers it beforehand.
        const std::string command = "BEATSTAGE_DATA_SHARING= " + Quote(BEATSTAGE_BINARY) +
                                    " --headless --frames 900 --seed 7 --content " +
                                    Quote(content.string()) + " --script " + Quote(script.string()) + " --data-dir " +
                                    Quote((_dir / "data").string()) + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        std::array<char, 4096> buffer;
        // Reads to the end of the output before pclose; a game that filled the pipe with nobody
        // reading would block and never exit. The text is appended, so a caller that plays twice
        // has to clear it in between.
        for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
        const int status = pclose(pipe);
        // A game killed by a signal has no exit status and reports -1, which no caller takes for
        // success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path _dir;
};

TEST_P(DataSharingRunTest, AWholeSessionSendsNothingAfterANoAndTheUsualAfterAYes) {
    const bool yes = GetParam();
    // The server comes before the content because its address is written into the settings. Both
    // services live to the end of the test and so see the second run as well.
    log_test::LogServer server(_dir);
    ConnectionCounter socketService;
    const fs::path content = Content(server.baseUrl(), socketService.port());
    std::string output;
    ASSERT_EQ(Play(content, Session(yes ? "Yes" : "No"), output), 0) << output;
    // The game prints this when a click's path matches nothing, so its absence shows that the
    // question was there and was answered.
    EXPECT_EQ(output.find("no scene object"), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(_dir / "data/question.png"));

    const fs::path data = _dir / "data";
    std::ifstream settings(data / "settings.json");
    const Json stored = Json::parse(settings);
    EXPECT_EQ(stored["entries"]["KorvelSdk.dataSharing"]["value"], yes ? "allowed" : "refused");

    const std::vector<Json> requests = server.Records();
    // Taken after the game has exited, when its connections are all in the queue.
    const int connections = socketService.Take();
    const std::vector<Json> analytics = JsonLines(data / "platform/analytics_events.jsonl");
    const std::vector<Json> attribution = JsonLines(data / "platform/attribution.jsonl");
    const std::vector<Json> adRequests = JsonLines(data / "platform/ad_requests.jsonl");
    ASSERT_FALSE(adRequests.empty());
    int personalised = 0;
    for (const Json& request : adRequests) personalised += request["personalised"].get<bool>() ? 1 : 0;

    if (!yes) {
        EXPECT_TRUE(requests.empty()) << requests.front().dump();
        EXPECT_EQ(connections, 0);
        EXPECT_TRUE(analytics.empty());
        EXPECT_TRUE(attribution.empty());
        EXPECT_EQ(personalised, 0);
        const std::vector<Json> kept = JsonLines(data / "KorvelSdk/pending-log-calls.json");
        // A call kept for later would still be sent some day, so the file of pending calls has to
        // be missing or hold an empty array.
        EXPECT_TRUE(kept.empty() || kept.front().empty() || kept.front().dump() == "[]") << kept.front().dump();
        return;
    }
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front()["op"], "session_start");
    int plays = 0;
    for (const Json& request : requests)
        if (request["op"] == "log" && request.dump().find("eventName=play") != std::string::npos) ++plays;
    EXPECT_EQ(plays, 2) << "Normal and Horror";
    EXPECT_GT(connections, 0);
    ASSERT_FALSE(analytics.empty());
    EXPECT_EQ(analytics.front()["name"], "login");
    EXPECT_FALSE(attribution.empty());
    // What was asked for before the answer was not personalised.
    EXPECT_EQ(personalised, 0);

    // The next start asks nothing, and its ads are personalised.
    output.clear();
    // The same data folder is used, so the stored answer is found and no popup opens. The click on
    // No then misses its target, and the message about that is the proof.
    ASSERT_EQ(Play(content, "at 100\nclick Canvas/Popups/DataSharing/No\nat 150\nquit\n", output), 0) << output;
    EXPECT_NE(output.find("no scene object at 'Canvas/Popups/DataSharing/No'"), std::string::npos) << output;
    const std::vector<Json> later = JsonLines(data / "platform/ad_requests.jsonl");
    ASSERT_GT(later.size(), adRequests.size());
    // The second run adds to the same file, so the requests of the first are skipped by their
    // count.
    for (size_t i = adRequests.size(); i < later.size(); ++i) EXPECT_TRUE(later[i]["personalised"].get<bool>());
    // The server's records also span both runs, one start each.
    EXPECT_EQ(server.Records("session_start").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Answer, DataSharingRunTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Yes" : "No"; });

}  // namespace

#endif
