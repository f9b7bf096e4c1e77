// Cold start, side by side: the time from spawning a program to its report that
// the first frame is on screen, for the engine's demo and for a bare SDL2
// program, measured the same way from outside, and their ratio.
//
// Usage: startup_bench [--runs N] [--window] ENGINE_BINARY BARE_SDL_BINARY
//   Both programs are run headless unless --window is given (then they need a display).

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    double ms = -1;
    long rssKb = -1;
};

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the program and waits for the line that holds `marker`; its "rss_kb=" value
// is the child's own resident size at that point.
Sample RunOnce(const std::vector<std::string>& argv, const char* marker) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    double start = NowMs();
    pid_t pid;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::perror(args[0]);
        return {};
    }
    close(out[1]);
    Sample s;
    std::string buffer;
    char chunk[512];
    ssize_t n;
    while ((n = read(out[0], chunk, sizeof chunk)) > 0) {
        buffer.append(chunk, static_cast<size_t>(n));
        if (s.ms < 0) {
            size_t at = buffer.find(marker);
            if (at != std::string::npos && buffer.find('\n', at) != std::string::npos) {
                s.ms = NowMs() - start;
                size_t rss = buffer.find("rss_kb=", at);
                if (rss != std::string::npos) s.rssKb = std::strtol(buffer.c_str() + rss + 7, nullptr, 10);
            }
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return s;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 15;
    bool window = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--window") window = true;
        else if (a == "--help" || a == "-h") {
            std::puts("usage: startup_bench [--runs N] [--window] ENGINE_BINARY BARE_SDL_BINARY");
            return 0;
        } else positional.push_back(a);
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "usage: startup_bench [--runs N] [--window] ENGINE_BINARY BARE_SDL_BINARY\n");
        return 2;
    }
    char tmpl[] = "/tmp/startup-bench-XXXXXX";
    std::string dataDir = mkdtemp(tmpl) ? tmpl : "/tmp";

    std::vector<std::string> engine = {positional[0], "--frames", "1", "--report-startup", "--data-dir", dataDir};
    std::vector<std::string> bare = {positional[1]};
    if (!window) {
        engine.push_back("--headless");
        bare.push_back("--headless");
    }
    std::vector<double> engineMs, bareMs;
    long engineRss = -1, bareRss = -1;
    // Alternate the two so that both see the same machine conditions.
    for (int i = 0; i < runs; ++i) {
        Sample e = RunOnce(engine, "first_frame");
        Sample b = RunOnce(bare, "first_frame_ms");
        if (e.ms >= 0) { engineMs.push_back(e.ms); engineRss = e.rssKb; }
        if (b.ms >= 0) { bareMs.push_back(b.ms); bareRss = b.rssKb; }
    }
    double em = Median(engineMs), bm = Median(bareMs);
    std::printf("cold start to first presented frame (%s, median of %d runs)\n", window ? "window" : "headless", runs);
    std::printf("  engine demo: %8.1f ms  rss %ld KB\n", em, engineRss);
    std::printf("  bare SDL2:   %8.1f ms  rss %ld KB\n", bm, bareRss);
    if (em > 0 && bm > 0) std::printf("  ratio:       %8.2f\n", em / bm);
    return em > 0 && bm > 0 ? 0 : 1;
}
