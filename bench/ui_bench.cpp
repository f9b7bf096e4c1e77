// What the UI canvas costs per frame: drawing 200 images (sprites, plain
// colours, greys, fills, a few under fading groups) through the headless
// backend, the same with labels, and one frame of pointer processing (layout
// pass and raycast) over them, with the heap allocations per frame once warm
// (the goal is none).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/Backend.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiMaterial.h"

using namespace Engine;

namespace {

// A fixed scene of panels, images and optional labels is built in the shared world, then either
// drawn or probed with a moving pointer. Both paths run unmeasured frames first, so that first-use
// work stays out of the allocation counts. Drawing is timed by hand around the canvas pass alone,
// while the pointer benchmark leaves timing to the library. The backend, sprite and material
// belong to the returned scene, not to the world's objects that use them.
constexpr int WIDTH = 1280, HEIGHT = 720;
constexpr int IMAGES = 200;

// Members are destroyed in reverse order, so the material and the sprite go before the backend.
struct Scene {
    std::unique_ptr<Backend> backend;
    std::unique_ptr<Sprite> sprite;
    std::unique_ptr<UiMaterial> grey;
};

// Both anchors go to the same point, which lets the scene be laid out in plain offsets and sizes.
RectTransform* Ui(const char* name, SceneObject* parent, Vec2 position, Vec2 size) {
    RectTransform* rt = RectTransform::Ensure(SceneObject::Create(name, parent));
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return rt;
}

// Twenty panels of ten images each, on a 1920 x 1080 canvas scaled to the window.
Scene Build(int labels) {
    // Clears what an earlier benchmark left, since the world is shared by the whole process.
    World::instance().Reset();
    Log::SetFileEnabled(false);
    Screen::SetSize(WIDTH, HEIGHT);
    Scene s;
    s.backend = Backend::CreateHeadless(WIDTH, HEIGHT);
    std::vector<uint8_t> px(64 * 64 * 4);
    // i is a byte offset, four per pixel. Red wraps at 251; green rises by 4 per row of 256 bytes,
    // so the second row starts at 4.
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<uint8_t>(i % 251);
        px[i + 1] = static_cast<uint8_t>(i / 64 % 253);
        px[i + 2] = 180;
        px[i + 3] = 255;
    }
    s.sprite = Sprite::FromTexture(Texture::FromRgba(64, 64, std::move(px)));
    s.grey = std::make_unique<UiMaterial>(Material::Greyscale);

    SceneObject* canvas = SceneObject::Create("Canvas");
    RectTransform::Ensure(canvas);
    canvas->AddComponent<Canvas>();
    int made = 0;
    for (int p = 0; p < 20; ++p) {
        // Two rows of ten: panels 3 and 13 both stand at x 388, at y 300 and 750. The 96 step
        // leaves 6 units between panels 90 wide.
        RectTransform* panel = Ui("Panel", canvas, {96.0f * (p % 10) + 100, p < 10 ? 300.0f : 750.0f}, {90, 420});
        // Panels 0, 5, 10 and 15, so 40 images are drawn under a fading group.
        if (p % 5 == 0) panel->sceneObject()->AddComponent<CanvasGroup>()->alpha = 0.7f;
        // The division is exact only while IMAGES is a multiple of 20. made keeps counting across
        // panels, from 0 to 199, and picks the variants below.
        for (int i = 0; i < IMAGES / 20; ++i, ++made) {
            RectTransform* rt = Ui("Image", panel->sceneObject(), {45, 20.0f + 40 * i}, {80, 36});
            auto* image = rt->sceneObject()->AddComponent<Image>();
            // Images 3, 7, 11 and so on stay without a sprite, 50 in all. The rules overlap: image
            // 0 has the sprite, the grey material, half fill, a button and alpha 0.8.
            if (made % 4 != 3) image->sprite = s.sprite.get();
            if (made % 7 == 0) image->material = s.grey.get();
            if (made % 5 == 0) image->fillAmount = 0.5f;
            // Multiples of ten are the first image of each panel, giving 20 buttons, each on a
            // half-filled image.
            if (made % 10 == 0) rt->sceneObject()->AddComponent<Button>();
            image->color = {1, 1, 1, made % 3 == 0 ? 0.8f : 1};
        }
    }
    for (int i = 0; i < labels; ++i) {
        // Rows of ten, 60 apart: label 23 lands at x 640, y 880.
        RectTransform* rt = Ui("Label", canvas, {100.0f + 180 * (i % 10), 1000.0f - 60 * (i / 10)}, {170, 50});
        auto* label = rt->sceneObject()->AddComponent<RichText>();
        label->SetText("<color=#ffcc00>" + std::to_string(i) + "</color> points");
        label->fontSize = 32;
    }
    return s;
}

void DrawFrames(benchmark::State& state, int labels) {
    // Checked only when labels are wanted, so the image benchmark runs without a font.
    if (labels > 0 && Font::FindDefaultFile().empty()) {
        state.SkipWithError("no UI font installed");
        return;
    }
    Scene s = Build(labels);
    for (int i = 0; i < 3; ++i) DrawCanvases(s.backend->BeginDraw(Color::Black()));
    size_t allocations = 0;
    for (auto _ : state) {
        DrawContext& ctx = s.backend->BeginDraw(Color::Black());
        // Taken after BeginDraw, which therefore counts in neither the time nor the allocations.
        const size_t before = Bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        DrawCanvases(ctx);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        allocations += Bench::AllocationCount() - before;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    // Must come before s goes out of scope, because the images still hold plain pointers to its
    // sprite and material.
    World::instance().Reset();
}

void BM_CanvasDraw200Images(benchmark::State& state) { DrawFrames(state, 0); }
BENCHMARK(BM_CanvasDraw200Images)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CanvasDraw200ImagesAnd50Labels(benchmark::State& state) { DrawFrames(state, 50); }
BENCHMARK(BM_CanvasDraw200ImagesAnd50Labels)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The event system's frame: the layout pass and a raycast at a moving pointer.
void BM_PointerFrameOver200Images(benchmark::State& state) {
    Scene s = Build(0);
    InputFeed::Reset();
    EventSystem::ResetPointers();
    float x = 0;
    auto frame = [&] {
        InputFeed::BeginFrame();
        // Steps 7 pixels a frame, reaches 1281, then returns to 0: a cycle of 184 frames, which
        // the 200 warm-up frames cover in full.
        x = x > WIDTH ? 0 : x + 7;
        InputFeed::MovePointer({x, 300});
        EventSystem::ProcessFrame();
    };
    for (int i = 0; i < 200; ++i) frame();  // every hover chain seen once
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = Bench::AllocationCount();
        frame();
        allocations += Bench::AllocationCount() - before;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    World::instance().Reset();
}
BENCHMARK(BM_PointerFrameOver200Images)->Unit(benchmark::kMicrosecond);

}  // namespace
