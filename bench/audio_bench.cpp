// What the mixer costs: one second of output with eight voices playing, the
// work the audio callback does per second of sound. The goal is at most 1% of
// one core, with no heap allocation while rendering.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/audio/Mixer.h"
#include "LoopingVoices.h"

using namespace Engine;

namespace {

void BM_MixerSecondOfAudio(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    constexpr uint32_t BUFFER = 512;
    // Clips of different lengths so voices wrap at different places, and
    // gain changes arriving all the time so the glides are in the measurement.
    const std::vector<std::vector<int16_t>> clips = BenchVoices::LoopingClips(voices);
    auto mixer = std::make_unique<Mixer>();
    BenchVoices::StartLooping(*mixer, clips);
    std::vector<float> out(BUFFER * 2);
    mixer->Render(out.data(), BUFFER);

    size_t allocations = 0;
    int64_t buffers = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const size_t before = Bench::AllocationCount();
        for (uint32_t left = Mixer::SAMPLE_RATE; left > 0; ++buffers) {
            const uint32_t n = std::min(left, BUFFER);
            left -= n;
            if (buffers % 8 == 0) {
                MixerCommand g;
                g.kind = MixerCommand::Kind::SetGain;
                g.voice = static_cast<uint16_t>(buffers / 8 % voices);
                g.generation = 1;
                g.dueSample = mixer->renderedFrames() + 100;
                g.gain = (buffers / 8) % 2 ? 0.25f : 0.5f;
                mixer->Submit(g);
            }
            mixer->Render(out.data(), n);
        }
        allocations += Bench::AllocationCount() - before;
        benchmark::DoNotOptimize(out.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Each iteration renders one second of sound, so its time in seconds is
    // the share of one core.
    state.counters["core_percent"] = 100.0 * seconds / static_cast<double>(state.iterations());
    state.counters["allocs_per_second_of_audio"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MixerSecondOfAudio)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
