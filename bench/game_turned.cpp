// What the stage's turning light costs on its own: a lamp with three beams
// (one 512x1024 picture of a fading cone, three tints of alpha 0.55, 120
// degrees apart) turning a degree a frame over an opaque screen, at 1280x720
// and 1920x1080, drawn the way the game draws turned pictures. Reported as
// this thread's CPU milliseconds per frame (median), with the beams' drawn
// size as the stage has it (360x760 at 1920x1080, scaled with the screen);
// beams:0 is the same frame without the light, to subtract.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Backend.h"
#include "engine/Drawing.h"
#include "engine/render/Texture.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A cone from 40 texels wide at the top to the whole width at the bottom,
// its alpha fading from 0.55 to nothing downwards, clear around it.
std::unique_ptr<Engine::Texture> BeamPicture() {
    constexpr int W = 512, H = 1024;
    std::vector<uint8_t> px(static_cast<size_t>(W) * H * 4, 0);
    for (int y = 0; y < H; ++y) {
        const float half = 20 + 236.0f * static_cast<float>(y) / H;
        const auto alpha = static_cast<uint8_t>(0.55f * 255 * (1 - static_cast<float>(y) / H));
        for (int x = 0; x < W; ++x) {
            if (std::fabs(static_cast<float>(x) + 0.5f - W / 2.0f) > half) continue;
            uint8_t* p = &px[(static_cast<size_t>(y) * W + x) * 4];
            p[0] = 255, p[1] = 240, p[2] = 192, p[3] = alpha;
        }
    }
    return Engine::Texture::FromRgba(W, H, std::move(px));
}

void BM_TurningLightDrawn(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    // 0: the frame without the light (clear and present), what the beams' figure stands on.
    const int beams = static_cast<int>(state.range(2));
    const std::unique_ptr<Engine::Texture> beam = BeamPicture();
    std::unique_ptr<Engine::Backend> backend = Engine::Backend::CreateHeadless(w, h);
    const float scale = static_cast<float>(h) / 1080;
    const Engine::Vec2 lamp{static_cast<float>(w) / 2, 150 * scale};
    const Engine::Vec2 size{360 * scale, 760 * scale};
    const Engine::Color tints[3] = {{1, 0.85f, 0.95f, 0.55f}, {0.75f, 0.9f, 1, 0.55f}, {1, 0.95f, 0.7f, 0.55f}};
    float turn = 0;
    const auto frame = [&] {
        Engine::DrawContext& c = backend->BeginDraw(Engine::Color::Black());
        for (int i = 0; i < beams; ++i) {
            const float a = (turn + 120.0f * static_cast<float>(i)) * 3.14159265f / 180, cs = std::cos(a), sn = std::sin(a);
            // Hung from the lamp by the middle of its top edge.
            const Engine::Vec2 local[4] = {{-size.x / 2, 0}, {size.x / 2, 0}, {size.x / 2, size.y}, {-size.x / 2, size.y}};
            Engine::Vec2 corners[4];
            for (int k = 0; k < 4; ++k)
                corners[k] = {lamp.x + local[k].x * cs - local[k].y * sn, lamp.y + local[k].x * sn + local[k].y * cs};
            c.DrawTexturedQuad(*beam, {0, 0, 512, 1024}, corners, Engine::QuadStyle{tints[i]});
        }
        backend->Present();
        turn += 1;
    };
    for (int i = 0; i < 10; ++i) frame();  // the reduced copy is made here
    std::vector<double> frames;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        frame();
        const double took = ThreadCpuSeconds() - start;
        frames.push_back(took * 1e3);
        state.SetIterationTime(took);
    }
    std::sort(frames.begin(), frames.end());
    state.counters["cpu_ms/frame"] = frames.empty() ? 0 : frames[frames.size() / 2];
}
BENCHMARK(BM_TurningLightDrawn)
    ->ArgNames({"w", "h", "beams"})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 3})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 3})
    ->UseManualTime()
    ->Iterations(360)
    ->Unit(benchmark::kMillisecond);

}  // namespace
