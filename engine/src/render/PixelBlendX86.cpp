#include "PixelBlendLanes.h"

#if ENGINE_PIXEL_BLEND_X86

#include <immintrin.h>

#include <cstring>

// Sixteen-bit lanes, each holding two channels of a pixel: the even bytes
// (p & 0x00ff) and the odd ones (p >> 8 & 0x00ff) are scaled apart, each by
// one 16-bit multiply that scales every channel of several pixels at once, and
// go back together with one shift and an or. No widening or narrowing.
//
// The arithmetic is SDL's and the tint's to the bit:
// - c * a >> 8 is the high half of c * (a << 8) (a << 8 fits 16 bits);
// - a tint's c * f rounded to nearest over 255 (the plain loop's
//   x = c * f + 127, (x + (x >> 8) + 1) >> 8) is the high half of
//   (c * f + 128) * 257, and c * f + 128 <= 65153 fits;
// - clear and opaque pixels are chosen per pixel after the arithmetic, as SDL
//   skips and copies them; wholly clear steps are skipped and wholly opaque
//   ones copied before it.

namespace Engine::PixelBlend::Lanes {

namespace {

constexpr int ALPHA = static_cast<int>(0xff000000u);

// ---- four pixels a step (SSE2) ----

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// p over q, with p's alpha bytes (`pa`) and which pixels are clear or opaque.
inline __m128i Blended(__m128i p, __m128i q, __m128i pa, __m128i clear, __m128i opaque) {
    const __m128i low = _mm_set1_epi16(0x00ff);
    const __m128i aShifted = _mm_srli_epi32(pa, 16);  // a << 8 in each pixel's low lane
    const __m128i aHigh = _mm_or_si128(aShifted, _mm_slli_epi32(aShifted, 16));
    const __m128i keepHigh = _mm_xor_si128(aHigh, _mm_set1_epi16(static_cast<short>(0xff00)));
    const __m128i even = _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(p, low), aHigh),
                                       _mm_mulhi_epu16(_mm_and_si128(q, low), keepHigh));
    // The alpha channel blends 255 in place of the picture's alpha.
    const __m128i odd = _mm_add_epi16(_mm_mulhi_epu16(_mm_srli_epi16(_mm_or_si128(p, _mm_set1_epi32(ALPHA)), 8), aHigh),
                                      _mm_mulhi_epu16(_mm_srli_epi16(q, 8), keepHigh));
    const __m128i out = _mm_or_si128(even, _mm_slli_epi16(odd, 8));
    return Select(opaque, p, Select(clear, q, out));
}

// Each channel scaled by its factor; `evenFactors` and `oddFactors` hold
// factors 0 and 2, 1 and 3 of every pixel.
inline __m128i Tinted(__m128i p, __m128i evenFactors, __m128i oddFactors) {
    const __m128i low = _mm_set1_epi16(0x00ff), half = _mm_set1_epi16(128), spread = _mm_set1_epi16(257);
    const __m128i even = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(p, low), evenFactors), half), spread);
    const __m128i odd = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(p, 8), oddFactors), half), spread);
    return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
}

inline bool All(__m128i mask) { return _mm_movemask_epi8(mask) == 0xffff; }

inline void Over4(const uint32_t* src, uint32_t* dst) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i pa = _mm_and_si128(p, _mm_set1_epi32(ALPHA));
    const __m128i clear = _mm_cmpeq_epi32(pa, _mm_setzero_si128());
    if (All(clear)) return;
    const __m128i opaque = _mm_cmpeq_epi32(pa, _mm_set1_epi32(ALPHA));
    if (All(opaque)) return _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), p);
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), Blended(p, q, pa, clear, opaque));
}

inline void OverTinted4(const uint32_t* src, uint32_t* dst, __m128i evenFactors, __m128i oddFactors) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i t = Tinted(p, evenFactors, oddFactors);
    const __m128i ta = _mm_and_si128(t, _mm_set1_epi32(ALPHA));
    // Clear once tinted (a faint tint clears much of a soft picture): the target is not even read.
    const __m128i clear = _mm_cmpeq_epi32(ta, _mm_setzero_si128());
    if (All(clear)) return;
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     Blended(t, q, ta, clear, _mm_cmpeq_epi32(ta, _mm_set1_epi32(ALPHA))));
}

// ---- eight pixels a step (AVX2); the same steps ----

#define AVX2 __attribute__((target("avx2")))

AVX2 inline __m256i Blended8(__m256i p, __m256i q, __m256i clear, __m256i opaque) {
    const __m256i low = _mm256_set1_epi16(0x00ff);
    // a << 8 in both lanes of each pixel, straight from its alpha byte (zero where the index is negative).
    const __m256i alphaBytes = _mm256_setr_epi8(-128, 3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128,
                                                15, -128, 3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15,
                                                -128, 15);
    const __m256i aHigh = _mm256_shuffle_epi8(p, alphaBytes);
    const __m256i keepHigh = _mm256_xor_si256(aHigh, _mm256_set1_epi16(static_cast<short>(0xff00)));
    const __m256i even = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(p, low), aHigh),
                                          _mm256_mulhi_epu16(_mm256_and_si256(q, low), keepHigh));
    const __m256i odd =
        _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_srli_epi16(_mm256_or_si256(p, _mm256_set1_epi32(ALPHA)), 8), aHigh),
                         _mm256_mulhi_epu16(_mm256_srli_epi16(q, 8), keepHigh));
    const __m256i out = _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
    return _mm256_blendv_epi8(_mm256_blendv_epi8(out, q, clear), p, opaque);
}

AVX2 inline __m256i Tinted8(__m256i p, __m256i evenFactors, __m256i oddFactors) {
    const __m256i low = _mm256_set1_epi16(0x00ff), half = _mm256_set1_epi16(128), spread = _mm256_set1_epi16(257);
    const __m256i even = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(p, low), evenFactors), half), spread);
    const __m256i odd =
        _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(p, 8), oddFactors), half), spread);
    return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

AVX2 inline bool All8(__m256i mask) { return _mm256_movemask_epi8(mask) == -1; }

AVX2 inline void Over8(const uint32_t* src, uint32_t* dst) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i pa = _mm256_and_si256(p, _mm256_set1_epi32(ALPHA));
    const __m256i clear = _mm256_cmpeq_epi32(pa, _mm256_setzero_si256());
    if (All8(clear)) return;
    const __m256i opaque = _mm256_cmpeq_epi32(pa, _mm256_set1_epi32(ALPHA));
    if (All8(opaque)) return _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), p);
    const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), Blended8(p, q, clear, opaque));
}

AVX2 inline void OverTinted8(const uint32_t* src, uint32_t* dst, __m256i evenFactors, __m256i oddFactors) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i t = Tinted8(p, evenFactors, oddFactors);
    const __m256i ta = _mm256_and_si256(t, _mm256_set1_epi32(ALPHA));
    const __m256i clear = _mm256_cmpeq_epi32(ta, _mm256_setzero_si256());
    if (All8(clear)) return;
    const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                        Blended8(t, q, clear, _mm256_cmpeq_epi32(ta, _mm256_set1_epi32(ALPHA))));
}

// The last few pixels of a row go through one step on a padded copy: the
// padding is clear, so it leaves its (unused) target as it is.
template <int N, typename Step>
inline void Tail(const uint32_t* src, uint32_t* dst, int count, Step step) {
    uint32_t s[N] = {}, d[N] = {};
    std::memcpy(s, src, static_cast<size_t>(count) * 4);
    std::memcpy(d, dst, static_cast<size_t>(count) * 4);
    step(s, d);
    std::memcpy(dst, d, static_cast<size_t>(count) * 4);
}

// Factors 0 and 2 (or 1 and 3) of a pixel side by side, as its 16-bit lanes hold them.
int FactorPair(const uint16_t (&f)[4], int k) { return static_cast<int>(f[k] | static_cast<uint32_t>(f[k + 2]) << 16); }

// The rows of a frame's big pictures and of its target do not stay in cache
// from one frame to the next, and the processor's own prefetch stops at each
// page's end: the lines two kilobytes ahead are asked for while these are
// worked, one line of each a step of sixteen pixels.
inline void Ahead(const uint32_t* src, const uint32_t* dst) {
    constexpr int AHEAD = 512;  // pixels, two kilobytes
    _mm_prefetch(reinterpret_cast<const char*>(src + AHEAD), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(dst + AHEAD), _MM_HINT_T0);
}

}  // namespace

void OverSse2(const uint32_t* src, uint32_t* dst, int count) {
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        Ahead(src + i, dst + i);
        for (int k = 0; k < 16; k += 4) Over4(src + i + k, dst + i + k);
    }
    for (; i + 4 <= count; i += 4) Over4(src + i, dst + i);
    if (i < count) Tail<4>(src + i, dst + i, count - i, [](const uint32_t* s, uint32_t* d) { Over4(s, d); });
}

void OverTintedSse2(const uint32_t* src, uint32_t* dst, int count, const uint16_t (&f)[4]) {
    const __m128i even = _mm_set1_epi32(FactorPair(f, 0)), odd = _mm_set1_epi32(FactorPair(f, 1));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        Ahead(src + i, dst + i);
        for (int k = 0; k < 16; k += 4) OverTinted4(src + i + k, dst + i + k, even, odd);
    }
    for (; i + 4 <= count; i += 4) OverTinted4(src + i, dst + i, even, odd);
    if (i < count)
        Tail<4>(src + i, dst + i, count - i, [&](const uint32_t* s, uint32_t* d) { OverTinted4(s, d, even, odd); });
}

AVX2 void OverAvx2(const uint32_t* src, uint32_t* dst, int count) {
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        Ahead(src + i, dst + i);
        Over8(src + i, dst + i);
        Over8(src + i + 8, dst + i + 8);
    }
    for (; i + 8 <= count; i += 8) Over8(src + i, dst + i);
    // The rest, fewer than eight, four at a time and then padded.
    if (i + 4 <= count) {
        Over4(src + i, dst + i);
        i += 4;
    }
    if (i < count) Tail<4>(src + i, dst + i, count - i, [](const uint32_t* s, uint32_t* d) { Over4(s, d); });
}

AVX2 void OverTintedAvx2(const uint32_t* src, uint32_t* dst, int count, const uint16_t (&f)[4]) {
    const __m256i even = _mm256_set1_epi32(FactorPair(f, 0)), odd = _mm256_set1_epi32(FactorPair(f, 1));
    const __m128i even4 = _mm256_castsi256_si128(even), odd4 = _mm256_castsi256_si128(odd);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        Ahead(src + i, dst + i);
        OverTinted8(src + i, dst + i, even, odd);
        OverTinted8(src + i + 8, dst + i + 8, even, odd);
    }
    for (; i + 8 <= count; i += 8) OverTinted8(src + i, dst + i, even, odd);
    if (i + 4 <= count) {
        OverTinted4(src + i, dst + i, even4, odd4);
        i += 4;
    }
    if (i < count)
        Tail<4>(src + i, dst + i, count - i, [&](const uint32_t* s, uint32_t* d) { OverTinted4(s, d, even4, odd4); });
}

#undef AVX2

}  // namespace Engine::PixelBlend::Lanes

#endif  // ENGINE_PIXEL_BLEND_X86
