// The drawing helpers every context shares: textured quads, sprites and
// marked-up text, all reduced to the context's primitives.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Drawing.h"
#include "engine/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace Engine {

namespace {

// Two triangles that share the diagonal from corner 0 to corner 2.
constexpr int QUAD_INDICES[6] = {0, 1, 2, 0, 2, 3};
// Bounds the memory held and also the scan in Get, which compares the entries one by one.
constexpr size_t MAX_CACHED_LAYOUTS = 128;

Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The corners go round the source rectangle: 0 is its (x, y), 1 its (x + w, y), 2 lies opposite 0,
// and 3 is its (x, y + h). A fill below 1 keeps the part next to the edge from 0 to 3.
void DrawQuad(DrawContext& ctx, const Texture& texture, const Rect& source, const Vec2 (&corners)[4],
              const Color (&colors)[4], Material material, float fill) {
    if (!(fill > 0)) return;  // also NaN
    fill = std::min(fill, 1.0f);
    Vec2 c[4] = {corners[0], corners[1], corners[2], corners[3]};
    Color col[4] = {colors[0], colors[1], colors[2], colors[3]};
    Rect src = source;
    // Cuts the quad instead of squeezing it: corners, colours and source width shrink by the same
    // share, so what remains looks as it does in the full quad. With corner 0 at x 0, corner 1 at
    // x 200, a source 64 wide and fill 0.25, corner 1 moves to x 50 and the source becomes 16
    // wide.
    if (fill < 1) {
        c[1] = c[0] + (corners[1] - corners[0]) * fill;
        c[2] = c[3] + (corners[2] - corners[3]) * fill;
        col[1] = Lerp(colors[0], colors[1], fill);
        col[2] = Lerp(colors[3], colors[2], fill);
        src.w *= fill;
    }
    const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
    // The source is divided by these sizes below, so a texture without area draws nothing.
    if (tw <= 0 || th <= 0) return;
    // From pixels to shares of the texture: x 32 and w 16 on a texture 128 wide give u from 0.25
    // to 0.375.
    const float u0 = src.x / tw, u1 = (src.x + src.w) / tw, v0 = src.y / th, v1 = (src.y + src.h) / th;
    const TexturedVertex v[4] = {
        {c[0], {u0, v0}, col[0]}, {c[1], {u1, v0}, col[1]}, {c[2], {u1, v1}, col[2]}, {c[3], {u0, v1}, col[3]}};
    ctx.DrawGeometry(&texture, v, QUAD_INDICES, material);
}

// Layouts for DrawText(markup, ...), kept by what they were built from and
// dropped least recently used first.
struct CachedLayout {
    size_t hash = 0;
    std::string markup;
    TextStyle style;
    TextAlign align = TextAlign::Left;
    float maxWidth = 0;
    uint64_t lastUse = 0;
    TextLayout layout;
};

struct LayoutCache {
    std::vector<CachedLayout> entries;
    uint64_t uses = 0;
    bool fontErrorReported = false;

    // The pointer returned holds only until the next Get, which may grow the vector or reuse the
    // entry. The hash is compared first, so the markup itself is compared only when the rest of
    // the key already matches.
    const TextLayout* Get(std::string_view markup, const TextStyle& style, TextAlign align, float maxWidth) {
        const size_t hash = std::hash<std::string_view>{}(markup);
        ++uses;
        for (CachedLayout& e : entries)
            if (e.hash == hash && e.style == style && e.align == align && e.maxWidth == maxWidth && e.markup == markup) {
                e.lastUse = uses;
                return &e.layout;
            }
        CachedLayout* slot = nullptr;
        if (entries.size() < MAX_CACHED_LAYOUTS) {
            slot = &entries.emplace_back();
        } else {
            // The list is full, so the entry with the smallest lastUse is overwritten in place: of
            // 5, 9 and 7, the one with 5.
            slot = &*std::min_element(entries.begin(), entries.end(),
                                      [](const CachedLayout& a, const CachedLayout& b) { return a.lastUse < b.lastUse; });
        }
        slot->hash = hash;
        slot->markup.assign(markup);
        slot->style = style;
        slot->align = align;
        slot->maxWidth = maxWidth;
        slot->lastUse = uses;
        std::vector<TextRun> runs = ParseRichText(markup, style);
        TextLayoutOptions options;
        options.maxWidth = maxWidth;
        options.align = align;
        slot->layout.Build(runs, options);
        return &slot->layout;
    }
};

// One cache for all contexts, built on first use. It has no lock, so text must not be drawn from
// two threads at once.
LayoutCache& Layouts() {
    static LayoutCache cache;
    return cache;
}

}  // namespace

void DrawContext::DrawTexturedQuad(const Texture& texture, const Rect& source, const Vec2 (&corners)[4],
                                   const QuadStyle& style) {
    const Color colors[4] = {style.tint, style.tint, style.tint, style.tint};
    DrawQuad(*this, texture, source, corners, colors, style.material, style.fill);
}

void DrawContext::DrawTexturedQuad(const Texture& texture, const Rect& source, const Vec2 (&corners)[4],
                                   const Color (&colors)[4], Material material, float fill) {
    DrawQuad(*this, texture, source, corners, colors, material, fill);
}

void DrawContext::DrawSprite(const Sprite& sprite, const Vec2 (&corners)[4], const QuadStyle& style) {
    if (const Texture* t = sprite.texture()) DrawTexturedQuad(*t, sprite.rect(), corners, style);
}

void DrawContext::DrawText(std::string_view markup, Vec2 anchor, const TextStyle& style, TextAlign align,
                           float maxWidth) {
    LayoutCache& cache = Layouts();
    const TextLayout* layout = nullptr;
    try {
        layout = cache.Get(markup, style, align, maxWidth);
    } catch (const FontError& e) {
        // Once: the same failure would repeat every frame.
        if (!cache.fontErrorReported) Log::Error(e.what());
        cache.fontErrorReported = true;
        return;
    }
    // The share of the box that lies left of the anchor. For a box 100 wide and an anchor at x
    // 300, the left edge lands at 300, 250 or 200 for left, centre and right.
    const float share = align == TextAlign::Center ? 0.5f : align == TextAlign::Right ? 1.0f : 0.0f;
    DrawText(*layout, {anchor.x - layout->boxWidth() * share, anchor.y});
}

}  // namespace Engine
