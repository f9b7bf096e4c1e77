// What the game costs to start and to keep running, side by side with a bare
// SDL2 program measured the same way from outside, in one run:
//   - cold start: from spawning the program to its report that the first frame
//     of the game scene (the home screen) is on screen, median of N runs each,
//     the two programs alternating so both see the same machine;
//   - peak resident memory: the game playing a scripted stage of seven
//     performers to the end, sampled while it runs (the most in the last
//     quarter, when all seven play, and the kernel's high-water mark of the
//     whole run) against the bare program's.
// Targets: start within 1.5x of bare SDL2, peak at most 100 MB.
//
// Usage: footprint_bench [--runs N] [--seconds S] [--size WxH] [GAME BARE_SDL SCRIPT]
//   Without the three paths it runs the ones it was built beside. Headless
//   (dummy video, software renderer, no audio device) so it needs no display.
//   The splash's authored wait is not part of the start: the game is started
//   in its game scene, as the splash would hand over to it.

#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double ms = -1;       // to the marker line; -1 when it never came
    long maxRssKb = -1;   // the child's high-water mark over its whole life
    std::vector<long> rssSamplesKb;  // its resident size every SAMPLE_MS while it ran
    int status = -1;
};

constexpr int SAMPLE_MS = 100;

long ResidentKbOf(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the program to its end, noting when a line holding `marker` appears.
Run RunOnce(const std::vector<std::string>& argv, const char* marker) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const double start = NowMs();
    pid_t pid;
    Run r;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::perror(args[0]);
        close(out[0]);
        close(out[1]);
        posix_spawn_file_actions_destroy(&actions);
        return r;
    }
    close(out[1]);
    std::string buffer;
    char chunk[512];
    ssize_t n = 1;
    double lastSample = start;
    for (;;) {
        pollfd wait{out[0], POLLIN, 0};
        const int ready = poll(&wait, 1, SAMPLE_MS);
        if (NowMs() - lastSample >= SAMPLE_MS) {
            lastSample = NowMs();
            if (const long kb = ResidentKbOf(pid); kb > 0) r.rssSamplesKb.push_back(kb);
        }
        if (ready <= 0) continue;
        if ((n = read(out[0], chunk, sizeof chunk)) <= 0) break;
        buffer.append(chunk, static_cast<size_t>(n));
        if (r.ms < 0) {
            const size_t at = buffer.find(marker);
            if (at != std::string::npos && buffer.find('\n', at) != std::string::npos) r.ms = NowMs() - start;
        }
        // Only the tail can still hold a marker that is being written.
        if (buffer.size() > 1 << 16) buffer.erase(0, buffer.size() - 4096);
    }
    close(out[0]);
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    r.maxRssKb = usage.ru_maxrss;
    r.status = status;
    return r;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Usage(FILE* to) {
    std::fprintf(to, "usage: footprint_bench [--runs N] [--seconds S] [--size WxH] [GAME BARE_SDL SCRIPT]\n");
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 9;
    std::string seconds = "30", size = "1280x720";
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seconds" && i + 1 < argc) seconds = argv[++i];
        else if (a == "--size" && i + 1 < argc) size = argv[++i];
        else if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else paths.push_back(a);
    }
#if defined(FOOTPRINT_GAME) && defined(FOOTPRINT_BARE_SDL) && defined(FOOTPRINT_SCRIPT)
    if (paths.empty()) paths = {FOOTPRINT_GAME, FOOTPRINT_BARE_SDL, FOOTPRINT_SCRIPT};
#endif
    if (paths.size() != 3) {
        Usage(stderr);
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A fresh data folder would otherwise ask the first-start question, which
    // no script here answers.
    setenv("BEATSTAGE_DATA_SHARING", "no", 0);
    char tmpl[] = "/tmp/footprint-bench-XXXXXX";
    const std::string dataDir = mkdtemp(tmpl) ? tmpl : "/tmp";

    const std::vector<std::string> gameStart = {paths[0], "--headless", "--scene", "Game", "--size", size, "--frames",
                                                "1", "--report-startup", "--data-dir", dataDir};
    const std::vector<std::string> bare = {paths[1], "--headless"};
    std::vector<double> gameMs, bareMs;
    long gameStartRss = -1, bareRss = -1;
    for (int i = 0; i < runs; ++i) {
        const Run g = RunOnce(gameStart, "first_frame");
        const Run b = RunOnce(bare, "first_frame_ms");
        if (g.ms >= 0) gameMs.push_back(g.ms), gameStartRss = g.maxRssKb;
        if (b.ms >= 0) bareMs.push_back(b.ms), bareRss = b.maxRssKb;
    }

    // Steady play: the scripted stage from the splash on, as a player gets it.
    const std::vector<std::string> play = {paths[0], "--headless", "--size", size, "--seconds", seconds,
                                           "--script", paths[2], "--data-dir", dataDir + "/play"};
    const Run p = RunOnce(play, "\n");

    // Steady play: the last quarter of the run, when all seven have joined.
    long steadyKb = -1;
    for (size_t i = p.rssSamplesKb.size() * 3 / 4; i < p.rssSamplesKb.size(); ++i)
        steadyKb = std::max(steadyKb, p.rssSamplesKb[i]);

    const double gm = Median(gameMs), bm = Median(bareMs);
    std::printf("footprint, headless %s (game: %s)\n", size.c_str(), paths[0].c_str());
    std::printf("                                   game      bare SDL2    ratio   target\n");
    std::printf("  cold start to first frame ms  %8.1f      %8.1f   %6.2f   <= 1.50   (median of %d)\n", gm, bm,
                gm > 0 && bm > 0 ? gm / bm : 0.0, runs);
    std::printf("  peak RSS at first frame MB    %8.1f      %8.1f   %6.2f\n", gameStartRss / 1024.0, bareRss / 1024.0,
                bareRss > 0 ? static_cast<double>(gameStartRss) / bareRss : 0.0);
    std::printf("  peak RSS in steady play MB    %8.1f      %8.1f   %6.2f   <= 100 MB  (last quarter of %s s, "
                "seven performers)\n",
                steadyKb / 1024.0, bareRss / 1024.0, bareRss > 0 ? static_cast<double>(steadyKb) / bareRss : 0.0,
                seconds.c_str());
    std::printf("  peak RSS of the whole run MB  %8.1f      %8.1f   %6.2f   (start and mode switch included)\n",
                p.maxRssKb / 1024.0, bareRss / 1024.0, bareRss > 0 ? static_cast<double>(p.maxRssKb) / bareRss : 0.0);
    const bool ok = gm > 0 && bm > 0 && p.maxRssKb > 0 && WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0;
    if (!ok) std::fprintf(stderr, "footprint_bench: a run failed (play exit status %d)\n", p.status);
    return ok ? 0 : 1;
}
