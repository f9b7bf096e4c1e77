// Frame cost of the tweening package with 10,000 running tweens, and the heap
// allocations each frame makes once everything is warmed up (the goal is 0).

#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "tween/Tween.h"

using namespace Engine;

namespace {

constexpr int TWEENS = 10000;

void Prepare() {
    World::instance().Reset();
    TimeControl::Reset();
    TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
    Tween::Reset();
}

void Measure(benchmark::State& state) {
    // Settle: the registration, the table's growth and any first-use work happen here.
    for (int i = 0; i < 3; ++i) World::instance().Step();
    const size_t before = Bench::AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        World::instance().Step();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(frames));
    state.counters["tweens"] = static_cast<double>(Tween::liveCount());
}

void Finish() {
    Tween::Reset();
    World::instance().Reset();
}

// Floats reached through plain setters: the package's own cost per tween.
void BM_Frame10000FloatTweens(benchmark::State& state) {
    Prepare();
    std::vector<float> values(TWEENS);
    for (float& v : values)
        Tween::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0f).SetLoopCount(-1, Tween::LoopStyle::Yoyo);
    Measure(state);
    benchmark::DoNotOptimize(values.data());
    Finish();
}
BENCHMARK(BM_Frame10000FloatTweens)->Unit(benchmark::kMicrosecond);

// The same number of one-axis moves on scene objects, each write going
// through the object's handle.
void BM_Frame10000TransformMoves(benchmark::State& state) {
    Prepare();
    for (int i = 0; i < TWEENS; ++i)
        Tween::MoveLocalX(SceneObject::Create("Moved")->transform(), 5.0f, 1.0f)
            .SetLoopCount(-1, Tween::LoopStyle::Yoyo);
    Measure(state);
    Finish();
}
BENCHMARK(BM_Frame10000TransformMoves)->Unit(benchmark::kMicrosecond);

// 1,000 sequences of ten tweens each (five appended, five joined).
void BM_Frame1000SequencesOf10(benchmark::State& state) {
    Prepare();
    std::vector<float> values(TWEENS);
    for (int s = 0; s < TWEENS / 10; ++s) {
        Tween::Sequence seq = Tween::NewSequence().SetLoopCount(-1, Tween::LoopStyle::Yoyo);
        for (int i = 0; i < 10; ++i) {
            float& v = values[static_cast<size_t>(s * 10 + i)];
            Tween::Handle t = Tween::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 0.2f);
            if (i % 2) seq.AddAlongside(t);
            else seq.Add(t);
        }
    }
    Measure(state);
    benchmark::DoNotOptimize(values.data());
    Finish();
}
BENCHMARK(BM_Frame1000SequencesOf10)->Unit(benchmark::kMicrosecond);

// An empty frame, to tell the engine's own cost apart.
void BM_EmptyFrame(benchmark::State& state) {
    Prepare();
    Measure(state);
    Finish();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
