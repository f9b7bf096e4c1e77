// A static layer composed once and copied afterwards must show, on every
// frame, what drawing it would show, and must follow every change of what it
// draws on the frame the change is made.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Backend.h"
#include "engine/Drawing.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/render/Texture.h"

using namespace Engine;

namespace {

constexpr int W = 160, H = 90;

std::vector<uint8_t> Gradient(int w, int h, bool opaque, int shift = 0) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>((x * 255 / (w - 1) + shift) % 256);
            p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
            p[2] = static_cast<uint8_t>((x + y) * 255 / (w + h - 2));
            p[3] = opaque ? 255 : static_cast<uint8_t>(std::abs(x * 2 - (w - 1)) * 255 / (w - 1));
        }
    return px;
}

// What the layer draws: a cover background, a tinted picture over it, a
// clipped one; and after the layer a picture that moves every frame.
struct Stage {
    std::unique_ptr<Texture> sky = Texture::FromRgba(192, 108, Gradient(192, 108, true));
    std::unique_ptr<Texture> far = Texture::FromRgba(64, 64, Gradient(64, 64, false));
    Color tint{1, 0.8f, 0.6f, 0.7f};
    Rect farAt{10.3f, 5.6f, 113.4f, 50.7f};
    bool withSky = true;
    bool layered = true;

    static void Quad(DrawContext& c, const Texture& t, Rect source, Rect to, Color tint = Color::White()) {
        const Vec2 corners[4] = {{to.x, to.y}, {to.x + to.w, to.y}, {to.x + to.w, to.y + to.h}, {to.x, to.y + to.h}};
        c.DrawTexturedQuad(t, source, corners, QuadStyle{tint});
    }

    void Draw(DrawContext& c, int frame) const {
        if (layered) c.BeginStaticLayer(7);
        if (withSky) Quad(c, *sky, {12.5f, 0, 160, 90}, {0, 0, W, H});
        Quad(c, *far, {0, 0, 64, 64}, farAt, tint);
        {
            ClipScope clip(c, {40, 20, 50, 40});
            Quad(c, *far, {8, 8, 48, 48}, {30, 10, 80, 70});
        }
        if (layered) c.EndStaticLayer();
        Quad(c, *far, {0, 0, 64, 64}, {static_cast<float>(frame * 7 % 100), 30, 40, 40}, {1, 1, 1, 0.5f});
    }
};

int WorstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
    return worst;
}

// Draws `frames` frames, calling `change` before each, and returns every frame's pixels.
std::vector<std::vector<uint8_t>> DrawFrames(Stage& stage, bool layers, int frames,
                                      const std::function<void(Stage&, int)>& change, uint64_t* compositions) {
    Backend::SetStaticLayers(layers);
    std::unique_ptr<Backend> backend = Backend::CreateHeadless(W, H);
    std::vector<std::vector<uint8_t>> shots;
    for (int frame = 0; frame < frames; ++frame) {
        change(stage, frame);
        DrawContext& c = backend->BeginDraw(Color::Black());
        stage.Draw(c, frame);
        EXPECT_TRUE(backend->ReadPixels(shots.emplace_back()));
        backend->Present();
    }
    if (compositions) *compositions = backend->staticLayerCompositions();
    Backend::SetStaticLayers(true);
    return shots;
}

class StaticLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::instance().Reset();
        Log::SetFileEnabled(false);
    }
    void TearDown() override {
        Backend::SetStaticLayers(true);
        World::instance().Reset();
        Log::SetFileEnabled(true);
    }
};

TEST_F(StaticLayerTest, FollowsEveryChangeOfWhatItDraws) {
    struct Case {
        const char* name;
        std::function<void(Stage&)> change;
    };
    const Case cases[] = {
        {"nothing changes", [](Stage&) {}},
        {"its picture's pixels change", [](Stage& s) { s.sky->SetPixels(192, 108, Gradient(192, 108, true, 90)); }},
        {"a tint changes", [](Stage& s) { s.tint.a = 0.3f; }},
        {"a picture moves", [](Stage& s) { s.farAt.x += 17; }},
    };
    constexpr int CHANGE_AT = 4, FRAMES = 8;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto change = [&](Stage& s, int frame) {
            if (frame == CHANGE_AT) k.change(s);
        };
        Stage drawn, kept;
        uint64_t compositions = 0;
        const auto reference = DrawFrames(drawn, false, FRAMES, change, nullptr);
        const auto shots = DrawFrames(kept, true, FRAMES, change, &compositions);
        for (int frame = 0; frame < FRAMES; ++frame)
            EXPECT_LE(WorstDifference(reference[frame], shots[frame]), 1) << "frame " << frame;
        // Composed on the second frame alike, and again once the change has held for two.
        const bool changes = std::string(k.name) != "nothing changes";
        EXPECT_EQ(compositions, changes ? 2u : 1u);
    }
}

TEST_F(StaticLayerTest, SeeThroughLayerIsDrawnAsItIsAndTriedOnce) {
    Stage drawn, kept;
    drawn.withSky = kept.withSky = false;
    uint64_t compositions = 0;
    const auto none = [](Stage&, int) {};
    const auto reference = DrawFrames(drawn, false, 6, none, nullptr);
    const auto shots = DrawFrames(kept, true, 6, none, &compositions);
    for (int frame = 0; frame < 6; ++frame) EXPECT_LE(WorstDifference(reference[frame], shots[frame]), 1) << frame;
    EXPECT_EQ(compositions, 1u);
}

// The frame's clear is left out only under an opaque layer over the whole
// screen: a frame that draws nothing, one that draws a small picture alone,
// and one whose layer lets the clear through all show the clear colour where
// nothing covers it, also right after frames that left it out.
TEST_F(StaticLayerTest, TheClearShowsWhereverNothingCoversIt) {
    const Color clear{0.2f, 0.4f, 0.6f, 1};
    const uint8_t expected[4] = {51, 102, 153, 255};
    enum class Draws { OpaqueLayer, Nothing, SmallPicture, SeeThroughLayer };
    const Draws frames[] = {Draws::OpaqueLayer,     Draws::OpaqueLayer, Draws::OpaqueLayer, Draws::Nothing,
                            Draws::OpaqueLayer,     Draws::OpaqueLayer, Draws::SmallPicture, Draws::OpaqueLayer,
                            Draws::OpaqueLayer,     Draws::SeeThroughLayer, Draws::SeeThroughLayer};
    Stage opaque, seeThrough;
    seeThrough.withSky = false;
    std::unique_ptr<Backend> backend = Backend::CreateHeadless(W, H);
    std::vector<uint8_t> shot;
    int frame = 0;
    for (Draws d : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        DrawContext& c = backend->BeginDraw(clear);
        if (d == Draws::OpaqueLayer) opaque.Draw(c, frame);
        if (d == Draws::SeeThroughLayer) seeThrough.Draw(c, frame);
        if (d == Draws::SmallPicture) Stage::Quad(c, *opaque.far, {0, 0, 64, 64}, {100, 60, 20, 20});
        ASSERT_TRUE(backend->ReadPixels(shot));
        backend->Present();
        ++frame;
        if (d == Draws::OpaqueLayer) {
            // Covered everywhere: no pixel is the clear colour's alone.
            continue;
        }
        // The top-left corner: outside the small picture and the see-through layer's parts.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(shot[static_cast<size_t>(k)], expected[k]) << "byte " << k;
        // The bottom-left corner too.
        const size_t last = (static_cast<size_t>(H - 1) * W) * 4;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(shot[last + static_cast<size_t>(k)], expected[k]) << "byte " << k;
    }
    EXPECT_GE(backend->staticLayerCompositions(), 1u);
}

}  // namespace
