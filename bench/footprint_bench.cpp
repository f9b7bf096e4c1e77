// What the game costs to start and to keep running, side by side with a bare
// SDL2 program measured the same way from outside, in one run:
//   - cold start: from spawning the program to its report that the first frame
//     of the game scene (the home screen) is on screen, median of N runs each,
//     the two programs alternating so both see the same machine;
//   - peak resident memory: the game playing a scripted stage of seven
//     performers to the end (the sounds a new player has open, since the bench
//     starts from an empty data folder and a locked one would bring up the
//     unlock ad instead), sampled while it runs (the most in the last
//     quarter, when all seven play, and the kernel's high-water mark of the
//     whole run) against the bare program's.
// Targets: start within 1.5x of bare SDL2, peak at most 100 MB.
//
// And the same for a run that switches modes (Normal, Horror, Vesko, Normal),
// where a mode's backgrounds come and the old ones go. For both play runs it
// names the longest frames once the script plays (a performer joining, a
// mode's first frame): the stalls a player notices.
//
// Usage: footprint_bench [--runs N] [--seconds S] [--size WxH] [--modes SCRIPT] [--before GAME]
//                        [GAME BARE_SDL SCRIPT]
//   Without the three paths it runs the ones built beside it and the
//   content's scripts. --before GAME plays the same runs with another build
//   of the game and prints both columns side by side. Headless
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double ms = -1;       // to the marker line; -1 when it never came
    long maxRssKb = -1;   // the child's high-water mark over its whole life
    std::vector<long> rssSamplesKb;  // its resident size every SAMPLE_MS while it ran
    std::vector<std::string> slowFrames;  // its "slow_frame ..." lines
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
        // Whole lines are looked at once and dropped; the last may still be
        // being written.
        for (size_t end; (end = buffer.find('\n')) != std::string::npos; buffer.erase(0, end + 1))
            if (buffer.compare(0, 11, "slow_frame ") == 0) r.slowFrames.push_back(buffer.substr(0, end));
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
    std::fprintf(to,
                 "usage: footprint_bench [--runs N] [--seconds S] [--size WxH] [--modes SCRIPT] [--before GAME]\n"
                 "                       [GAME BARE_SDL SCRIPT]\n");
}

// What one play run of a game binary held.
struct Play {
    long steadyKb = -1;  // the most in the last quarter
    long peakKb = -1;    // the kernel's high-water mark of the whole run
    // The longest frames once the script plays (scene loads before it are
    // start-up's business; its screenshots are left out), longest first, and
    // how many took HITCH_MS or more.
    std::vector<double> worstMs;
    long worstFrame = -1;
    int hitches = 0;
    bool ok = false;
};

// Two frames at 60 a second: a stall a player sees while a stage fills.
constexpr double HITCH_MS = 33;
// The scripts act from their second 2 on; the virtual clock makes 60 frames a second.
constexpr long SCRIPT_FRAME = 2 * 60;
constexpr size_t WORST_SHOWN = 3;

// The frames a script takes a screenshot on (writing the PNG is the
// script's business, not a stall in play): "at Ns" lines at 60 frames a second.
std::vector<long> ScreenshotFrames(const std::string& script) {
    std::vector<long> frames;
    FILE* f = std::fopen(script.c_str(), "r");
    if (!f) return frames;
    char line[512];
    double at = 0;
    while (std::fgets(line, sizeof line, f)) {
        double seconds = 0;
        if (std::sscanf(line, "at %lfs", &seconds) == 1) at = seconds;
        else if (std::strncmp(line, "screenshot", 10) == 0) frames.push_back(std::lround(at * 60));
    }
    std::fclose(f);
    return frames;
}

void NoteFrames(const std::vector<std::string>& lines, const std::vector<long>& screenshots, Play& play) {
    std::vector<std::pair<double, long>> frames;
    for (const std::string& line : lines) {
        long frame = -1;
        double ms = -1;
        if (std::sscanf(line.c_str(), "slow_frame %ld ms=%lf", &frame, &ms) != 2 || frame < SCRIPT_FRAME) continue;
        if (std::any_of(screenshots.begin(), screenshots.end(), [&](long s) { return std::labs(frame - s) <= 1; }))
            continue;
        frames.emplace_back(ms, frame);
    }
    std::sort(frames.rbegin(), frames.rend());
    for (const auto& [ms, frame] : frames) {
        if (ms >= HITCH_MS) ++play.hitches;
        if (play.worstMs.size() < WORST_SHOWN) play.worstMs.push_back(ms);
    }
    if (!frames.empty()) play.worstFrame = frames.front().second;
}

std::string Worst(const Play& play) {
    std::string text;
    char number[32];
    for (double ms : play.worstMs) {
        std::snprintf(number, sizeof number, "%s%.1f", text.empty() ? "" : " ", ms);
        text += number;
    }
    return text.empty() ? "-" : text;
}

Play PlayOnce(const std::string& game, const std::string& script, const std::string& seconds, const std::string& size,
              const std::string& dataDir) {
    std::filesystem::remove_all(dataDir);
    // Every frame of 10 ms or more is named, so the worst ones are known
    // without printing them all.
    const std::vector<std::string> play = {game, "--headless", "--size", size, "--seconds", seconds,
                                           "--script", script, "--data-dir", dataDir, "--report-frames-over", "10"};
    const Run p = RunOnce(play, "\n");
    Play result;
    NoteFrames(p.slowFrames, ScreenshotFrames(script), result);
    for (size_t i = p.rssSamplesKb.size() * 3 / 4; i < p.rssSamplesKb.size(); ++i)
        result.steadyKb = std::max(result.steadyKb, p.rssSamplesKb[i]);
    result.peakKb = p.maxRssKb;
    result.ok = p.maxRssKb > 0 && WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0;
    if (!result.ok) std::fprintf(stderr, "footprint_bench: %s with %s failed (exit status %d)\n", game.c_str(),
                                 script.c_str(), p.status);
    return result;
}

// The folder this program lies in: the game and bare SDL2 are built beside it
// (bench/ and apps/ of one build tree).
std::filesystem::path OwnFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : self.parent_path();
}

double Mb(long kb) { return kb / 1024.0; }

}  // namespace

int main(int argc, char** argv) {
    int runs = 9;
    std::string seconds = "30", size = "1280x720", before, modes;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seconds" && i + 1 < argc) seconds = argv[++i];
        else if (a == "--size" && i + 1 < argc) size = argv[++i];
        else if (a == "--before" && i + 1 < argc) before = argv[++i];
        else if (a == "--modes" && i + 1 < argc) modes = argv[++i];
        else if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else paths.push_back(a);
    }
    if (paths.empty()) {
        // Found at run time, beside this program: a path fixed at build time
        // can come back from a compiler cache shared between build trees.
        const std::filesystem::path here = OwnFolder();
        paths = {(here / ".." / "apps" / "beatstage").lexically_normal().string(), (here / "bare_sdl").string()};
#ifdef FOOTPRINT_SOURCE_DIR
        paths.push_back(std::string(FOOTPRINT_SOURCE_DIR) + "/content/scripts/stage-seven-open-sounds.input");
        if (modes.empty()) modes = std::string(FOOTPRINT_SOURCE_DIR) + "/content/scripts/mode-switches.input";
#endif
    }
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

    // Play: the scripted stage from the splash on, as a player gets it; the
    // steady figure is the last quarter of the run, when all seven have joined.
    const Play p = PlayOnce(paths[0], paths[2], seconds, size, dataDir + "/play");
    const Play m = modes.empty() ? Play{} : PlayOnce(paths[0], modes, seconds, size, dataDir + "/modes");
    const Play bp = before.empty() ? Play{} : PlayOnce(before, paths[2], seconds, size, dataDir + "/before-play");
    const Play bm = before.empty() || modes.empty() ? Play{} : PlayOnce(before, modes, seconds, size, dataDir + "/before-modes");
    std::filesystem::remove_all(dataDir);

    const double gm = Median(gameMs), bm0 = Median(bareMs);
    std::printf("footprint, headless %s (game: %s)\n", size.c_str(), paths[0].c_str());
    std::printf("                                   game      bare SDL2    ratio   target\n");
    std::printf("  cold start to first frame ms  %8.1f      %8.1f   %6.2f   <= 1.50   (median of %d)\n", gm, bm0,
                gm > 0 && bm0 > 0 ? gm / bm0 : 0.0, runs);
    std::printf("  peak RSS at first frame MB    %8.1f      %8.1f   %6.2f\n", Mb(gameStartRss), Mb(bareRss),
                bareRss > 0 ? static_cast<double>(gameStartRss) / bareRss : 0.0);
    std::printf("  peak RSS in steady play MB    %8.1f      %8.1f   %6.2f   <= 100 MB  (last quarter of %s s, "
                "seven performers)\n",
                Mb(p.steadyKb), Mb(bareRss), bareRss > 0 ? static_cast<double>(p.steadyKb) / bareRss : 0.0,
                seconds.c_str());
    std::printf("  peak RSS of the whole run MB  %8.1f      %8.1f   %6.2f   (start and mode switch included)\n",
                Mb(p.peakKb), Mb(bareRss), bareRss > 0 ? static_cast<double>(p.peakKb) / bareRss : 0.0);
    std::printf("  seven performers, worst frames ms  %s (frame %ld), %d of %.0f ms or more\n", Worst(p).c_str(),
                p.worstFrame, p.hitches, HITCH_MS);
    if (!modes.empty()) {
        std::printf("  switching modes, %s s:\n", seconds.c_str());
        std::printf("    RSS in the last quarter MB  %8.1f\n", Mb(m.steadyKb));
        std::printf("    peak RSS of the run MB      %8.1f\n", Mb(m.peakKb));
        std::printf("    worst frames ms             %s (frame %ld), %d of %.0f ms or more\n", Worst(m).c_str(),
                    m.worstFrame, m.hitches, HITCH_MS);
    }
    if (!before.empty()) {
        std::printf("before (%s) and after, the same runs:\n", before.c_str());
        std::printf("                                 before      after\n");
        std::printf("  seven performers, steady MB   %8.1f   %8.1f\n", Mb(bp.steadyKb), Mb(p.steadyKb));
        std::printf("  seven performers, peak MB     %8.1f   %8.1f\n", Mb(bp.peakKb), Mb(p.peakKb));
        if (!modes.empty()) {
            std::printf("  switching modes, last quarter %8.1f   %8.1f\n", Mb(bm.steadyKb), Mb(m.steadyKb));
            std::printf("  switching modes, peak MB      %8.1f   %8.1f\n", Mb(bm.peakKb), Mb(m.peakKb));
        }
        std::printf("  worst frames ms, seven        before %s; after %s\n", Worst(bp).c_str(), Worst(p).c_str());
        if (!modes.empty())
            std::printf("  worst frames ms, modes        before %s; after %s\n", Worst(bm).c_str(), Worst(m).c_str());
    }
    const bool ok = gm > 0 && bm0 > 0 && p.ok && (modes.empty() || m.ok) && (before.empty() || bp.ok);
    return ok ? 0 : 1;
}
