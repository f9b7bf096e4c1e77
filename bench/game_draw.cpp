// What a drawn stage frame costs on the offscreen software renderer: the
// gameplay stage with seven performers dancing, at 1280x720 and 1920x1080,
// each frame updated, drawn and presented as the headless loop does it.
// Reported as CPU milliseconds per frame (this thread's CPU time, so other
// work on a shared machine counts less than on a wall clock) and as a ratio to
// a memcpy of one frame of that size measured in the same run: the cost of
// touching every pixel once, the floor any renderer stands on. Each size is
// drawn twice, plainly through SDL (fast:0) and the way the game draws
// (fast:1), so that the two read side by side, with the allocations a frame
// makes on average (none once everything seen has been kept).

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/Backend.h"
#include "engine/DebugDraw.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "game_stage.h"

namespace Engine {
void DrawWorld(DrawContext& context);
}

namespace {

using GameBench::Stage;

constexpr int WARM_UP_BEATS = 3;
constexpr int DRAWN_WARM_UP_FRAMES = 150;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Milliseconds of CPU for one copy of a frame of this size (median of a few).
double MemcpyFrameMs(int w, int h) {
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
    std::vector<double> runs;
    for (int i = 0; i < 41; ++i) {
        const double start = ThreadCpuSeconds();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        runs.push_back((ThreadCpuSeconds() - start) * 1e3);
        from[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void DrawFrame(Engine::Backend& backend) {
    Engine::DrawContext& context = backend.BeginDraw(Engine::Color::Black());
    Engine::DrawWorld(context);
    Engine::DrawCanvases(context);
    Engine::DebugDraw::Render(context);
    Engine::DrawOverlayPasses(context);
    backend.Present();
}

void SetFastPaths(bool on) {
    Engine::Backend::SetStaticLayers(on);
    Engine::Backend::SetScaledCopies(on);
}

void BM_StageFrameDrawnOffscreen(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    // 0: everything drawn through SDL as it is each frame, the reference;
    // 1: static layers composed, stretched and tinted pictures from kept
    // copies, turned ones mapped by our own loop.
    const bool fast = state.range(2) != 0;
    SetFastPaths(fast);
    Stage stage(Stage::Source::PreferGameScene, Stage::Player::Returning);
    if (!stage.ok()) {
        state.SkipWithError(stage.error().c_str());
        return;
    }
    std::unique_ptr<Engine::Backend> backend = Engine::Backend::CreateHeadless(w, h);
    Engine::Screen::SetSize(w, h);
    if (!stage.RunBeats(WARM_UP_BEATS)) {
        state.SkipWithError("the conductor does not beat");
        return;
    }
    // Whatever is made once per size (uploads, cached layers, the copies a
    // dance cycle draws from) is made here: a few beats drawn.
    for (int i = 0; i < DRAWN_WARM_UP_FRAMES; ++i) {
        stage.Frame();
        DrawFrame(*backend);
    }
    std::vector<double> frames;
    frames.reserve(static_cast<size_t>(state.max_iterations));
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t allocatedBefore = Bench::AllocationCount();
        const double start = ThreadCpuSeconds();
        stage.Frame();
        DrawFrame(*backend);
        const double took = ThreadCpuSeconds() - start;
        allocations += Bench::AllocationCount() - allocatedBefore;
        frames.push_back(took * 1e3);
        state.SetIterationTime(took);
    }
    std::sort(frames.begin(), frames.end());
    const double median = frames.empty() ? 0 : frames[frames.size() / 2];
    const double copy = MemcpyFrameMs(w, h);
    state.counters["cpu_ms/frame"] = median;
    state.counters["memcpy_ms"] = copy;
    state.counters["x_memcpy"] = copy > 0 ? median / copy : 0;
    state.counters["playing"] = static_cast<double>(stage.playingPerformers());
    state.counters["compositions"] = static_cast<double>(backend->staticLayerCompositions());
    // Steady frames allocate nothing; counted on this thread and the picture decoders alike.
    state.counters["allocs/frame"] =
        frames.empty() ? 0 : static_cast<double>(allocations) / static_cast<double>(frames.size());
    SetFastPaths(true);
    state.SetLabel(stage.description());
}
BENCHMARK(BM_StageFrameDrawnOffscreen)
    ->ArgNames({"w", "h", "fast"})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->UseManualTime()
    ->Iterations(240)
    ->Unit(benchmark::kMillisecond);

// The same stage in a window, as a player sees it: frames a second over
// wall time (vsync as the renderer has it) and the cores this process used
// (its CPU time over wall time, every thread). Needs a display (run under
// xvfb-run); skipped without one.
void BM_StageFrameInWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run -a)");
        return;
    }
    Stage stage(Stage::Source::PreferGameScene, Stage::Player::Returning);
    if (!stage.ok()) {
        state.SkipWithError(stage.error().c_str());
        return;
    }
    std::unique_ptr<Engine::Backend> backend;
    try {
        backend = Engine::Backend::CreateWindowed("stage bench", 1280, 720);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Engine::Screen::SetSize(backend->width(), backend->height());
    if (!stage.RunBeats(WARM_UP_BEATS)) {
        state.SkipWithError("the conductor does not beat");
        return;
    }
    for (int i = 0; i < 10; ++i) {
        stage.Frame();
        DrawFrame(*backend);
    }
    const auto processCpu = [] {
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
               static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
    };
    const auto wall = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const double wallStart = wall(), cpuStart = processCpu();
    long frames = 0;
    for (auto _ : state) {
        const double start = wall();
        backend->PollEvents({});
        stage.Frame();
        DrawFrame(*backend);
        state.SetIterationTime(wall() - start);
        ++frames;
    }
    const double wallTime = wall() - wallStart, cpuTime = processCpu() - cpuStart;
    state.counters["fps"] = wallTime > 0 ? static_cast<double>(frames) / wallTime : 0;
    state.counters["cores"] = wallTime > 0 ? cpuTime / wallTime : 0;
    state.counters["cpu_ms/frame"] = frames > 0 ? cpuTime * 1e3 / static_cast<double>(frames) : 0;
    state.SetLabel(stage.description());
}
BENCHMARK(BM_StageFrameInWindow)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
