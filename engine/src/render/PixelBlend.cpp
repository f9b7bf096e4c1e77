#include "PixelBlend.h"

#include <algorithm>
#include <cstring>

#include "PixelBlendLanes.h"

namespace Engine::PixelBlend {

namespace {

// SDL's software blend, to the bit: colour (s * a >> 8) + (d * (255 - a) >> 8),
// alpha (255 * a >> 8) + (da * (255 - a) >> 8); a clear pixel keeps the
// target and an opaque one replaces it. Red and blue go side by side in one
// multiply and green in another (each product fits its 16 bits). Plain 32-bit
// lanes, so that the compiler makes vector code of the loop for whatever the
// target is.
inline void OverPixels(const uint32_t* __restrict s, uint32_t* __restrict d, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t p = s[i], q = d[i];
        const uint32_t a = p >> 24, keep = 255 - a;
        const uint32_t rb = (((p & 0xff00ffu) * a >> 8) & 0xff00ffu) + (((q & 0xff00ffu) * keep >> 8) & 0xff00ffu);
        const uint32_t gr = (((p & 0xff00u) * a >> 8) & 0xff00u) + (((q & 0xff00u) * keep >> 8) & 0xff00u);
        const uint32_t alpha = (255 * a >> 8) + ((q >> 24) * keep >> 8);
        const uint32_t out = alpha << 24 | rb | gr;
        d[i] = a == 0 ? q : a == 255 ? p : out;
    }
}

// The plain loops: portable C++ over 32-bit lanes that the compiler turns into
// vector code for whatever the target is (phones, WebAssembly). On x86-64 the
// wider loops of PixelBlendX86.cpp are picked instead; these stay the
// reference they are compared with.
//
// On x86-64 they are still built for AVX2 too (eight pixels a step instead of
// four), as the game ran them before the wide loops, so that what the bench
// and tests compare the wide loops with is that; elsewhere they are built once.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) && \
    !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void OverPlain(const uint32_t* __restrict src, uint32_t* __restrict dst, int count) {
    // Blocks wholly clear are skipped and wholly opaque ones copied; the
    // mixed ones in between are blended a run at a time, a loop long enough
    // for vector code.
    constexpr int BLOCK = 8;
    int mixed = 0;  // start of the run of mixed blocks not yet blended
    int i = 0;
    for (; i + BLOCK <= count; i += BLOCK) {
        uint32_t all = ~0u, any = 0;
        for (int k = 0; k < BLOCK; ++k) {
            all &= src[i + k];
            any |= src[i + k];
        }
        const bool clear = (any >> 24) == 0, opaque = (all >> 24) == 255;
        if (!clear && !opaque) continue;
        OverPixels(src + mixed, dst + mixed, i - mixed);
        if (opaque) std::memcpy(dst + i, src + i, BLOCK * 4);
        mixed = i + BLOCK;
    }
    OverPixels(src + mixed, dst + mixed, count - mixed);
}

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) && \
    !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void OverTintedPlain(const uint32_t* __restrict src, uint32_t* __restrict dst, int count,
                     const uint16_t (&factors)[4]) {
    // Each byte scaled by its factor and rounded to nearest: x = c * f + 127,
    // then (x + (x >> 8) + 1) >> 8, the way the tint is applied elsewhere.
    const uint32_t f0 = factors[0], f1 = factors[1], f2 = factors[2], f3 = factors[3];
    const auto scale = [](uint32_t c, uint32_t f) {
        const uint32_t x = c * f + 127;
        return (x + (x >> 8) + 1) >> 8;
    };
    for (int i = 0; i < count; ++i) {
        const uint32_t p = src[i], q = dst[i];
        const uint32_t a = scale(p >> 24, f3), keep = 255 - a;
        const uint32_t c0 = scale(p & 0xffu, f0), c1 = scale(p >> 8 & 0xffu, f1), c2 = scale(p >> 16 & 0xffu, f2);
        const uint32_t o0 = (c0 * a >> 8) + ((q & 0xffu) * keep >> 8);
        const uint32_t o1 = (c1 * a >> 8) + ((q >> 8 & 0xffu) * keep >> 8);
        const uint32_t o2 = (c2 * a >> 8) + ((q >> 16 & 0xffu) * keep >> 8);
        const uint32_t o3 = (255 * a >> 8) + ((q >> 24) * keep >> 8);
        const uint32_t blended = o3 << 24 | o2 << 16 | o1 << 8 | o0;
        const uint32_t opaque = 0xff000000u | c2 << 16 | c1 << 8 | c0;
        dst[i] = a == 0 ? q : a == 255 ? opaque : blended;
    }
}

}  // namespace

Width Picked() {
    static const Width picked = [] {
#if ENGINE_PIXEL_BLEND_X86
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2")) return Width::Avx2;
        return Width::Sse2;
#else
        return Width::Plain;
#endif
    }();
    return picked;
}

bool Runs(Width width) {
    switch (width) {
        case Width::Plain: return true;
        case Width::Sse2: return ENGINE_PIXEL_BLEND_X86 != 0;
        case Width::Avx2: return Picked() == Width::Avx2;
    }
    return false;
}

void OverAt(Width width, const uint32_t* src, uint32_t* dst, int count) {
    switch (width) {
#if ENGINE_PIXEL_BLEND_X86
        case Width::Avx2: return Lanes::OverAvx2(src, dst, count);
        case Width::Sse2: return Lanes::OverSse2(src, dst, count);
#endif
        default: return OverPlain(src, dst, count);
    }
}

void OverTintedAt(Width width, const uint32_t* src, uint32_t* dst, int count, const uint16_t (&factors)[4]) {
    // The wide loops keep each product in 16 bits, which holds for factors up to 255.
    const bool bytes = std::max({factors[0], factors[1], factors[2], factors[3]}) <= 255;
    switch (bytes ? width : Width::Plain) {
#if ENGINE_PIXEL_BLEND_X86
        case Width::Avx2: return Lanes::OverTintedAvx2(src, dst, count, factors);
        case Width::Sse2: return Lanes::OverTintedSse2(src, dst, count, factors);
#endif
        default: return OverTintedPlain(src, dst, count, factors);
    }
}

void Over(const uint32_t* src, uint32_t* dst, int count) { OverAt(Picked(), src, dst, count); }

void OverTinted(const uint32_t* src, uint32_t* dst, int count, const uint16_t (&factors)[4]) {
    // A tint with no alpha leaves every pixel clear, and one of all 255 is no tint at all.
    if (factors[3] == 0) return;
    if (factors[0] == 255 && factors[1] == 255 && factors[2] == 255 && factors[3] == 255)
        return OverAt(Picked(), src, dst, count);
    OverTintedAt(Picked(), src, dst, count, factors);
}

void RowSpans::Build(const uint32_t* pixels, int w, int h, int pitchPixels) {
    // Runs shorter than this are blended with their neighbours: a span costs
    // more to start than a few pixels cost to blend.
    constexpr int SHORTEST = 8;
    first.assign(static_cast<size_t>(h) + 1, 0);
    spans.clear();
    for (int y = 0; y < h; ++y) {
        first[static_cast<size_t>(y)] = static_cast<uint32_t>(spans.size());
        const uint32_t* row = pixels + static_cast<size_t>(y) * pitchPixels;
        const auto kind = [&](int x) { return (row[x] >> 24) == 0 ? 0 : (row[x] >> 24) == 255 ? 2 : 1; };
        const size_t rowStart = spans.size();
        for (int x = 0; x < w;) {
            const int k = kind(x);
            int end = x + 1;
            while (end < w && kind(end) == k) ++end;
            // A short clear gap or opaque run is blended along with what is around it.
            const int effective = (end - x < SHORTEST && x > 0 && end < w) ? 1 : k;
            if (effective != 0) {
                const bool opaque = effective == 2;
                if (spans.size() > rowStart && !spans.back().opaque && !opaque && spans.back().x + spans.back().count == x)
                    spans.back().count += end - x;
                else
                    spans.push_back({x, end - x, opaque});
            }
            x = end;
        }
    }
    first[static_cast<size_t>(h)] = static_cast<uint32_t>(spans.size());
}

void OverSpans(const RowSpans& rs, int row, const uint32_t* src, uint32_t* dst, int x0, int x1) {
    for (uint32_t i = rs.first[static_cast<size_t>(row)]; i < rs.first[static_cast<size_t>(row) + 1]; ++i) {
        const Span& s = rs.spans[i];
        const int from = std::max(x0, s.x), to = std::min(x1, s.x + s.count);
        if (to <= from) continue;
        if (s.opaque) std::memcpy(dst + (from - x0), src + from, static_cast<size_t>(to - from) * 4);
        else Over(src + from, dst + (from - x0), to - from);
    }
}

}  // namespace Engine::PixelBlend
