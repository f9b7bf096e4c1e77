// What a drawn stage frame costs on the offscreen software renderer: the
// gameplay stage with seven performers dancing, at 1280x720 and 1920x1080,
// each frame updated, drawn and presented as the headless loop does it.
// Reported as CPU milliseconds per frame (this thread's CPU time, so other
// work on a shared machine counts less than on a wall clock) and as a ratio to
// a memcpy of one frame of that size measured in the same run: the cost of
// touching every pixel once, the floor any renderer stands on.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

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

void BM_StageFrameDrawnOffscreen(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    // 0: every layer drawn as it is each frame, the reference; 1: static layers kept.
    const bool kept = state.range(2) != 0;
    Engine::Backend::SetStaticLayers(kept);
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
    // Whatever is made once per size (uploads, cached layers) is made here.
    for (int i = 0; i < 10; ++i) {
        stage.Frame();
        DrawFrame(*backend);
    }
    std::vector<double> frames;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        stage.Frame();
        DrawFrame(*backend);
        const double took = ThreadCpuSeconds() - start;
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
    Engine::Backend::SetStaticLayers(true);
    state.SetLabel(stage.description());
}
BENCHMARK(BM_StageFrameDrawnOffscreen)
    ->ArgNames({"w", "h", "kept"})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->UseManualTime()
    ->Iterations(240)
    ->Unit(benchmark::kMillisecond);

}  // namespace
