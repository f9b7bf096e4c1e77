#pragma once

// Straight-alpha "over" of 32-bit pixels whose alpha is the top byte (the
// renderer's ARGB8888 or ABGR8888 read as words), with the arithmetic SDL's
// software blitter uses, so that a picture blended here and one blended by
// SDL come out the same to the bit: colour (s * a >> 8) + (d * (255 - a) >> 8),
// alpha (255 * a >> 8) + (da * (255 - a) >> 8); a clear pixel leaves the
// target as it is and an opaque one replaces it.

#include <cstdint>
#include <vector>

namespace Engine::PixelBlend {

// Blends `count` pixels of `src` over `dst`. Blocks of clear pixels are
// skipped and blocks of opaque ones copied.
void Over(const uint32_t* src, uint32_t* dst, int count);

// The same for pixels first scaled byte by byte by `factors` (a tint, one
// factor per byte of a pixel in memory order, each 0..255), as if scaled into
// a row first: c * f rounded to nearest over 255.
void OverTinted(const uint32_t* src, uint32_t* dst, int count, const uint16_t (&factors)[4]);

// How wide the loops work. Each width gives the same pixels; the widest this
// processor runs is picked once, at the first blend. Plain is portable C++
// (every target, the browser's too); the others exist on x86-64 only.
enum class Width { Plain, Sse2, Avx2 };
bool Runs(Width width);
Width Picked();
// The loops of one width, for tests and benchmarks that compare them.
void OverAt(Width width, const uint32_t* src, uint32_t* dst, int count);
void OverTintedAt(Width width, const uint32_t* src, uint32_t* dst, int count, const uint16_t (&factors)[4]);

// Where a row of a picture is clear (skipped), opaque (copied) or neither
// (blended): the spans that are not clear, worked out once for a kept picture.
struct Span {
    int32_t x = 0, count = 0;
    bool opaque = false;
};
struct RowSpans {
    // Row y's spans are spans[first[y]] .. spans[first[y + 1]).
    std::vector<uint32_t> first;
    std::vector<Span> spans;
    void Build(const uint32_t* pixels, int w, int h, int pitchPixels);
    bool empty() const { return first.empty(); }
};

// Draws the part [x0, x1) of row `row` of a picture described by `spans` over `dst` (pixel x0 of the row).
void OverSpans(const RowSpans& spans, int row, const uint32_t* src, uint32_t* dst, int x0, int x1);

}  // namespace Engine::PixelBlend
