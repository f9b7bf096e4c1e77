// What the software renderer keeps to draw faster must not change the
// picture: stretched pictures drawn from copies kept at their drawn size
// look as when stretched each frame, and textured geometry reaching far off
// screen is cut to the screen and still draws what is on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <unistd.h>

#include <filesystem>

#include "engine/Backend.h"
#include "engine/PngWriter.h"
#include "engine/Drawing.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/render/Texture.h"

using namespace Engine;

namespace {

constexpr int W = 160, H = 90;

// Smooth colours and alpha: a pixel's shift moves a value a little, while a
// wrong tint, blend, filter or source cut changes it a lot.
std::unique_ptr<Texture> Picture(int w, int h, bool opaque) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
            p[2] = static_cast<uint8_t>((x + y) * 255 / (w + h - 2));
            p[3] = opaque ? 255 : static_cast<uint8_t>(std::abs(x * 2 - (w - 1)) * 255 / (w - 1));
        }
    return Texture::FromRgba(w, h, std::move(px));
}

struct Scene {
    std::unique_ptr<Texture> sky = Picture(192, 108, true);
    std::unique_ptr<Texture> glow = Picture(64, 64, false);
    std::unique_ptr<Texture> icon = Picture(24, 24, false);

    static void Quad(DrawContext& c, const Texture& t, Rect source, Rect to, const QuadStyle& style = {}) {
        const Vec2 corners[4] = {{to.x, to.y}, {to.x + to.w, to.y}, {to.x + to.w, to.y + to.h}, {to.x, to.y + to.h}};
        c.DrawTexturedQuad(t, source, corners, style);
    }

    void Draw(DrawContext& c) const {
        // A background cut and stretched over the whole screen, as a cover fit does.
        Quad(c, *sky, {12.5f, 0, 160, 90}, {0, 0, W, H});
        Quad(c, *glow, {0, 0, 64, 64}, {10.3f, 5.6f, 113.4f, 50.7f}, QuadStyle{{1, 0.7f, 0.45f, 0.6f}});
        Quad(c, *icon, {0, 0, 24, 24}, {100, 40, 12, 12}, QuadStyle{{1, 1, 1, 1}, Material::Greyscale});
        Quad(c, *icon, {0, 0, 24, 24}, {130, 60, 24, 24});  // its own size
        Quad(c, *glow, {0, 0, 64, 64}, {20, 50, 90, 30}, QuadStyle{{1, 1, 1, 1}, Material::Normal, 0.55f});
        ClipScope clip(c, {40, 20, 50, 40});
        Quad(c, *glow, {8, 8, 48, 48}, {30, 10, 80, 70});
    }
};

// The third frame of the scene drawn with or without copies: copies are made
// on the second frame that draws alike.
std::vector<uint8_t> Render(const Scene& scene, bool copies) {
    Backend::SetScaledCopies(copies);
    std::unique_ptr<Backend> backend = Backend::CreateHeadless(W, H);
    std::vector<uint8_t> rgba;
    for (int frame = 0; frame < 3; ++frame) {
        DrawContext& c = backend->BeginDraw(Color::Black());
        scene.Draw(c);
        if (frame == 2) {
            EXPECT_TRUE(backend->ReadPixels(rgba));
        }
        backend->Present();
    }
    Backend::SetScaledCopies(true);
    return rgba;
}

class RenderCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::instance().Reset();
        Log::SetFileEnabled(false);
    }
    void TearDown() override {
        Backend::SetScaledCopies(true);
        World::instance().Reset();
        Log::SetFileEnabled(true);
    }
};

TEST_F(RenderCopyTest, KeptCopiesLookAsStretchingEachFrame) {
    Scene scene;
    const std::vector<uint8_t> plain = Render(scene, false), kept = Render(scene, true);
    ASSERT_EQ(plain.size(), kept.size());
    int worst = 0;
    long total = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        const int d = std::abs(int{plain[i]} - int{kept[i]});
        worst = std::max(worst, d);
        total += d;
    }
    // Filtering rounds a little differently; a wrong tint, blend or cut is far off.
    EXPECT_LE(static_cast<double>(total) / static_cast<double>(plain.size()), 0.5);
    EXPECT_LE(worst, 12);
    // And the picture is really there: the background is not black.
    const size_t middle = (static_cast<size_t>(H / 2) * W + W / 2) * 4;
    EXPECT_GT(int{kept[middle]} + kept[middle + 1] + kept[middle + 2], 60);
}

// A file picture the renderer holds lets its decoded pixels go, and one not
// drawn for a while leaves the renderer too; drawn again, stretched and at its
// own size, it looks as it did.
TEST_F(RenderCopyTest, PicturesLetGoWhenNotNeededLookTheSameWhenDrawnAgain) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("render-copy-" + std::to_string(getpid()) + ".png");
    const std::unique_ptr<Texture> made = Picture(192, 108, false);
    ASSERT_TRUE(WritePng(file.string(), 192, 108, made->pixels().data(), 0));
    const std::unique_ptr<Texture> sky = Texture::OpenPngFile(file);
    std::unique_ptr<Backend> backend = Backend::CreateHeadless(W, H);
    auto frames = [&](int n, bool draw) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < n; ++i) {
            DrawContext& c = backend->BeginDraw(Color::Black());
            if (draw) {
                Scene::Quad(c, *sky, {12.5f, 0, 160, 90}, {0, 0, W, H});
                Scene::Quad(c, *sky, {0, 0, 40, 30}, {0, 0, 40, 30});
            }
            if (i == n - 1) {
                EXPECT_TRUE(backend->ReadPixels(rgba));
            }
            backend->Present();
        }
        return rgba;
    };
    const std::vector<uint8_t> first = frames(8, true);
    EXPECT_FALSE(sky->hasPixelsInMemory()) << "the renderer's copies are what it draws from";
    frames(130, false);
    const std::vector<uint8_t> again = frames(8, true);
    std::filesystem::remove(file);
    EXPECT_EQ(again, first);
}

// Asked to let go early (what is on screen changes as a whole), the renderer
// drops what the next frame does not draw right after that frame instead of
// after its idle time; what that frame draws stays.
TEST_F(RenderCopyTest, AnEarlyLetGoDropsWhatTheNextFrameDoesNotDraw) {
    const std::unique_ptr<Texture> made = Picture(64, 64, false);
    std::vector<std::filesystem::path> files;
    std::vector<std::unique_ptr<Texture>> pictures;
    for (const char* name : {"gone", "kept"}) {
        files.push_back(std::filesystem::temp_directory_path() /
                        ("render-let-go-" + std::to_string(getpid()) + "-" + name + ".png"));
        ASSERT_TRUE(WritePng(files.back().string(), 64, 64, made->pixels().data(), 0));
        pictures.push_back(Texture::OpenPngFile(files.back()));
    }
    const Texture& gone = *pictures[0];
    const Texture& kept = *pictures[1];
    std::unique_ptr<Backend> backend = Backend::CreateHeadless(W, H);
    // Turned pictures are drawn from their decoded pixels, which stay while they are drawn.
    auto frames = [&](int n, bool drawGone) {
        for (int i = 0; i < n; ++i) {
            DrawContext& c = backend->BeginDraw(Color::Black());
            for (const Texture* t : {drawGone ? &gone : nullptr, &kept}) {
                if (!t) continue;
                const Vec2 corners[4] = {{40, 10}, {70, 27}, {53, 57}, {23, 40}};
                c.DrawTexturedQuad(*t, {0, 0, 64, 64}, corners);
            }
            backend->Present();
        }
    };
    frames(4, true);
    ASSERT_TRUE(gone.hasPixelsInMemory());
    frames(3, false);
    EXPECT_TRUE(gone.hasPixelsInMemory()) << "not drawn for a few frames: still kept";
    LetGoOfWhatTheNextFrameDoesNotDraw();
    frames(2, false);
    EXPECT_FALSE(gone.hasPixelsInMemory());
    EXPECT_TRUE(kept.hasPixelsInMemory());
    for (const auto& file : files) std::filesystem::remove(file);
}

TEST_F(RenderCopyTest, GeometryFarOffScreenIsCutToTheScreen) {
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    std::unique_ptr<Texture> t = Texture::FromRgba(4, 4, white);
    struct Case {
        const char* name;
        float angle, reach;
        Vec2 centre;
        bool covers;
    };
    const Case cases[] = {
        {"turned beam over the whole screen", 0.7f, 6000, {W / 2.0f, H / 2.0f}, true},
        {"upright, corners far out", 0, 1e6f, {W / 2.0f, H / 2.0f}, true},
        {"wholly above the screen", 0.3f, 100, {W / 2.0f, -5000}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<Backend> backend = Backend::CreateHeadless(W, H);
        DrawContext& c = backend->BeginDraw(Color::Black());
        Vec2 corners[4];
        const float cs = std::cos(k.angle) * k.reach, sn = std::sin(k.angle) * k.reach;
        const Vec2 d[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 4; ++i)
            corners[i] = {k.centre.x + d[i].x * cs - d[i].y * sn, k.centre.y + d[i].x * sn + d[i].y * cs};
        c.DrawTexturedQuad(*t, {0, 0, 4, 4}, corners);
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(backend->ReadPixels(rgba));
        backend->Present();
        int lit = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] > 250 && rgba[i + 1] > 250 && rgba[i + 2] > 250;
        EXPECT_EQ(lit, k.covers ? W * H : 0);
    }
}

// A light's beam: a cone from the top centre down, fading out, clear around it.
std::unique_ptr<Texture> Beam(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float half = 0.04f * w + 0.46f * w * static_cast<float>(y) / static_cast<float>(h);
            if (std::fabs(static_cast<float>(x) + 0.5f - 0.5f * static_cast<float>(w)) > half) continue;
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = 255;
            p[1] = static_cast<uint8_t>(200 + x * 55 / w);
            p[2] = 160;
            p[3] = static_cast<uint8_t>(200 * (h - 1 - y) / (h - 1));
        }
    return Texture::FromRgba(w, h, std::move(px));
}

// Turned pictures (the stage's beams and light heads) are mapped by our own
// loop rather than SDL's triangles: the same pixels within rounding, for
// several turns, a tint, a clip and a picture reaching off the screen, and
// for beams drawn smaller than their texels, from the reduced copies kept
// from the second frame on (their clear texels left out).
TEST_F(RenderCopyTest, TurnedPicturesLookAsTheTrianglePath) {
    Scene scene;
    const std::unique_ptr<Texture> beam = Beam(128, 256);
    struct Turned {
        float degrees;
        Vec2 pivot, size;
        Color tint;
        const Texture* picture = nullptr;
    };
    const Turned turned[] = {{20, {80, 10}, {40, 70}, {1, 0.85f, 0.95f, 0.55f}},
                             {140, {80, 10}, {40, 70}, {0.75f, 0.9f, 1, 0.55f}},
                             {260, {80, 10}, {40, 70}, {1, 1, 1, 1}},
                             {33, {150, 80}, {60, 60}, {1, 0.7f, 0.45f, 0.8f}},
                             {0, {40, 5}, {24, 60}, {1, 0.85f, 0.95f, 0.55f}, beam.get()},
                             {120, {40, 5}, {24, 60}, {0.75f, 0.9f, 1, 0.55f}, beam.get()},
                             {240, {40, 5}, {24, 60}, {1, 0.95f, 0.7f, 0.55f}, beam.get()},
                             {75, {120, 45}, {30, 80}, {1, 1, 1, 1}, beam.get()}};
    const auto draw = [&](DrawContext& c) {
        Scene::Quad(c, *scene.sky, {12.5f, 0, 160, 90}, {0, 0, W, H});
        for (const Turned& k : turned) {
            const float a = k.degrees * 3.14159265f / 180, cs = std::cos(a), sn = std::sin(a);
            // Pivot at the picture's top centre, as a beam hangs from its lamp.
            const Vec2 local[4] = {{-k.size.x / 2, 0}, {k.size.x / 2, 0}, {k.size.x / 2, k.size.y}, {-k.size.x / 2, k.size.y}};
            Vec2 corners[4];
            for (int i = 0; i < 4; ++i)
                corners[i] = {k.pivot.x + local[i].x * cs - local[i].y * sn, k.pivot.y + local[i].x * sn + local[i].y * cs};
            const Texture& picture = k.picture ? *k.picture : *scene.glow;
            c.DrawTexturedQuad(picture, {0, 0, static_cast<float>(picture.width()), static_cast<float>(picture.height())},
                               corners, QuadStyle{k.tint});
        }
        ClipScope clip(c, {20, 20, 60, 40});
        const Vec2 corners[4] = {{10, 30}, {60, 10}, {80, 60}, {30, 80}};
        c.DrawTexturedQuad(*scene.icon, {0, 0, 24, 24}, corners);
    };
    std::vector<uint8_t> shots[2];
    for (int copies = 0; copies < 2; ++copies) {
        Backend::SetScaledCopies(copies != 0);
        std::unique_ptr<Backend> backend = Backend::CreateHeadless(W, H);
        for (int frame = 0; frame < 3; ++frame) {
            draw(backend->BeginDraw(Color::Black()));
            if (frame == 2) {
                ASSERT_TRUE(backend->ReadPixels(shots[copies]));
            }
            backend->Present();
        }
    }
    Backend::SetScaledCopies(true);
    ASSERT_EQ(shots[0].size(), shots[1].size());
    long total = 0;
    size_t farOff = 0;
    for (size_t i = 0; i < shots[0].size(); i += 4) {
        int worst = 0;
        for (size_t k = 0; k < 4; ++k) {
            const int d = std::abs(int{shots[0][i + k]} - int{shots[1][i + k]});
            worst = std::max(worst, d);
            total += d;
        }
        farOff += worst > 60;
    }
    // Texels are picked and edges decided a little differently (a pixel at an
    // edge, a texel step in the middle); a wrong turn, tint or cut is far off
    // everywhere.
    EXPECT_LE(static_cast<double>(total) / static_cast<double>(shots[0].size()), 1.5);
    EXPECT_LE(farOff, shots[0].size() / 4 / 100);
}

// A turned picture over the whole screen is shared among the row workers;
// the same picture drawn in narrow bands (each too small to share) is the
// reference, byte for byte: untinted from the picture itself, tinted, and
// see-through over what is under it.
TEST_F(RenderCopyTest, ATurnedPictureOverTheScreenIsTheSameDrawnInBands) {
    constexpr int BW = 800, BH = 600, BANDS = 12;
    const std::unique_ptr<Texture> sky = Picture(640, 480, true);
    const std::unique_ptr<Texture> glow = Picture(320, 240, false);
    const auto draw = [&](DrawContext& c, const Texture& t, Color tint) {
        // Turned a little and larger than the screen, so that it covers it.
        const float a = 0.05f, cs = std::cos(a), sn = std::sin(a);
        const Vec2 centre{BW / 2.0f, BH / 2.0f}, half{BW * 0.6f, BH * 0.6f};
        const Vec2 local[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
        Vec2 corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = {centre.x + local[i].x * cs - local[i].y * sn, centre.y + local[i].x * sn + local[i].y * cs};
        c.DrawTexturedQuad(t, {0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())}, corners,
                           QuadStyle{tint});
    };
    struct Case {
        const char* name;
        const Texture* picture;
        Color tint;
    };
    const Case cases[] = {{"plain", sky.get(), Color::White()},
                          {"tinted", sky.get(), {1, 0.8f, 0.6f, 0.9f}},
                          {"see-through", glow.get(), Color::White()}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint8_t> shots[2];
        for (int banded = 0; banded < 2; ++banded) {
            std::unique_ptr<Backend> backend = Backend::CreateHeadless(BW, BH);
            DrawContext& c = backend->BeginDraw(Color{0.2f, 0.4f, 0.6f, 1});
            if (banded) {
                for (int b = 0; b < BANDS; ++b) {
                    ClipScope clip(c, {0, static_cast<float>(b * BH / BANDS), BW, static_cast<float>(BH / BANDS)});
                    draw(c, *k.picture, k.tint);
                }
            } else {
                draw(c, *k.picture, k.tint);
            }
            ASSERT_TRUE(backend->ReadPixels(shots[banded]));
            backend->Present();
        }
        EXPECT_TRUE(shots[0] == shots[1]);
    }
}

TEST_F(RenderCopyTest, TintedTurnedPicturesLookTheSameBeforeAndAfterTheirTintedCopyIsKept) {
    // The first frame tints texels as it reads them; from the second frame
    // running a tinted copy is read instead. Every frame must match the first.
    Scene scene;
    const Color tints[] = {{1, 0.85f, 0.95f, 0.55f}, {0.75f, 0.9f, 1, 0.55f}, {0.3f, 0.5f, 0.9f, 1}};
    std::unique_ptr<Backend> backend = Backend::CreateHeadless(W, H);
    std::vector<uint8_t> first, later;
    for (int frame = 0; frame < 4; ++frame) {
        DrawContext& c = backend->BeginDraw(Color::Black());
        for (size_t k = 0; k < std::size(tints); ++k) {
            const float a = (25.0f + 110.0f * static_cast<float>(k)) * 3.14159265f / 180, cs = std::cos(a), sn = std::sin(a);
            const Vec2 pivot{50.0f + 30.0f * static_cast<float>(k), 20};
            const Vec2 local[4] = {{-20, 0}, {20, 0}, {20, 70}, {-20, 70}};
            Vec2 corners[4];
            for (int i = 0; i < 4; ++i)
                corners[i] = {pivot.x + local[i].x * cs - local[i].y * sn, pivot.y + local[i].x * sn + local[i].y * cs};
            c.DrawTexturedQuad(*scene.glow, {0, 0, 64, 64}, corners, QuadStyle{tints[k]});
        }
        ASSERT_TRUE(backend->ReadPixels(frame == 0 ? first : later));
        backend->Present();
        if (frame > 0) {
            EXPECT_EQ(first, later) << "frame " << frame;
        }
    }
    EXPECT_NE(std::count(first.begin(), first.end(), 0), static_cast<long>(first.size()));
}

TEST_F(RenderCopyTest, AFillOverTheWholeScreenBlendsAsSdlDoes) {
    // Small fills of many colours (SDL's own path either way) under fills
    // that reach past every edge (blended straight into the target when
    // copies are on), or that stop inside the screen (SDL's path).
    const auto draw = [](DrawContext& c, Color over, Rect where) {
        for (int y = 0; y < H; y += 9)
            for (int x = 0; x < W; x += 10) {
                const Color under{static_cast<float>(x) / W, static_cast<float>(y) / H,
                                  static_cast<float>((x * 7 + y * 3) % 255) / 255, 0.3f + static_cast<float>(x % 70) / 100};
                const Vec2 cell[4] = {{float(x), float(y)}, {float(x + 10), float(y)}, {float(x + 10), float(y + 9)},
                                      {float(x), float(y + 9)}};
                c.FillQuad(cell, under);
            }
        const Vec2 corners[4] = {{where.x, where.y}, {where.x + where.w, where.y}, {where.x + where.w, where.y + where.h},
                                 {where.x, where.y + where.h}};
        c.FillQuad(corners, over);
    };
    const Color overs[] = {{0.05f, 0.04f, 0.11f, 0.74f}, {1, 1, 1, 0.5f}, {0.9f, 0.2f, 0.1f, 1}, {0, 0, 0, 0.01f},
                           {0.3f, 0.6f, 0.9f, 0}};
    const Rect wheres[] = {{-30, -20, W + 60, H + 40}, {-1.5f, -1.5f, W + 3, H + 3}, {0, 0, W, H}, {5.5f, 3, 100, 60}};
    for (const Color& over : overs)
        for (const Rect& where : wheres) {
            std::vector<uint8_t> shots[2];
            for (int copies = 0; copies < 2; ++copies) {
                Backend::SetScaledCopies(copies != 0);
                std::unique_ptr<Backend> backend = Backend::CreateHeadless(W, H);
                draw(backend->BeginDraw(Color::Black()), over, where);
                ASSERT_TRUE(backend->ReadPixels(shots[copies]));
                backend->Present();
            }
            EXPECT_EQ(shots[0], shots[1]) << "alpha " << over.a << " at " << where.x << "," << where.y;
        }
    Backend::SetScaledCopies(true);
}

}  // namespace
