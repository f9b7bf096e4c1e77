// HTTP log client: cost of building one log URL, and the frame cost of
// draining a full queue against the reference log service on loopback.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/WebRequest.h"
#include "engine/World.h"
#include "sdk/server/KorvelLog.h"

// Two measurements of the HTTP log client share one set of twenty key/value pairs. The first times
// turning them into a finished URL. The second starts a log service as a child process, learns its
// address from the line it prints, and hands that address to a client component. It then issues a
// thousand logs, asks for a session and steps the world until nothing is pending, timing each
// frame by itself. Frames during which the thread lost the CPU are kept apart from those held
// against the budget.
extern char** environ;

namespace {

using Korvel::KeyValues;
using Korvel::KorvelLog;
using Korvel::LogParams;

constexpr double FRAME_BUDGET_MS = 1.0;
constexpr int QUEUED_LOGS = 1000;

KeyValues TwentyPairs() {
    KeyValues kv;
    for (int i = 0; i < 5; ++i) {
        kv.insert(kv.end(), {"count" + std::to_string(i), i * 37, "mode" + std::to_string(i), "Normal mode, level " + std::to_string(i),
                             "ratio" + std::to_string(i), 0.125f * static_cast<float>(i),
                             "items" + std::to_string(i), std::vector<std::string>{"a b", "c;d", "e"}});
    }
    return kv;
}

void BM_BuildLogUrl20Pairs(benchmark::State& state) {
    const KeyValues keyValues = TwentyPairs();
    const std::string base = "http://127.0.0.1:8700";
    const std::string path = "log/vuzo/abcdefghijklmnopqrstuvwx/log_evt";
    size_t length = 0;
    for (auto _ : state) {
        // The conversion from the flat list sits inside the loop, so its cost is part of the
        // figure along with the URL building.
        std::string url = KorvelLog::BuildUrl(base, path, LogParams::FromKeyValues(keyValues));
        length = url.size();
        benchmark::DoNotOptimize(url);
    }
    state.counters["url_bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_BuildLogUrl20Pairs);

// The reference service as a child process on a free loopback port.
class LogServer {
public:
    explicit LogServer(const std::string& out) {
        int fds[2];
        // Both ends are close-on-exec, so the child does not inherit them as they are. The copy
        // that adddup2 makes on its standard output lacks that flag and is the one that survives
        // the exec.
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::vector<std::string> args = {LOG_SERVER_BINARY, "--port", "0", "--out", out};
        std::vector<char*> argv;
        // These pointers lead into the strings of args, so args must be complete before this loop
        // and stay unchanged until the spawn has returned.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns its error code directly. The result is held back until the file
        // actions and the parent's write end are released, and only then checked. With that write
        // end closed, a child that exits early shows up as end of file in the read below.
        const int spawned = posix_spawn(&_pid, LOG_SERVER_BINARY, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        _stdout = fds[0];
        if (spawned != 0) throw std::runtime_error("cannot start " LOG_SERVER_BINARY);
        const std::string ready = "listening on http://127.0.0.1:";
        std::string line;
        for (;;) {
            // The ten seconds apply to each byte awaited, not to the start as a whole.
            pollfd p{_stdout, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) throw std::runtime_error("log_server did not start");
            char c = 0;
            if (::read(_stdout, &c, 1) != 1) throw std::runtime_error("log_server ended");
            if (c != '\n') {
                line += c;
            } else if (line.rfind(ready, 0) == 0) {
                _baseUrl = "http://127.0.0.1:" + line.substr(ready.size());
                return;
            } else {
                line.clear();
            }
        }
    }
    ~LogServer() {
        ::kill(_pid, SIGTERM);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        ::close(_stdout);
    }
    // The destructor ends and reaps the process and closes the pipe, so there must be just one
    // owner.
    LogServer(const LogServer&) = delete;
    LogServer& operator=(const LogServer&) = delete;
    const std::string& baseUrl() const { return _baseUrl; }

private:
    pid_t _pid = -1;
    int _stdout = -1;
    std::string _baseUrl;
};

// Counts for the calling thread alone, and as a running total: callers compare two readings.
long InvoluntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

// Frames as the app runs them: the clock, web requests pumped, every pass.
// Each frame's whole cost is counted against the SDK's budget.
void BM_DrainThousandQueuedLogs(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "sdk_log_bench";
    std::filesystem::create_directories(folder);
    Engine::DataFolder::SetOverride(folder.string());
    Engine::Log::SetFileEnabled(false);
    // A release app token: no debug lines, as in the shipped game.
    KorvelLog::SetAppTokenSource([] { return std::string("bench-token"); });
    // Started once, outside the timed loop, and shared by all iterations.
    LogServer server((folder / "requests.jsonl").string());

    static const std::function<void()> pump = [] { Engine::WebRequests::Pump(); };
    static const std::function<void()> noDrawing = [] {};
    const Engine::World::FrameCallbacks callbacks{pump, noDrawing};

    double worstMs = 0;
    long frames = 0;
    long overBudget = 0;
    long preempted = 0;
    double worstPreemptedMs = 0;
    for (auto _ : state) {
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        Engine::TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
        Engine::SceneObject* object = Engine::SceneObject::Create(KorvelLog::OBJECT_NAME);
        // Kept inactive until the address and autoStart are set, so the client is already
        // configured when it becomes active.
        object->SetActive(false);
        KorvelLog* log = object->AddComponent<KorvelLog>();
        log->baseUrl = server.baseUrl();
        log->autoStart = false;
        object->SetActive(true);
        const KeyValues keyValues = TwentyPairs();
        // The logs are issued before the session is asked for, so the drain begins with the whole
        // backlog.
        for (int i = 0; i < QUEUED_LOGS; ++i) KorvelLog::Log("log_evt", keyValues);
        log->SessionStart();

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // All three must hold: an empty request list alone would also be true of a client that has
        // no session yet or still has processing due.
        while (!(log->hasSession() && log->pendingRequests.empty() && !log->processPending)) {
            // Read before the clock starts and again after it stops, so a switch anywhere in the
            // timed span is noticed.
            const long switchesBefore = InvoluntarySwitches();
            const auto start = std::chrono::steady_clock::now();
            Engine::World::instance().Step(&callbacks);
            const auto end = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(end - start).count();
            ++frames;
            // A frame in which the scheduler took the CPU away measures the
            // machine's other load, not the SDK; it is counted apart.
            if (InvoluntarySwitches() != switchesBefore) {
                ++preempted;
                worstPreemptedMs = std::max(worstPreemptedMs, ms);
            } else {
                // A 1.2 ms frame without a switch raises the worst time and counts as over budget;
                // the same frame with a switch touches only the preempted figures.
                worstMs = std::max(worstMs, ms);
                if (ms > FRAME_BUDGET_MS) ++overBudget;
            }
            // Paced like a frame loop rather than spun: the time between frames
            // belongs to the rest of the game.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            if (end > deadline) {
                state.SkipWithError("queue did not drain");
                break;
            }
        }
    }
    Engine::World::instance().Reset();
    Engine::WebRequests::Shutdown();
    KorvelLog::SetAppTokenSource(nullptr);
    // Only the frame count is averaged per iteration; the other counters are totals or maxima over
    // the whole run.
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["worst_frame_ms"] = worstMs;
    state.counters["frames_over_1ms"] = static_cast<double>(overBudget);
    state.counters["preempted_frames"] = static_cast<double>(preempted);
    state.counters["worst_preempted_ms"] = worstPreemptedMs;
    if (worstMs > FRAME_BUDGET_MS) state.SkipWithError("a frame took longer than 1 ms");
    // With an error code passed in, a failed removal is ignored instead of throwing.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_DrainThousandQueuedLogs)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
