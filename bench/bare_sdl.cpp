// The floor for cold start: what SDL alone needs to get one frame on screen.
// It shares no code with the engine on purpose, so the engine demo's numbers can be
// read against it side by side.
//
// Prints one line:
//   bare_sdl first_frame_ms=<ms> rss_kb=<KB> in_process_ms=<ms> start=<kernel|init>
// first_frame_ms counts to the first present from the kernel's start of the process
// (start=kernel: exec and dynamic linking are included; that clock has 1/CLK_TCK
// granularity, usually 10 ms). When /proc is unreadable, or the process was forked
// long before it exec'd this program, it is in_process_ms instead (start=init), which
// counts from this program's first static initializer with CLOCK_MONOTONIC.
// rss_kb is VmRSS right after the first present.
//
// Usage: bare_sdl [--headless]
//   --headless  dummy video driver and software renderer (no display needed)

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr double MAX_LOAD_MS = 1000.0;

double ClockMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Set before main and before any other static initializer of this program; the value
// itself is constant-initialized, so no later initializer can overwrite it.
double s_inProcessStartMs = 0.0;
[[gnu::constructor(101)]] void RecordInProcessStart() { s_inProcessStartMs = ClockMs(CLOCK_MONOTONIC); }

// Field 22 of /proc/self/stat: process start in clock ticks since boot, on the same
// clock as CLOCK_BOOTTIME. The command name (field 2) may hold spaces and parentheses,
// so parsing starts after its last ')'. Returns a negative value when unavailable.
double ProcessStartBootMs() {
    std::ifstream file("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // After the name come field 3 (state) ... field 22 (starttime): 20 fields.
    for (int i = 3; i <= 22; ++i)
        if (!(fields >> field)) return -1.0;
    char* end = nullptr;
    const unsigned long long ticks = std::strtoull(field.c_str(), &end, 10);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (end == field.c_str() || *end != '\0' || ticksPerSecond <= 0) return -1.0;
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(ticksPerSecond);
}

long ResidentKb() {
    std::ifstream file("/proc/self/status");
    std::string line;
    while (std::getline(file, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

int Fail(const char* what) {
    std::fprintf(stderr, "bare_sdl: %s: %s\n", what, SDL_GetError());
    SDL_Quit();
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: bare_sdl [--headless]\n"
                        "Opens a 1280x720 window, presents one frame and prints the time it took\n"
                        "and the resident memory.\n"
                        "  --headless  dummy video driver and software renderer (no display needed)\n");
            return 0;
        } else {
            std::fprintf(stderr, "bare_sdl: unknown argument '%s' (try --help)\n", argv[i]);
            return 2;
        }
    }

    if (headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("SDL_Init failed");

    SDL_Window* window = SDL_CreateWindow("bare_sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          1280, 720, SDL_WINDOW_SHOWN);
    if (!window) return Fail("cannot create the window");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, headless ? SDL_RENDERER_SOFTWARE : 0);
    if (!renderer && !headless) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        SDL_DestroyWindow(window);
        return Fail("cannot create the renderer");
    }

    SDL_SetRenderDrawColor(renderer, 24, 24, 32, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);

    const double inProcessMs = ClockMs(CLOCK_MONOTONIC) - s_inProcessStartMs;
    const double startBootMs = ProcessStartBootMs();
    const double sinceStartMs = startBootMs >= 0 ? ClockMs(CLOCK_BOOTTIME) - startBootMs : -1.0;
    // The kernel dates a process from its fork, not its exec: a shell that execs its last
    // command, or `exec` in a script, hands over a process that may have lived for a
    // long time. Loading a program takes far less than MAX_LOAD_MS, so a larger gap
    // means the kernel's date is not this program's start.
    const bool kernelStart = sinceStartMs >= inProcessMs && sinceStartMs - inProcessMs <= MAX_LOAD_MS;
    const double firstFrameMs = kernelStart ? sinceStartMs : inProcessMs;

    std::printf("bare_sdl first_frame_ms=%.2f rss_kb=%ld in_process_ms=%.2f start=%s\n", firstFrameMs,
                ResidentKb(), inProcessMs, kernelStart ? "kernel" : "init");
    std::fflush(stdout);

    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
