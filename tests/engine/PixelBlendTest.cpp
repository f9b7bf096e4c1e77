// Our own blend must come out as SDL's software renderer blends, to the bit:
// the stage mixes both (SDL draws some pictures, we blend others straight into
// its target), and a picture composed through SDL is compared with one drawn
// our way.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "render/PixelBlend.h"

using namespace Engine;

namespace {

constexpr int N = 256;

// Every colour value at every alpha (x the colour, y the alpha), each channel its own value.
std::vector<uint32_t> EveryColourAtEveryAlpha() {
    std::vector<uint32_t> px(N * N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            px[y * N + x] = static_cast<uint32_t>(y) << 24 | static_cast<uint32_t>(x) << 16 |
                            static_cast<uint32_t>(255 - x) << 8 | static_cast<uint32_t>(x * 7 % 256);
    return px;
}

// `under` blended with `over` by SDL's software renderer, as a plain 1:1 copy.
std::vector<uint32_t> BlendedBySdl(const std::vector<uint32_t>& under, const std::vector<uint32_t>& over) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, N, N, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, N, N);
    EXPECT_TRUE(target && renderer && picture);
    std::vector<uint32_t> out;
    if (target && renderer && picture) {
        SDL_UpdateTexture(picture, nullptr, over.data(), N * 4);
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
        std::memcpy(target->pixels, under.data(), under.size() * 4);
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        SDL_RenderFlush(renderer);
        out.assign(static_cast<const uint32_t*>(target->pixels), static_cast<const uint32_t*>(target->pixels) + N * N);
    }
    if (picture) SDL_DestroyTexture(picture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (target) SDL_FreeSurface(target);
    return out;
}

// Targets: opaque dark, mid and white, one half see-through, one with alpha varying by column.
std::vector<std::vector<uint32_t>> Targets() {
    std::vector<std::vector<uint32_t>> targets;
    for (uint32_t under : {0xff000000u, 0xff254080u, 0xffffffffu, 0x80c06010u}) targets.emplace_back(N * N, under);
    targets.emplace_back(N * N);
    for (int i = 0; i < N * N; ++i) targets.back()[i] = static_cast<uint32_t>(i % N) << 24 | 0x603020u;
    return targets;
}

// Rows of odd lengths from odd starts, so blocks, runs, steps of every width and the tails all take part.
template <typename Blend>
void BlendInOddPieces(const std::vector<uint32_t>& over, std::vector<uint32_t>& target, Blend blend) {
    for (int y = 0; y < N; ++y) {
        const int split = 1 + y % 13, end = N - y % 3;
        blend(&over[y * N], &target[y * N], split);
        blend(&over[y * N + split], &target[y * N + split], end - split);
        blend(&over[y * N + end], &target[y * N + end], N - end);
    }
}

int CountDifferences(const std::vector<uint32_t>& got, const std::vector<uint32_t>& expected) {
    int wrong = 0;
    for (int i = 0; i < N * N; ++i)
        if (got[i] != expected[i] && wrong++ < 5)
            ADD_FAILURE() << "alpha " << i / N << " colour " << i % N << ": " << std::hex << got[i] << " vs "
                          << expected[i];
    return wrong;
}

const PixelBlend::Width WIDTHS[] = {PixelBlend::Width::Plain, PixelBlend::Width::Sse2, PixelBlend::Width::Avx2};

TEST(PixelBlendTest, OverMatchesSdlsBlendToTheBitAtEveryWidth) {
    const std::vector<uint32_t> over = EveryColourAtEveryAlpha();
    for (const std::vector<uint32_t>& under : Targets()) {
        SCOPED_TRACE(under[1]);
        const std::vector<uint32_t> expected = BlendedBySdl(under, over);
        ASSERT_EQ(expected.size(), under.size());
        for (PixelBlend::Width width : WIDTHS) {
            if (!PixelBlend::Runs(width)) continue;
            SCOPED_TRACE(static_cast<int>(width));
            std::vector<uint32_t> target = under;
            BlendInOddPieces(over, target, [&](const uint32_t* s, uint32_t* d, int n) {
                PixelBlend::OverAt(width, s, d, n);
            });
            EXPECT_EQ(CountDifferences(target, expected), 0);
        }
        // And the one picked for this processor.
        std::vector<uint32_t> target = under;
        BlendInOddPieces(over, target, PixelBlend::Over);
        EXPECT_EQ(CountDifferences(target, expected), 0);
    }
}

// A tinted blend is the blend of the picture with each byte first scaled by
// its factor, c * f / 255 rounded to nearest (halves up).
TEST(PixelBlendTest, TintedIsTheBlendOfThePictureScaledByTheTint) {
    const std::vector<uint32_t> over = EveryColourAtEveryAlpha();
    const std::vector<std::vector<uint32_t>> targets = Targets();
    const uint16_t tints[][4] = {{255, 255, 255, 255}, {255, 255, 255, 0},   {255, 140, 40, 1},
                                 {37, 200, 91, 173},   {0, 0, 0, 255},       {254, 1, 128, 254},
                                 {255, 255, 255, 128}};
    for (const auto& tint : tints) {
        SCOPED_TRACE(testing::Message() << tint[0] << "," << tint[1] << "," << tint[2] << "," << tint[3]);
        std::vector<uint32_t> scaled(over.size());
        for (size_t i = 0; i < over.size(); ++i)
            for (int k = 0; k < 4; ++k) {
                const uint32_t c = over[i] >> (8 * k) & 0xffu;
                scaled[i] |= (2 * c * tint[k] + 255) / 510 << (8 * k);
            }
        for (size_t t : {size_t{1}, size_t{4}}) {
            std::vector<uint32_t> expected = targets[t];
            BlendInOddPieces(scaled, expected, [](const uint32_t* s, uint32_t* d, int n) {
                PixelBlend::OverAt(PixelBlend::Width::Plain, s, d, n);
            });
            for (PixelBlend::Width width : WIDTHS) {
                if (!PixelBlend::Runs(width)) continue;
                SCOPED_TRACE(static_cast<int>(width));
                std::vector<uint32_t> target = targets[t];
                BlendInOddPieces(over, target, [&](const uint32_t* s, uint32_t* d, int n) {
                    PixelBlend::OverTintedAt(width, s, d, n, tint);
                });
                EXPECT_EQ(CountDifferences(target, expected), 0);
            }
            std::vector<uint32_t> target = targets[t];
            BlendInOddPieces(over, target, [&](const uint32_t* s, uint32_t* d, int n) {
                PixelBlend::OverTinted(s, d, n, tint);
            });
            EXPECT_EQ(CountDifferences(target, expected), 0);
        }
    }
}

TEST(PixelBlendTest, SpansSkipClearCopyOpaqueAndBlendTheRest) {
    // A row: clear, a short opaque run inside mixed pixels, a long opaque run, a short clear gap, clear to the end.
    constexpr int W = 80;
    std::vector<uint32_t> row(W, 0);
    for (int x = 10; x < 30; ++x) row[x] = (x >= 14 && x < 17 ? 0xffu : 0x90u) << 24 | 0x336699u;
    for (int x = 30; x < 50; ++x) row[x] = 0xff112233u;
    for (int x = 53; x < 60; ++x) row[x] = 0x40ffffffu;
    PixelBlend::RowSpans spans;
    spans.Build(row.data(), W, 1, W);
    ASSERT_FALSE(spans.empty());
    // Nothing clear at either end is visited; the long opaque run is a span of its own.
    ASSERT_GE(spans.spans.size(), 2u);
    EXPECT_EQ(spans.spans.front().x, 10);
    EXPECT_EQ(spans.spans.back().x + spans.spans.back().count, 60);
    bool longOpaque = false;
    for (const PixelBlend::Span& s : spans.spans) longOpaque |= s.opaque && s.x == 30 && s.count == 20;
    EXPECT_TRUE(longOpaque);
    // Drawn by spans, whole or in part, it looks as blending every pixel does.
    for (const auto& [x0, x1] : {std::pair{0, W}, std::pair{12, 41}, std::pair{35, 36}, std::pair{55, W}}) {
        std::vector<uint32_t> bySpans(W, 0xff808080u), byPixels(W, 0xff808080u);
        PixelBlend::OverSpans(spans, 0, row.data(), bySpans.data() + x0, x0, x1);
        PixelBlend::Over(row.data() + x0, byPixels.data() + x0, x1 - x0);
        EXPECT_EQ(bySpans, byPixels) << x0 << ".." << x1;
    }
}

}  // namespace
