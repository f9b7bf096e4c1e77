// What one gameplay frame costs with seven performers playing and the full
// tray of twenty sounds: input, the world's passes, tweens, the UI layout pass
// and the mixer on the virtual clock, without drawing or presenting. Beats fall
// every two seconds, so the measured frames include beat frames. Reports the
// time per frame and the heap allocations per frame once warm (the goal is
// none).
//
// The stage is the game's own scene when the assembled content folder is
// there and loads; otherwise the same stage is built in code
// (game_stage_builtin.cpp) so the figure is still there.

#include <benchmark/benchmark.h>

#include <chrono>

#include "AllocationCounter.h"
#include "game_stage.h"

namespace {

using GameBench::Stage;

// Every performer past its first beat, and every clip of the four-clip
// sounds started once.
constexpr int WARM_UP_BEATS = 5;

void Measure(benchmark::State& state, Stage& stage) {
    if (!stage.ok()) {
        state.SkipWithError(stage.error().c_str());
        return;
    }
    if (!stage.RunBeats(WARM_UP_BEATS)) {
        state.SkipWithError("the conductor does not beat");
        return;
    }
    const long beatsBefore = stage.beatsPlayed();
    const size_t before = Bench::AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        stage.Frame();
        ++frames;
    }
    const size_t allocations = Bench::AllocationCount() - before;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["beats"] = static_cast<double>(stage.beatsPlayed() - beatsBefore);
    state.counters["playing"] = static_cast<double>(stage.playingPerformers());
    state.counters["tray"] = static_cast<double>(stage.trayButtons());
    state.SetLabel(stage.description());
}

// The game's scene "Game" from the assembled content folder, or the built-in
// stage when that is missing or does not load. Argument 1: a returning player,
// whose tutorial hand stays hidden the whole session; 0: a first session, in
// which the hand is seen until the first press.
void BM_GameplayFrame7PerformersFullTray(benchmark::State& state) {
    Stage stage(Stage::Source::PreferGameScene, state.range(0) ? Stage::Player::Returning : Stage::Player::FirstSession);
    Measure(state, stage);
}
BENCHMARK(BM_GameplayFrame7PerformersFullTray)->ArgName("tutorial_done")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The built-in stage on its own, to compare with the authored one.
void BM_GameplayFrame7PerformersFullTrayBuiltIn(benchmark::State& state) {
    Stage stage(Stage::Source::BuiltIn, Stage::Player::Returning);
    Measure(state, stage);
}
BENCHMARK(BM_GameplayFrame7PerformersFullTrayBuiltIn)->Unit(benchmark::kMicrosecond);

// Beat frames alone: the frames in between run untimed. On a beat the
// conductor restarts its bar and every performer schedules its next clip.
void BM_GameplayBeatFrame7Performers(benchmark::State& state) {
    Stage stage(Stage::Source::PreferGameScene, Stage::Player::Returning);
    if (!stage.ok()) {
        state.SkipWithError(stage.error().c_str());
        return;
    }
    if (!stage.RunBeats(WARM_UP_BEATS)) {
        state.SkipWithError("the conductor does not beat");
        return;
    }
    size_t allocations = 0;
    long missed = 0;
    for (auto _ : state) {
        if (!stage.RunUntilBeatIsNext()) {
            state.SkipWithError("the conductor stopped beating");
            break;
        }
        const size_t before = Bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        stage.Frame();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        allocations += Bench::AllocationCount() - before;
        if (!stage.beatNow()) ++missed;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    // Timed frames that turned out not to begin a beat (should stay 0).
    state.counters["missed"] = static_cast<double>(missed);
    state.SetLabel(stage.description());
}
// Every iteration also runs a beat's worth of untimed frames: a fixed count keeps the run short.
BENCHMARK(BM_GameplayBeatFrame7Performers)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
