// What recording the mix adds to the audio callback: one second of output
// with eight voices, rendered with and without the recorder's tap. The tap
// converts into its ring and nothing more; it must allocate nothing, and the
// second costs of the two should stay close.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AllocationCounter.h"
#include "engine/audio/MixRecorder.h"
#include "engine/audio/Mixer.h"
#include "LoopingVoices.h"

using namespace Engine;

namespace {

void BM_SecondOfAudioRecorded(benchmark::State& state) {
    const bool recording = state.range(0) != 0;
    constexpr int VOICES = 8;
    constexpr uint32_t BUFFER = 512;
    const std::vector<std::vector<int16_t>> clips = BenchVoices::LoopingClips(VOICES);
    auto mixer = std::make_unique<Mixer>();
    BenchVoices::StartLooping(*mixer, clips);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("beatstage-record-bench-" + std::to_string(getpid()));
    MixRecorder recorder;
    if (recording) {
        std::string error;
        if (!recorder.Open(folder.string(), "bench", INT64_MAX, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        mixer->SetTap(&recorder);
    }
    std::vector<float> out(BUFFER * 2);
    const auto writerCaughtUp = [&] {
        return !recording || std::filesystem::file_size(recorder.path()) >=
                                 MixRecorder::HEADER_BYTES + static_cast<uintmax_t>(recorder.framesCaptured()) * 4;
    };
    // A first buffer through, so the writer thread has started and made its buffer.
    mixer->Render(out.data(), BUFFER);
    while (!writerCaughtUp()) std::this_thread::yield();

    size_t allocations = 0;
    double seconds = 0;
    for (auto _ : state) {
        const size_t before = Bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t left = Mixer::SAMPLE_RATE; left > 0;) {
            const uint32_t n = std::min(left, BUFFER);
            left -= n;
            mixer->Render(out.data(), n);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += Bench::AllocationCount() - before;
        benchmark::DoNotOptimize(out.data());
        // Paced as the device would be, so the writer keeps up and the ring never fills.
        state.PauseTiming();
        while (!writerCaughtUp()) std::this_thread::yield();
        state.ResumeTiming();
    }
    mixer->SetTap(nullptr);
    const MixRecording done = recorder.Stop();
    std::filesystem::remove_all(folder);
    state.counters["cpu_percent_of_core"] = 100.0 * seconds / static_cast<double>(state.iterations());
    // Allocations while rendering, the writer thread's included: it writes from a buffer it made at its start.
    state.counters["allocations_per_second_of_audio"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["overrun_frames"] = static_cast<double>(done.overrunFrames);
}

}  // namespace

BENCHMARK(BM_SecondOfAudioRecorded)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
