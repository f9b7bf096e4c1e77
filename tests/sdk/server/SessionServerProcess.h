/*
 * Starts a Node process with its stdin and stdout on pipes and lets a test drive it. The
 * constructor returns only after the child has printed its ready line, so the port is known as
 * soon as the object exists. Stdout also carries one reply line per control command, so commands
 * run strictly one after another. Received events take a separate path, through a file in the
 * given folder that is reread from the start on each query. After Kill that file can still be
 * read, while a control command throws.
 */
#pragma once

// The reference session service (tools/session_server, on the npm socket.io
// package that scripts/install-deps.sh --test puts into the build tree) as a
// child process of a test: started on a loopback port, stopped or killed by
// the test, its received events read back from the JSON lines it writes.
// Needs NODE_EXECUTABLE, SESSION_SERVER_SCRIPT and SESSION_SERVER_NODE_PATH.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace session_test {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

inline bool NodeAvailable() { return std::string(NODE_EXECUTABLE).size() > 0 && std::filesystem::exists(NODE_EXECUTABLE); }

// The reference service as a child process; its stdin takes control lines.
class SessionServer {
public:
    SessionServer(const std::filesystem::path& folder, int port, const std::vector<std::string>& extra = {})
        : _out(folder / "events.jsonl") {
        if (!std::filesystem::exists(SESSION_SERVER_NODE_PATH))
            throw std::runtime_error("socket.io is not installed in " SESSION_SERVER_NODE_PATH
                                     "; run scripts/install-deps.sh --test");
        int out[2], in[2];
        // Close-on-exec keeps these four descriptors out of the child, which gets only the copies
        // that dup2 puts on its stdin and stdout.
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        std::vector<std::string> args = {NODE_EXECUTABLE, SESSION_SERVER_SCRIPT, "--port", std::to_string(port),
                                         "--out", _out.string(), "--data", (folder / "store.json").string(),
                                         "--control"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // The pointers refer into the strings of args, so args must be complete before this loop
        // and must outlive the spawn call.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"NODE_PATH=" SESSION_SERVER_NODE_PATH};
        // An inherited NODE_PATH is dropped, so the one set above is the only one the child sees.
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("NODE_PATH=", 0) != 0) env.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const int spawned = posix_spawn(&_pid, NODE_EXECUTABLE, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(in[0]);
        // With the child's own ends closed here, a read reports end of file once the child is
        // gone, and ReadLine need not wait out its limit.
        _stdout = out[0];
        _stdin = in[1];
        if (spawned != 0) throw std::runtime_error("cannot start node");
        const std::string line = ReadLine(15s);
        const std::string ready = "listening on ";
        // A timeout or an early exit gives a short or empty line, which fails this prefix test
        // too.
        if (line.rfind(ready, 0) != 0) throw std::runtime_error("session server did not start: " + line);
        // The port is taken from the service's own line, not from the argument: "listening on
        // 4000" leaves "4000".
        _port = std::stoi(line.substr(ready.size()));
    }
    ~SessionServer() { Kill(); }
    SessionServer(const SessionServer&) = delete;
    SessionServer& operator=(const SessionServer&) = delete;

    int port() const { return _port; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(_port); }

    // May be called repeatedly, as the destructor calls it again: the reset pid and descriptors
    // turn a second call into a no-op. Waiting for the child reaps it, so the process has ended
    // when this returns.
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
            // With exceptions turned off, broken text yields a discarded value instead of a throw.
            Json event = Json::parse(line, nullptr, false);
            if (event.is_discarded()) continue;  // a line still being written
            if (name.empty() || event["event"] == name) events.push_back(std::move(event));
        }
        return events;
    }

private:
    // Returns the text before the newline, or whatever has arrived when the limit passes or the
    // pipe ends; callers tell the cases apart by the expected prefix.
    std::string ReadLine(std::chrono::seconds limit) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{_stdout, POLLIN, 0};
            // Waits in slices of 100 ms so that the deadline is checked again while the child is
            // silent.
            if (::poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            // Reading one byte at a time leaves anything after the newline in the pipe for the
            // next call.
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

}  // namespace session_test
