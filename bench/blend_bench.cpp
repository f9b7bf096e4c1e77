// The pixel blend loops alone, at every width this processor runs, side by
// side: Plain is the portable loop (the one every x86-64 build used before
// the wider ones), the others are what the renderer picks. px/ns counts the
// source pixels a loop gets through.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "render/PixelBlend.h"

using namespace Engine;

namespace {

// About the flicker glow as the stage keeps it at 720p.
constexpr int W = 1133, H = 507;

enum Picture { GLOW, MIXED };

// GLOW: a soft round light, clear in the corners and see-through everywhere
// else. MIXED: every pixel neither clear nor opaque, the blend's worst case.
std::vector<uint32_t> MakePicture(Picture kind) {
    std::vector<uint32_t> px(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t a = 0;
            if (kind == GLOW) {
                const double dx = (x - W / 2.0) / (W / 2.0), dy = (y - H / 2.0) / (H / 2.0);
                a = static_cast<uint32_t>(std::lround(std::max(0.0, 1 - std::sqrt(dx * dx + dy * dy)) * 230));
            } else {
                a = 1 + static_cast<uint32_t>(x * 7 + y * 13) % 254;
            }
            px[static_cast<size_t>(y) * W + x] = a << 24 | static_cast<uint32_t>(x & 0xff) << 16 | 0x80u << 8 |
                                                 static_cast<uint32_t>(y & 0xff);
        }
    return px;
}

template <bool TINTED>
void BlendLoop(benchmark::State& state) {
    const auto width = static_cast<PixelBlend::Width>(state.range(0));
    if (!PixelBlend::Runs(width)) {
        state.SkipWithError("this processor does not run that width");
        return;
    }
    const std::vector<uint32_t> picture = MakePicture(static_cast<Picture>(state.range(1)));
    std::vector<uint32_t> target(picture.size(), 0xff203040u);
    const uint16_t tint[4] = {255, 180, 90, 143};
    for (auto _ : state) {
        for (int y = 0; y < H; ++y) {
            const size_t row = static_cast<size_t>(y) * W;
            if constexpr (TINTED) PixelBlend::OverTintedAt(width, &picture[row], &target[row], W, tint);
            else PixelBlend::OverAt(width, &picture[row], &target[row], W);
        }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["px/ns"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * W * H * 1e-9, benchmark::Counter::kIsRate);
}

void Widths(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "picture"});
    for (int picture : {GLOW, MIXED})
        for (int width = 0; width <= 2; ++width) b->Args({width, picture});
    b->Unit(benchmark::kMicrosecond);
}

void BM_BlendOver(benchmark::State& state) { BlendLoop<false>(state); }
void BM_BlendOverTinted(benchmark::State& state) { BlendLoop<true>(state); }
BENCHMARK(BM_BlendOver)->Apply(Widths);
BENCHMARK(BM_BlendOverTinted)->Apply(Widths);

}  // namespace
