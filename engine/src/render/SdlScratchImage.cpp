// Pictures the software renderer draws slowly are drawn here into a scratch
// image over just the pixels they cover, their tint applied, and that image
// is blended onto the target as a plain copy, SDL's fastest blend:
// - a turned picture (a textured parallelogram of one colour), which SDL
//   would take as two generic triangles, each mapped through a temporary
//   image of its bounding box;
// - a tinted picture kept at its drawn size, which SDL would blend with the
//   colour and alpha applied per pixel in its slowest blitter.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "PixelBlend.h"
#include "RowWorkers.h"
#include "SdlDrawContext.h"
#include "TexelFetch.h"
#include "engine/render/Texture.h"

namespace Engine {

namespace {

// 0..255 times 0..255, divided by 255 and rounded down as SDL's own blitters do.
inline uint32_t Mod(uint32_t c, uint32_t m) { return c * m / 255; }
// Every byte of a row of pixels scaled by its channel's factor (m4: one per
// byte of a pixel), rounded to nearest. Written as sixteen bytes at a time
// in 16-bit steps so that the compiler makes vector code of it: six times
// faster here than a pixel at a time.
void ScaleBytes(const uint8_t* __restrict in, uint8_t* __restrict out, int bytes, const uint16_t (&m4)[4]) {
    uint16_t m[16];
    for (int k = 0; k < 16; ++k) m[k] = m4[k & 3];
    const auto scale = [](uint16_t c, uint16_t f) {
        const auto x = static_cast<uint16_t>(c * f + 127);  // at most 255 * 255 + 127
        return static_cast<uint8_t>((x + (x >> 8) + 1) >> 8);
    };
    int i = 0;
    for (; i + 16 <= bytes; i += 16)
        for (int k = 0; k < 16; ++k) out[i + k] = scale(in[i + k], m[k]);
    for (; i < bytes; ++i) out[i] = scale(in[i], m4[i & 3]);
}

// Copies up to this size are asked into the cache whole before they are read.
constexpr size_t SMALL_COPY_BYTES = 64 * 1024;
// Rows at least this long have the next row's target asked into the cache ahead.
constexpr int LONG_ROW = 64;
// Turned pictures covering at least this many pixels (and half the target)
// are drawn by the row workers too, this many rows taken at a time.
constexpr int64_t SHARED_ROWS_PIXELS = 256 * 1024;
constexpr int SHARED_ROWS_BLOCK = 16;
// A texel (R,G,B,A bytes) with a tint applied, as a word in the renderer's order.
inline uint32_t Tinted(const uint8_t* p, SDL_Color c, bool argb) {
    const uint32_t r = Mod(p[0], c.r), g = Mod(p[1], c.g), b = Mod(p[2], c.b), a = Mod(p[3], c.a);
    return a << 24 | (argb ? (r << 16 | g << 8 | b) : (b << 16 | g << 8 | r));
}

// Past this many tinted copies of textures the least recently drawn goes.
constexpr size_t MAX_TINTED_TEXTURES = 8;

// The smallest whole number at or above f, kept within [lo, hi]; inline,
// where std::ceil and std::lround are calls into the C library for this target.
inline int CeilWithin(float f, int lo, int hi) {
    f = std::clamp(f, static_cast<float>(lo), static_cast<float>(hi));
    const int i = static_cast<int>(f);
    return i + (static_cast<float>(i) < f ? 1 : 0);
}
// Rounded half away from zero, as std::lround; x well within 32 bits.
inline int32_t RoundToInt(double x) {
    return x >= 0 ? static_cast<int32_t>(x + 0.5) : -static_cast<int32_t>(-x + 0.5);
}

}  // namespace

bool SdlDrawContext::DrawTurnedQuad(const Texture& texture, Material material, std::span<const TexturedVertex> v,
                                    std::span<const int> indices) {
    static constexpr int QUAD[6] = {0, 1, 2, 0, 2, 3};
    if (material != Material::Normal || v.size() != 4 || indices.size() != 6 ||
        !std::equal(indices.begin(), indices.end(), QUAD))
        return false;
    for (int i = 1; i < 4; ++i)
        if (!(v[i].color == v[0].color)) return false;
    // The texture's rectangle, upright: corners take its top-left, top-right,
    // bottom-right and bottom-left.
    constexpr float TEXEL_SLACK = 1e-6f;
    const auto near = [](float a, float b, float slack) { return std::fabs(a - b) <= slack; };
    const float u0 = v[0].uv.x, t0 = v[0].uv.y, u1 = v[2].uv.x, t1 = v[2].uv.y;
    if (!near(v[1].uv.x, u1, TEXEL_SLACK) || !near(v[1].uv.y, t0, TEXEL_SLACK) || !near(v[3].uv.x, u0, TEXEL_SLACK) ||
        !near(v[3].uv.y, t1, TEXEL_SLACK))
        return false;
    if (u0 < 0 || t0 < 0 || u1 > 1 || t1 > 1) return false;
    // A parallelogram: the far corner is where the two edges from the first lead.
    constexpr float PIXEL_SLACK = 1e-2f;
    {
        const Vec2 far = v[1].position + v[3].position - v[0].position;
        if (!near(far.x, v[2].position.x, PIXEL_SLACK) || !near(far.y, v[2].position.y, PIXEL_SLACK)) return false;
    }
    // Corners on whole pixels and texture corners on whole texels, cut as the
    // software renderer cuts the triangles it is given, so that both ways
    // land on the same pixels and texels.
    const auto whole = [](Vec2 p) { return Vec2{std::trunc(p.x), std::trunc(p.y)}; };
    const Vec2 origin = whole(v[0].position);
    const Vec2 across = whole(v[1].position) - origin, down = whole(v[3].position) - origin;
    const float det = across.x * down.y - across.y * down.x;
    if (!(std::fabs(det) >= 1.0f)) return false;  // thinner than a pixel: left to the general path

    float minX = origin.x, maxX = origin.x, minY = origin.y, maxY = origin.y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, v[i].position.x);
        maxX = std::max(maxX, v[i].position.x);
        minY = std::min(minY, v[i].position.y);
        maxY = std::max(maxY, v[i].position.y);
    }
    const SDL_Rect clip = ClipArea();
    const int left = std::max(clip.x, static_cast<int>(std::floor(std::max(minX, -1.0f))));
    const int top = std::max(clip.y, static_cast<int>(std::floor(std::max(minY, -1.0f))));
    const int right = std::min(clip.x + clip.w, static_cast<int>(std::ceil(std::min(maxX, static_cast<float>(_w) + 1))));
    const int bottom = std::min(clip.y + clip.h, static_cast<int>(std::ceil(std::min(maxY, static_cast<float>(_h) + 1))));
    if (right <= left || bottom <= top) return true;  // nothing of it is on the screen
    const SDL_Rect box{left, top, right - left, bottom - top};

    // Straight into the target when it can be written, else through the scratch image.
    const bool direct = TargetReady();
    if (!direct && !ScratchReady()) return false;

    // Where a pixel centre falls in the picture: s across, t down, both 0..1.
    const float sdx = down.y / det, sdy = -down.x / det, tdx = -across.y / det, tdy = across.x / det;
    int tw = texture.width(), th = texture.height();
    float uBase = std::trunc(u0 * static_cast<float>(tw)), vBase = std::trunc(t0 * static_cast<float>(th));
    float uScale = std::trunc(u1 * static_cast<float>(tw)) - uBase;
    float vScale = std::trunc(t1 * static_cast<float>(th)) - vBase;
    const SDL_Color c = {static_cast<Uint8>(std::clamp(v[0].color.r, 0.0f, 1.0f) * 255.0f + 0.5f),
                         static_cast<Uint8>(std::clamp(v[0].color.g, 0.0f, 1.0f) * 255.0f + 0.5f),
                         static_cast<Uint8>(std::clamp(v[0].color.b, 0.0f, 1.0f) * 255.0f + 0.5f),
                         static_cast<Uint8>(std::clamp(v[0].color.a, 0.0f, 1.0f) * 255.0f + 0.5f)};
    if (c.a == 0) return true;  // wholly see-through: nothing to draw
    // Untinted, the texture's own pixels are read and reordered; tinted, a
    // tinted copy in the renderer's order is kept.
    const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    const uint32_t* texels = nullptr;
    const PictureOutline* outline = nullptr;
    bool tintAtBlend = false;
    // Drawn smaller than its texels, it is read from a copy reduced to about
    // the drawn size: neighbouring texels for neighbouring pixels instead of
    // one texel in every few rows of a big picture, which costs a cache miss
    // each. The copy is untinted and the tint applied as it is blended: the
    // stage's three beams (one picture, three tints) then read one copy, the
    // second and third time from the cache, and a tint in motion keeps it.
    const float drawnW = std::hypot(across.x, across.y), drawnH = std::hypot(down.x, down.y);
    if (const ReducedPicture* reduced =
            ReducedFor(texture, SDL_Rect{static_cast<int>(uBase), static_cast<int>(vBase), static_cast<int>(uScale),
                                         static_cast<int>(vScale)},
                       std::min(uScale / drawnW, vScale / drawnH), SDL_Color{255, 255, 255, 255})) {
        if (reduced->outline.empty()) return true;  // wholly clear: nothing to draw
        tintAtBlend = !plain;
        texels = reduced->texels.data();
        // A small copy (a performer's part) is read once a frame, long since
        // gone from the nearer caches; asked for at once, its lines arrive
        // together rather than one wait per row.
        if (reduced->texels.size() * 4 <= SMALL_COPY_BYTES)
            for (size_t i = 0; i < reduced->texels.size(); i += 16) __builtin_prefetch(&reduced->texels[i]);
        outline = &reduced->outline;
        tw = reduced->w;
        th = reduced->h;
        uBase = vBase = 0;
        uScale = static_cast<float>(reduced->w);
        vScale = static_cast<float>(reduced->h);
    } else if (!plain) {
        // Null until the tint is drawn on two frames running: the copy is
        // the texture's whole size (a performer's atlas for a few parts), so
        // a first frame tints the texels it reads instead of making one.
        texels = TintedTexels(texture, c);
    }
    // Read only when no copy serves: a picture whose pixels were let go is not decoded for nothing.
    const uint8_t* rgba = texels ? nullptr : texture.pixels().data();
    const bool argb = _format == SDL_PIXELFORMAT_ARGB8888;
    // The texels a pixel may read: the texture's rectangle, whatever rounding does at its edges.
    const int uLo = static_cast<int>(uBase), uHi = std::max(uLo, std::min(tw, static_cast<int>(uBase + uScale)) - 1);
    const int vLo = static_cast<int>(vBase), vHi = std::max(vLo, std::min(th, static_cast<int>(vBase + vScale)) - 1);
    constexpr double ONE = 65536.0;  // texel positions step in 16.16 fixed point along a row
    const auto du = static_cast<int32_t>(std::lround(static_cast<double>(sdx) * uScale * ONE));
    const auto dv = static_cast<int32_t>(std::lround(static_cast<double>(tdx) * vScale * ONE));
    // Per row, multiplied rather than divided.
    const float sInverse = sdx != 0 ? 1 / sdx : 0, tInverse = tdx != 0 ? 1 / tdx : 0;
    PictureOutline::Crossing crossing;
    if (outline) crossing = outline->Cross(du / ONE, dv / ONE);
    // The tint, a factor per byte of a pixel in the renderer's order.
    const uint16_t factors[4] = {argb ? c.b : c.r, c.g, argb ? c.r : c.b, c.a};
    // A picture about the screen's size (a first frame's backgrounds, before
    // any copy of them is kept) shares its rows with the row workers; a
    // smaller one (a performer's part, a beam) costs less than the hand-off.
    const bool shared = static_cast<int64_t>(box.w) * box.h >= SHARED_ROWS_PIXELS &&
                        2 * static_cast<int64_t>(box.w) * box.h >= static_cast<int64_t>(_w) * _h &&
                        RowWorkers::helpers() > 0;
    const size_t rowBuffers = shared ? 1 + RowWorkers::helpers() : 1;
    if (direct || tintAtBlend) _row.resize(static_cast<size_t>(box.w) * rowBuffers);
    if (!direct) _turnedPixels.resize(static_cast<size_t>(box.w) * box.h);
    const auto drawRows = [&](int rowsFrom, int rowsTo, size_t worker) {
        // Each worker its own row on its way into the target.
        uint32_t* const row = direct || tintAtBlend ? _row.data() + worker * static_cast<size_t>(box.w) : nullptr;
        for (int y = rowsFrom; y < rowsTo; ++y) {
            uint32_t* const scratch = direct ? nullptr : &_turnedPixels[static_cast<size_t>(y) * box.w];
            // Where the row's texels go: straight into the scratch image when they need no tint.
            uint32_t* const out = direct || tintAtBlend ? row : scratch;
            const float py = static_cast<float>(box.y + y) + 0.5f - origin.y;
            const float px0 = static_cast<float>(box.x) + 0.5f - origin.x;
            const float s = px0 * sdx + py * sdy, t = px0 * tdx + py * tdy;
            // The pixels of this row whose centres are inside: where 0 <= s < 1 and 0 <= t < 1.
            float from = 0, to = static_cast<float>(box.w);
            const auto limit = [&](float start, float step, float inverse) {
                if (step == 0) {
                    if (start < 0 || start >= 1) to = -1;
                    return;
                }
                const float a = -start * inverse, b = (1 - start) * inverse;
                from = std::max(from, std::min(a, b));
                to = std::min(to, std::max(a, b));
            };
            limit(s, sdx, sInverse);
            limit(t, tdx, tInverse);
            int x0 = to > from ? CeilWithin(from, 0, box.w) : box.w;
            int x1 = to > from ? CeilWithin(to, x0, box.w) : box.w;
            int32_t u = 0, v = 0;
            if (x1 > x0) {
                // A pixel centre inside the picture: its texel position is well within 32 bits.
                u = RoundToInt((uBase + (s + sdx * static_cast<float>(x0)) * uScale) * ONE);
                v = RoundToInt((vBase + (t + tdx * static_cast<float>(x0)) * vScale) * ONE);
            }
            if (outline && x1 > x0) {
                // Only the part of the row that may meet a texel that shows: the
                // clear texels around the picture's shape are never read.
                const auto [first, last] = outline->Covered(crossing, u / ONE, v / ONE, x1 - x0);
                u += first * du;
                v += first * dv;
                x1 = x0 + last;
                x0 += first;
            }
            if (scratch) {
                std::fill(scratch, scratch + x0, 0u);
                std::fill(scratch + x1, scratch + box.w, 0u);
            }
            if (x1 == x0) continue;
            const auto texelAt = [&](int32_t fu, int32_t fv) {
                const int tx = std::clamp(fu >> 16, uLo, uHi), ty = std::clamp(fv >> 16, vLo, vHi);
                return static_cast<size_t>(ty) * tw + tx;
            };
            // Positions step evenly along the row, so when both ends read inside
            // the texture's rectangle every pixel between does, and needs no clamp.
            const int64_t uEnd = static_cast<int64_t>(u) + static_cast<int64_t>(du) * (x1 - x0 - 1);
            const int64_t vEnd = static_cast<int64_t>(v) + static_cast<int64_t>(dv) * (x1 - x0 - 1);
            const auto inside = [](int64_t a, int64_t b, int lo, int hi) {
                return std::min(a, b) >= static_cast<int64_t>(lo) << 16 && std::max(a, b) < static_cast<int64_t>(hi + 1) << 16;
            };
            const bool unclamped = inside(u, uEnd, uLo, uHi) && inside(v, vEnd, vLo, vHi);
            if (texels && unclamped) {
                TexelFetch::Row(texels, tw, u, v, du, dv, out + x0, x1 - x0);
            } else if (plain && !texels && unclamped) {
                // The texture's own pixels with no clamp (a first frame's
                // full-screen backgrounds, before any copy is kept).
                for (int x = x0; x < x1; ++x, u += du, v += dv) {
                    uint32_t p = 0;
                    std::memcpy(&p, rgba + (static_cast<size_t>(v >> 16) * static_cast<size_t>(tw) + static_cast<size_t>(u >> 16)) * 4, 4);
                    out[x] = p;
                }
                if (argb)
                    for (int x = x0; x < x1; ++x) out[x] = (out[x] & 0xff00ff00u) | (out[x] >> 16 & 0xffu) | (out[x] & 0xffu) << 16;
            } else if (texels) {
                for (int x = x0; x < x1; ++x, u += du, v += dv) out[x] = texels[texelAt(u, v)];
            } else if (plain) {
                for (int x = x0; x < x1; ++x, u += du, v += dv) {
                    // R,G,B,A bytes are 0xAABBGGRR read as one little-endian word.
                    uint32_t p = 0;
                    std::memcpy(&p, rgba + texelAt(u, v) * 4, 4);
                    out[x] = argb ? (p & 0xff00ff00u) | (p >> 16 & 0xffu) | (p & 0xffu) << 16 : p;
                }
            } else if (unclamped) {
                for (int x = x0; x < x1; ++x, u += du, v += dv)
                    out[x] = Tinted(rgba + (static_cast<size_t>(v >> 16) * static_cast<size_t>(tw) + static_cast<size_t>(u >> 16)) * 4,
                                    c, argb);
            } else {
                for (int x = x0; x < x1; ++x, u += du, v += dv) out[x] = Tinted(rgba + texelAt(u, v) * 4, c, argb);
            }
            if (direct && x1 - x0 >= LONG_ROW && y + 1 < box.h) {
                // The next row's target pixels, about where this row's are, asked
                // for while this one is mapped: the target has been written since
                // it was last in the nearer caches, and a long row (a beam's)
                // would otherwise wait for it at the start of each row.
                const uint32_t* next = TargetRow(box.y + y + 1, box.x + x0);
                for (int k = 0; k < x1 - x0; k += 16) __builtin_prefetch(next + k, 1);
            }
            if (direct && tintAtBlend) PixelBlend::OverTinted(out + x0, TargetRow(box.y + y, box.x + x0), x1 - x0, factors);
            else if (direct) PixelBlend::Over(out + x0, TargetRow(box.y + y, box.x + x0), x1 - x0);
            else if (tintAtBlend)
                ScaleBytes(reinterpret_cast<const uint8_t*>(out + x0), reinterpret_cast<uint8_t*>(scratch + x0), (x1 - x0) * 4, factors);
        }
    };
    if (shared) RowWorkers::Run(box.h, SHARED_ROWS_BLOCK, drawRows);
    else drawRows(0, box.h, 0);
    if (!direct) DrawScratch(box);
    return true;
}

bool SdlDrawContext::DrawTinted(const ScaledCopy& copy, const SDL_Rect& dst, SDL_Color c) {
    const SDL_Rect clip = ClipArea();
    SDL_Rect box{};
    if (!SDL_IntersectRect(&dst, &clip, &box)) return true;  // nothing of it is on the screen
    // The copy's bytes are in the renderer's order; each is scaled by its channel's tint.
    const bool argb = _format == SDL_PIXELFORMAT_ARGB8888;
    const uint16_t factors[4] = {argb ? c.b : c.r, c.g, argb ? c.r : c.b, c.a};
    if (!copy.spans.empty() && TargetReady()) {
        // Only the spans that are not clear are tinted and blended, straight into the target.
        const int x0 = box.x - dst.x, x1 = x0 + box.w;
        for (int y = 0; y < box.h; ++y) {
            const int row = box.y - dst.y + y;
            const uint32_t* in = &copy.rgba[static_cast<size_t>(row) * copy.w];
            uint32_t* out = TargetRow(box.y + y, dst.x);
            const auto& rs = copy.spans;
            for (uint32_t i = rs.first[static_cast<size_t>(row)]; i < rs.first[static_cast<size_t>(row) + 1]; ++i) {
                const int from = std::max(x0, rs.spans[i].x), to = std::min(x1, rs.spans[i].x + rs.spans[i].count);
                if (to <= from) continue;
                PixelBlend::OverTinted(in + from, out + from, to - from, factors);
            }
        }
        return true;
    }
    if (!ScratchReady()) return false;
    _turnedPixels.resize(static_cast<size_t>(box.w) * box.h);
    for (int y = 0; y < box.h; ++y) {
        const auto* in = reinterpret_cast<const uint8_t*>(
            &copy.rgba[static_cast<size_t>(box.y - dst.y + y) * copy.w + (box.x - dst.x)]);
        ScaleBytes(in, reinterpret_cast<uint8_t*>(&_turnedPixels[static_cast<size_t>(y) * box.w]), box.w * 4, factors);
    }
    DrawScratch(box);
    return true;
}

const uint32_t* SdlDrawContext::TintedTexels(const Texture& texture, SDL_Color c) {
    const auto same = [&](const TintedTexture& t) {
        return t.id == texture.id() && t.revision == texture.revision() && t.tint.r == c.r && t.tint.g == c.g &&
               t.tint.b == c.b && t.tint.a == c.a;
    };
    auto it = std::find_if(_tinted.begin(), _tinted.end(), same);
    if (it == _tinted.end()) {
        if (_tinted.size() < MAX_TINTED_TEXTURES) {
            it = _tinted.insert(_tinted.end(), TintedTexture{});
        } else {
            it = std::min_element(_tinted.begin(), _tinted.end(),
                                  [](const TintedTexture& a, const TintedTexture& b) { return a.lastFrame < b.lastFrame; });
        }
        it->id = texture.id();
        it->revision = texture.revision();
        it->tint = c;
        it->texels = {};
        it->lastFrame = _frame;
        return nullptr;
    }
    // Made on the second frame running that draws it (not the second draw
    // of one frame): most tinted pictures are drawn from a reduced copy by then.
    if (it->texels.empty() && it->lastFrame + 1 == _frame) {
        const std::vector<uint8_t>& rgba = texture.pixels();
        it->texels.resize(rgba.size() / 4);
        const bool argb = _format == SDL_PIXELFORMAT_ARGB8888;
        for (size_t i = 0; i < it->texels.size(); ++i) it->texels[i] = Tinted(&rgba[i * 4], c, argb);
    }
    it->lastFrame = _frame;
    return it->texels.empty() ? nullptr : it->texels.data();
}

const SdlDrawContext::ReducedPicture* SdlDrawContext::ReducedFor(const Texture& texture, const SDL_Rect& source,
                                                                  float minification, SDL_Color c) {
    // Reduced in steps of a quarter of a halving, the largest step at or
    // under the drawn size: a picture that turns (its drawn size a pixel
    // more or less each frame) keeps one copy.
    const int steps = std::isfinite(minification) && minification > 1
                          ? std::min(16, static_cast<int>(std::floor(4 * std::log2(minification))))
                          : 0;
    if (steps < 1 || source.w < 2 || source.h < 2) return nullptr;
    const float factor = std::exp2(-static_cast<float>(steps) / 4);
    const int w = std::max(1, static_cast<int>(static_cast<float>(source.w) * factor + 0.5f));
    const int h = std::max(1, static_cast<int>(static_cast<float>(source.h) * factor + 0.5f));
    const auto samePicture = [&](const ReducedPicture& r) {
        return r.id == texture.id() && r.revision == texture.revision() && r.source.x == source.x &&
               r.source.y == source.y && r.source.w == source.w && r.source.h == source.h && r.tint.r == c.r &&
               r.tint.g == c.g && r.tint.b == c.b && r.tint.a == c.a;
    };
    const auto same = [&](const ReducedPicture& r) { return r.w == w && r.h == h && samePicture(r); };
    auto it = std::find_if(_reduced.begin(), _reduced.end(), same);
    if ((it == _reduced.end() || it->texels.empty()) && steps > 1) {
        // A copy one step larger, made already, serves as well (a few more
        // texels read): a size swinging about a step's edge keeps one copy.
        const float larger = std::exp2(-static_cast<float>(steps - 1) / 4);
        const int lw = std::max(1, static_cast<int>(static_cast<float>(source.w) * larger + 0.5f));
        const int lh = std::max(1, static_cast<int>(static_cast<float>(source.h) * larger + 0.5f));
        const auto up = std::find_if(_reduced.begin(), _reduced.end(), [&](const ReducedPicture& r) {
            return r.w == lw && r.h == lh && !r.texels.empty() && samePicture(r);
        });
        if (up != _reduced.end()) {
            up->lastFrame = _frame;
            return &*up;
        }
    }
    if (it != _reduced.end()) {
        // Made on the second frame running that draws it alike, so a tint or
        // size in motion makes none.
        const bool steady = it->lastFrame + 1 >= _frame;
        it->lastFrame = _frame;
        if (it->texels.empty() && steady) MakeReduced(texture, *it);
        return it->texels.empty() ? nullptr : &*it;
    }
    if (_reduced.size() >= MAX_REDUCED_PICTURES) return nullptr;
    ReducedPicture& fresh = _reduced.emplace_back();
    fresh.id = texture.id();
    fresh.revision = texture.revision();
    fresh.source = source;
    fresh.w = w;
    fresh.h = h;
    fresh.tint = c;
    fresh.lastFrame = _frame;
    return nullptr;
}

void SdlDrawContext::MakeReduced(const Texture& texture, ReducedPicture& r) {
    const std::vector<uint8_t>& rgba = texture.pixels();
    if (rgba.size() < static_cast<size_t>(texture.width()) * texture.height() * 4) return;
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), texture.width(),
                                                           texture.height(), 32, texture.width() * 4,
                                                           SDL_PIXELFORMAT_ABGR8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, r.w, r.h, 32, SDL_PIXELFORMAT_ABGR8888);
    // The linear filter the kept stretched copies are made with.
    if (from && to && SDL_SoftStretchLinear(from, &r.source, to, nullptr) == 0) {
        r.texels.resize(static_cast<size_t>(r.w) * r.h);
        const bool argb = _format == SDL_PIXELFORMAT_ARGB8888;
        for (int y = 0; y < r.h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(to->pixels) + static_cast<size_t>(y) * to->pitch;
            for (int x = 0; x < r.w; ++x) {
                const uint8_t* p = row + static_cast<size_t>(x) * 4;
                const uint32_t cr = Mod(p[0], r.tint.r), cg = Mod(p[1], r.tint.g), cb = Mod(p[2], r.tint.b),
                               ca = Mod(p[3], r.tint.a);
                r.texels[static_cast<size_t>(y) * r.w + x] =
                    ca << 24 | (argb ? (cr << 16 | cg << 8 | cb) : (cb << 16 | cg << 8 | cr));
            }
        }
        r.outline.Build(r.texels.data(), r.w, r.h, r.w);
    }
    if (from) SDL_FreeSurface(from);
    if (to) SDL_FreeSurface(to);
}

bool SdlDrawContext::ScratchReady() {
    if (_turned && _turnedW == _w && _turnedH == _h) return true;
    if (_turned) SDL_DestroyTexture(_turned);
    _turned = SDL_CreateTexture(_renderer, _format, SDL_TEXTUREACCESS_STREAMING, _w, _h);
    if (!_turned) return false;
    _turnedW = _w;
    _turnedH = _h;
    SDL_SetTextureBlendMode(_turned, SDL_BLENDMODE_BLEND);
    return true;
}

bool SdlDrawContext::TargetReady() {
    // Not while a layer is composed into a picture of its own.
    if (!_targetUsable || SDL_GetRenderTarget(_renderer)) return false;
    // What SDL has queued (the frame's clear too) is drawn first, so that the order of drawing holds.
    FlushClear();
    SDL_RenderFlush(_renderer);
    return true;
}

uint32_t* SdlDrawContext::TargetRow(int y, int x) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(_target->pixels) + static_cast<size_t>(y) * _target->pitch) + x;
}

bool SdlDrawContext::DrawCopyOnTarget(ScaledCopy& copy, const SDL_Rect& dst) {
    if (copy.spans.empty()) return false;
    const SDL_Rect clip = ClipArea();
    SDL_Rect box{};
    if (!SDL_IntersectRect(&dst, &clip, &box)) return true;  // nothing of it is on the screen
    if (!TargetReady()) return false;
    // A streaming texture of the software renderer hands out its own pixels.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(copy.texture, nullptr, &pixels, &pitch) != 0) return false;
    const int x0 = box.x - dst.x, x1 = x0 + box.w;
    for (int y = 0; y < box.h; ++y) {
        const int row = box.y - dst.y + y;
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + static_cast<size_t>(row) * pitch);
        PixelBlend::OverSpans(copy.spans, row, src, TargetRow(box.y + y, box.x), x0, x1);
    }
    SDL_UnlockTexture(copy.texture);
    return true;
}

void SdlDrawContext::DrawScratch(const SDL_Rect& box) {
    if (SDL_UpdateTexture(_turned, &box, _turnedPixels.data(), box.w * 4) != 0) return;
    SDL_RenderCopy(_renderer, _turned, &box, &box);
}

}  // namespace Engine
