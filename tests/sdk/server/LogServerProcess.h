/*
 * Runs the log service binary for the length of a test and gives access to what it received. The
 * constructor starts the child with its standard output on a pipe and blocks until the child has
 * printed its port, so a constructed object is ready for requests. Control talks to the running
 * service over HTTP, while Records rereads the output file from the start on each call. The
 * destructor ends the child and waits for it.
 */
#pragma once

// The reference log service (tools/log_server) as a child process of a test,
// on a free loopback port, its received requests read back from the JSON
// lines it writes. Needs LOG_SERVER_BINARY.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace log_test {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// The reference service as a child process on a free loopback port.
class LogServer {
public:
    // Port 0 picks a free one; a given port lets a restarted service keep its address.
    explicit LogServer(const std::filesystem::path& folder, int port = 0) : _out(folder / "requests.jsonl") {
        // O_CLOEXEC keeps both pipe ends out of the child; the copy that dup2 puts on standard
        // output does not carry the flag and stays open there.
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::vector<std::string> args = {LOG_SERVER_BINARY, "--port", std::to_string(port), "--out", _out.string()};
        // Holds pointers into the strings of args, so args must not change until the spawn
        // returns. The null pointer ends the list.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&_pid, LOG_SERVER_BINARY, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // With the parent's write end closed, the child holds the last one, so its exit shows up
        // here as end of file.
        _stdout = fds[0];
        if (spawned != 0) throw std::runtime_error("cannot start " LOG_SERVER_BINARY);
        ReadPort();
    }
    ~LogServer() {
        // The guard matters: kill with pid -1, the initial value, would signal every process this
        // user may signal. Waiting afterwards leaves no zombie and lets the port go before a
        // successor starts.
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            int status = 0;
            ::waitpid(_pid, &status, 0);
        }
        if (_stdout >= 0) ::close(_stdout);
    }
    // A copy would signal the same process and close the same descriptor a second time.
    LogServer(const LogServer&) = delete;
    LogServer& operator=(const LogServer&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }
    int port() const { return _port; }

    // The query goes into the path as given, so the caller does any escaping.
    Json Control(const std::string& query) const {
        httplib::Client client("127.0.0.1", _port);
        auto answer = client.Get(("/_control?" + query).c_str());
        if (!answer || answer->status != 200) throw std::runtime_error("control refused: " + query);
        return Json::parse(answer->body);
    }

    // Every request received so far (complete lines only), optionally of one operation.
    std::vector<Json> Records(const std::string& op = "") const {
        std::ifstream in(_out);
        std::vector<Json> records;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t start = 0;
        // Stops at the last newline, so a record the service is still writing is left for a later
        // call and not parsed half done.
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            Json record = Json::parse(text.substr(start, end - start));
            if (op.empty() || record["op"] == op) records.push_back(std::move(record));
        }
        return records;
    }

private:
    void ReadPort() {
        const std::string ready = "listening on http://127.0.0.1:";
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{_stdout, POLLIN, 0};
            // A timeout after 100 ms leads back to the deadline check, so a silent child cannot
            // hold the test longer than about 10 seconds.
            if (::poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            if (::read(_stdout, &c, 1) != 1) break;
            if (c != '\n') {
                line += c;
                continue;
            }
            // Other start-up lines are discarded; stoi reads the digits that follow the prefix.
            if (line.rfind(ready, 0) == 0) {
                _port = std::stoi(line.substr(ready.size()));
                return;
            }
            line.clear();
        }
        throw std::runtime_error("log_server did not report its port");
    }

    std::filesystem::path _out;
    pid_t _pid = -1;
    int _stdout = -1;
    int _port = 0;
};

}  // namespace log_test
