#include "SdlDrawContext.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"

namespace Engine {

namespace {

Uint8 Channel(float v) { return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); }

SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

uint64_t Key(ObjectId id) { return (static_cast<uint64_t>(id.slot) << 32) | id.generation; }

std::atomic<bool> copiesEnabled{true};

// Past this many pixels of scaled copies (a few screens' worth) the least
// recently drawn go, and a rectangle that still does not fit is stretched as
// it is drawn.
constexpr size_t MIN_SCALED_PIXELS_CAP = 8u << 20;
// A copy not drawn for this many frames is dropped (a closed screen's, an old size's).
constexpr uint64_t SCALED_IDLE_FRAMES = 120;
// A rectangle whose size moves (a part that dances, a speaker that pulses)
// gets a copy only once it has held a size this many frames running (a
// second at 60 frames a second); until then it is mapped from a reduced
// copy, which serves a range of sizes, so that a dance makes no copies
// however its frames fall.
constexpr uint64_t SETTLE_FRAMES = 60;
// The buffers that only making copies needs stay while copies are being made
// and go once none was made for this many frames.
constexpr uint64_t SCRATCH_IDLE_FRAMES = 8;
// Room for the kept copies of a busy screen, reserved once.
constexpr size_t SCALED_ENTRIES_RESERVED = 256;

bool PixelsOpaque(const uint8_t* rgba, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (rgba[i * 4 + 3] != 255) return false;
    return true;
}

// Intersects the polygon with one side of the area: `inside(v)` the signed
// distance into it, every corner's position, texture coordinate and colour
// interpolated where an edge crosses.
template <class Distance>
void ClipSide(const std::vector<SDL_Vertex>& in, std::vector<SDL_Vertex>& out, Distance distance) {
    out.clear();
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const SDL_Vertex& a = in[i];
        const SDL_Vertex& b = in[(i + 1) % n];
        const float da = distance(a), db = distance(b);
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            const float t = da / (da - db);
            auto mix = [t](float x, float y) { return x + (y - x) * t; };
            auto mixc = [t](Uint8 x, Uint8 y) {
                return static_cast<Uint8>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
            };
            out.push_back({{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)},
                           {mixc(a.color.r, b.color.r), mixc(a.color.g, b.color.g), mixc(a.color.b, b.color.b),
                            mixc(a.color.a, b.color.a)},
                           {mix(a.tex_coord.x, b.tex_coord.x), mix(a.tex_coord.y, b.tex_coord.y)}});
        }
    }
}

// Appends to `out`, three corners per triangle, the part of the triangle a,b,c
// inside the area.
void ClipTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_FRect& area,
                  std::vector<SDL_Vertex>& ping, std::vector<SDL_Vertex>& pong, std::vector<SDL_Vertex>& out) {
    ping.assign({a, b, c});
    const float right = area.x + area.w, bottom = area.y + area.h;
    ClipSide(ping, pong, [&](const SDL_Vertex& v) { return v.position.x - area.x; });
    ClipSide(pong, ping, [&](const SDL_Vertex& v) { return right - v.position.x; });
    ClipSide(ping, pong, [&](const SDL_Vertex& v) { return v.position.y - area.y; });
    ClipSide(pong, ping, [&](const SDL_Vertex& v) { return bottom - v.position.y; });
    // Cut corners keep to the triangle's own texture range (rounding must not
    // reach past it), and slivers thinner than a pixel's area are left out:
    // the rasteriser divides by a triangle's area and reads texels far away
    // for a sliver.
    const float uMin = std::min({a.tex_coord.x, b.tex_coord.x, c.tex_coord.x});
    const float uMax = std::max({a.tex_coord.x, b.tex_coord.x, c.tex_coord.x});
    const float vMin = std::min({a.tex_coord.y, b.tex_coord.y, c.tex_coord.y});
    const float vMax = std::max({a.tex_coord.y, b.tex_coord.y, c.tex_coord.y});
    for (SDL_Vertex& v : ping) {
        v.tex_coord.x = std::clamp(v.tex_coord.x, uMin, uMax);
        v.tex_coord.y = std::clamp(v.tex_coord.y, vMin, vMax);
    }
    for (size_t i = 1; i + 1 < ping.size(); ++i) {
        const SDL_FPoint p = ping[0].position, q = ping[i].position, r = ping[i + 1].position;
        const float twiceArea = (q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y);
        if (std::fabs(twiceArea) < 2.0f) continue;
        out.push_back(ping[0]);
        out.push_back(ping[i]);
        out.push_back(ping[i + 1]);
    }
}

void Destroy(SDL_Texture*& t) {
    if (t) SDL_DestroyTexture(t);
    t = nullptr;
}

void ToGrey(const std::vector<uint8_t>& pixels, std::vector<uint8_t>& out) {
    out.resize(pixels.size());
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        // Rec. 601 luma in integers, so that every renderer gets the same grey.
        const auto l = static_cast<uint8_t>((77u * pixels[i] + 150u * pixels[i + 1] + 29u * pixels[i + 2] + 128u) >> 8);
        out[i] = out[i + 1] = out[i + 2] = l;
        out[i + 3] = pixels[i + 3];
    }
}

bool Finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

constexpr int QUAD_INDICES[6] = {0, 1, 2, 0, 2, 3};

// Whether the indices take the vertices four at a time as quads, in order.
bool IsQuadList(size_t vertexCount, std::span<const int> indices) {
    if (vertexCount % 4 != 0 || indices.size() != vertexCount / 4 * 6) return false;
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] != static_cast<int>(i / 6 * 4) + QUAD_INDICES[i % 6]) return false;
    return true;
}

}  // namespace

SdlDrawContext::~SdlDrawContext() { Release(); }

void SdlDrawContext::Release() {
    for (auto& [key, u] : _textures) {
        Destroy(u.normal);
        Destroy(u.grey);
    }
    _textures.clear();
    Destroy(_turned);
    _tinted.clear();
    _reduced.clear();
    for (LayerPicture& l : _layers) Destroy(l.texture);
    _layers.clear();
    _recording = false;
    _layerDepth = 0;
    for (ScaledCopy& c : _scaled) Destroy(c.texture);
    _scaled.clear();
    _scaledPixels = 0;
    for (auto& [key, t] : _text) Destroy(t.texture);
    _text.clear();
    _textPixels = 0;
    _clips.clear();
    _renderer = nullptr;
}

void SdlDrawContext::Begin(SDL_Renderer* renderer, int width, int height, SDL_Surface* target) {
    if (renderer != _renderer) {
        Release();
        _format = SDL_PIXELFORMAT_ABGR8888;
        _software = false;
        SDL_RendererInfo info{};
        if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
            _software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
            // The renderer lists its own format first; ours is one of the
            // two 32-bit orders it can always take.
            if (info.num_texture_formats > 0 && (info.texture_formats[0] == SDL_PIXELFORMAT_ARGB8888 ||
                                                 info.texture_formats[0] == SDL_PIXELFORMAT_ABGR8888))
                _format = info.texture_formats[0];
        }
    }
    _renderer = renderer;
    _w = width;
    _h = height;
    ++_frame;
    _target = target;
    _targetUsable = false;
    if (target && _software && target->w == width && target->h == height && !SDL_MUSTLOCK(target) &&
        target->format->BytesPerPixel == 4 && target->pitch % 4 == 0) {
        // Our pixels are the renderer's texture format; a target without
        // alpha (a window's image) takes the same words, its top byte unused.
        const Uint32 f = target->format->format;
        const bool same = f == _format || (_format == SDL_PIXELFORMAT_ARGB8888 && f == SDL_PIXELFORMAT_RGB888) ||
                          (_format == SDL_PIXELFORMAT_ABGR8888 && f == SDL_PIXELFORMAT_BGR888);
        SDL_Rect viewport{};
        float sx = 1, sy = 1;
        SDL_RenderGetViewport(renderer, &viewport);
        SDL_RenderGetScale(renderer, &sx, &sy);
        _targetUsable = same && viewport.x == 0 && viewport.y == 0 && viewport.w == width && viewport.h == height &&
                        sx == 1 && sy == 1;
    }
    _clips.clear();
    // A layer left open by a frame that failed half way is not carried over.
    _recording = false;
    _layerDepth = 0;
    SDL_RenderSetClipRect(_renderer, nullptr);
    // Asked to let go early: what the first frame after the request did not
    // draw goes now.
    _idleLimit = SCALED_IDLE_FRAMES;
    if (_letGoAfter != 0 && _frame > _letGoAfter) {
        _idleLimit = 1;
        _letGoAfter = 0;
    }
    if (TakeLetGoRequest()) _letGoAfter = _frame;
    Texture::CountFrame();
    for (auto it = _textures.begin(); it != _textures.end();) {
        Object* object = Object::Find(it->second.id);
        // Pictures of a screen not shown (the other mode's backgrounds) go as
        // the stretched copies do; drawn again, they are uploaded again.
        if (object && it->second.lastUsed + _idleLimit >= _frame) {
            if (it->second.releasePixelsAt != 0 && _frame >= it->second.releasePixelsAt) {
                it->second.releasePixelsAt = 0;
                if (auto* texture = dynamic_cast<Texture*>(object)) texture->ReleasePixelsUnlessKept();
            }
            ++it;
            continue;
        }
        if (auto* texture = dynamic_cast<Texture*>(object)) texture->ReleasePixelsUnlessKept();
        Destroy(it->second.normal);
        Destroy(it->second.grey);
        it = _textures.erase(it);
    }
    // Buffers that only making a copy needs (a format conversion, a stretch,
    // a composition read back) can be screen-sized or larger; steady frames
    // make no copies, so they go a few frames after the last one was made
    // instead of staying for good (or being made again frame after frame).
    if (_scratchUsedAt + SCRATCH_IDLE_FRAMES < _frame) {
        for (std::vector<uint8_t>* made : {&_rgba, &_converted, &_scaledTemp})
            if (made->capacity() != 0) std::vector<uint8_t>().swap(*made);
        if (_layerPixels.capacity() != 0) std::vector<uint32_t>().swap(_layerPixels);
    }
    if (_scaled.capacity() < SCALED_ENTRIES_RESERVED) _scaled.reserve(SCALED_ENTRIES_RESERVED);
    if (_reduced.capacity() < MAX_REDUCED_PICTURES) _reduced.reserve(MAX_REDUCED_PICTURES);
    TrimScaled();
    TrimLayers();
    std::erase_if(_tinted, [&](const TintedTexture& t) { return t.lastFrame + _idleLimit < _frame; });
    std::erase_if(_reduced, [&](const ReducedPicture& r) { return r.lastFrame + _idleLimit < _frame; });
}

void SdlDrawContext::DeferClear(SDL_Color color) {
    _clearPending = true;
    _clearColor = color;
}

void SdlDrawContext::FlushClear() {
    if (!_clearPending || !_renderer) return;
    _clearPending = false;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(_renderer, &r, &g, &b, &a);
    SDL_SetRenderDrawColor(_renderer, _clearColor.r, _clearColor.g, _clearColor.b, 255);
    SDL_RenderClear(_renderer);  // the whole target, whatever the clip
    SDL_SetRenderDrawColor(_renderer, r, g, b, a);
}

size_t SdlDrawContext::scaledCopyCount() const {
    return static_cast<size_t>(std::count_if(_scaled.begin(), _scaled.end(), [](const ScaledCopy& c) { return c.texture; }));
}

void SdlDrawContext::SetCopiesEnabled(bool on) { copiesEnabled = on; }

SDL_Texture* SdlDrawContext::Upload(int w, int h, const uint8_t* rgba, bool streaming) {
    const uint8_t* pixels = rgba;
    if (_format != SDL_PIXELFORMAT_ABGR8888) {
        _scratchUsedAt = _frame;
        _converted.resize(static_cast<size_t>(w) * h * 4);
        // ABGR8888 is R,G,B,A in memory on little-endian machines, the order our pixels use.
        if (SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ABGR8888, rgba, w * 4, _format, _converted.data(), w * 4) != 0)
            return nullptr;
        pixels = _converted.data();
    }
    SDL_Texture* t =
        SDL_CreateTexture(_renderer, _format, streaming ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    if (SDL_UpdateTexture(t, nullptr, pixels, w * 4) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

const std::vector<uint8_t>& SdlDrawContext::Shaded(const Texture& texture, Material material) {
    if (material != Material::Greyscale) return texture.pixels();
    _scratchUsedAt = _frame;
    ToGrey(texture.pixels(), _rgba);
    return _rgba;
}

void SdlDrawContext::TrimScaled() {
    for (auto it = _scaled.begin(); it != _scaled.end();) {
        // A size not drawn on the last frame has broken its run: nothing is
        // kept for it until it is drawn again, so the entries of a size in
        // motion do not pile up.
        const uint64_t idle = it->texture ? _idleLimit : 1;
        if (it->lastFrame + idle >= _frame && Object::Find(it->id)) {
            ++it;
            continue;
        }
        _scaledPixels -= static_cast<size_t>(it->w) * it->h * (it->texture ? 1 : 0);
        Destroy(it->texture);
        it = _scaled.erase(it);
    }
}

SDL_Texture* SdlDrawContext::TextureFor(const Texture& texture, Material material) {
    Uploaded& u = _textures[Key(texture.id())];
    if (u.id != texture.id() || u.revision != texture.revision()) {
        Destroy(u.normal);
        Destroy(u.grey);
        u.id = texture.id();
        u.revision = texture.revision();
        u.failed = false;
    }
    u.lastUsed = _frame;
    if (u.failed) return nullptr;
    SDL_Texture*& slot = material == Material::Greyscale ? u.grey : u.normal;
    if (slot) return slot;
    const int w = texture.width(), h = texture.height();
    slot = Upload(w, h, Shaded(texture, material).data());
    // The renderer's copy is the one drawn from; a file picture decodes again if asked.
    u.releasePixelsAt = _frame + 4;
    if (!slot) {
        u.failed = true;
        Log::Error("texture '" + texture.name() + "' (" + std::to_string(w) + "x" + std::to_string(h) +
                   ") cannot be uploaded: " + SDL_GetError());
    }
    return slot;
}

void SdlDrawContext::FillQuad(const Vec2 (&corners)[4], Color color) {
    if (_recording) {
        const TexturedVertex v[4] = {{corners[0], {0, 0}, color}, {corners[1], {0, 0}, color},
                                     {corners[2], {0, 0}, color}, {corners[3], {0, 0}, color}};
        static const int quad[6] = {0, 1, 2, 0, 2, 3};
        DrawGeometry(nullptr, v, quad, Material::Normal);
        return;
    }
    FlushClear();
    SDL_Color c = ToSdl(color);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        if (!Finite(corners[i])) return;
        v[i] = {{corners[i].x, corners[i].y}, c, {0, 0}};
    }
    if (FillCoversClip(corners, c)) return;
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(_renderer, nullptr, v, 4, indices, 6);
}

// A rectangle of one colour over every pixel that can be drawn (a screen
// dimmed behind a panel) is blended straight into the target. SDL would
// rasterise it into a temporary image of its whole bounds, then blend that
// with its fill blend: the colour premultiplied, each product divided by 255
// rounded as below. The same arithmetic here gives the same bytes.
bool SdlDrawContext::FillCoversClip(const Vec2 (&q)[4], SDL_Color c) {
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (!copiesEnabled || !_targetUsable || SDL_GetRenderDrawBlendMode(_renderer, &mode) != 0 ||
        mode != SDL_BLENDMODE_BLEND)
        return false;
    const bool upright = (q[0].y == q[1].y && q[2].y == q[3].y && q[0].x == q[3].x && q[1].x == q[2].x) ||
                         (q[0].x == q[1].x && q[2].x == q[3].x && q[0].y == q[3].y && q[1].y == q[2].y);
    if (!upright) return false;
    const SDL_Rect area = ClipArea();
    if (area.w <= 0 || area.h <= 0) return true;  // nothing of it can show
    const float left = std::min({q[0].x, q[1].x, q[2].x}), right = std::max({q[0].x, q[1].x, q[2].x});
    const float top = std::min({q[0].y, q[1].y, q[2].y}), bottom = std::max({q[0].y, q[1].y, q[2].y});
    // A whole pixel past every edge, so that no edge rule decides a pixel.
    if (left > static_cast<float>(area.x) - 1 || top > static_cast<float>(area.y) - 1 ||
        right < static_cast<float>(area.x + area.w) + 1 || bottom < static_cast<float>(area.y + area.h) + 1)
        return false;
    if (!TargetReady()) return false;
    const auto mul = [](uint32_t x, uint32_t y) {
        const uint32_t p = x * y;
        return (p + 1 + (p >> 8)) >> 8;
    };
    const bool argb = _format == SDL_PIXELFORMAT_ARGB8888;
    const uint32_t a = c.a, keep = 255 - a;
    // Bytes in memory order: B,G,R,A for ARGB8888 words, R,G,B,A for ABGR8888.
    const uint32_t s0 = mul(argb ? c.b : c.r, a), s1 = mul(c.g, a), s2 = mul(argb ? c.r : c.b, a);
    for (int y = 0; y < area.h; ++y) {
        uint32_t* row = TargetRow(area.y + y, area.x);
        for (int x = 0; x < area.w; ++x) {
            const uint32_t d = row[x];
            row[x] = (mul(d >> 24, keep) + a) << 24 | (mul(d >> 16 & 0xffu, keep) + s2) << 16 |
                     (mul(d >> 8 & 0xffu, keep) + s1) << 8 | (mul(d & 0xffu, keep) + s0);
        }
    }
    return true;
}

void SdlDrawContext::DrawGeometry(const Texture* texture, std::span<const TexturedVertex> vertices,
                                  std::span<const int> indices, Material material) {
    if (vertices.empty() || vertices.size() > static_cast<size_t>(INT32_MAX)) return;
    if (_recording) {
        RecordedDraw& d = _recorded.emplace_back();
        d.texture = texture;
        d.material = material;
        d.firstVertex = _recordedVertices.size();
        d.vertexCount = vertices.size();
        d.firstIndex = _recordedIndices.size();
        d.indexCount = indices.size();
        _recordedVertices.insert(_recordedVertices.end(), vertices.begin(), vertices.end());
        _recordedIndices.insert(_recordedIndices.end(), indices.begin(), indices.end());
        return;
    }
    FlushClear();
    const int count = static_cast<int>(vertices.size());
    for (int i : indices)
        if (i < 0 || i >= count) return;
    const size_t drawn = indices.empty() ? vertices.size() - vertices.size() % 3 : indices.size() - indices.size() % 3;
    if (drawn == 0) return;
    // A list of quads (a skeleton's parts) goes quad by quad, in order, so
    // that each can take the quick ways a single quad has.
    if (texture && _software && copiesEnabled && vertices.size() > 4 && IsQuadList(vertices.size(), indices)) {
        for (size_t q = 0; q < vertices.size() / 4; ++q) DrawGeometry(texture, vertices.subspan(q * 4, 4), QUAD_INDICES, material);
        return;
    }
    _vertices.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const TexturedVertex& v = vertices[i];
        if (!Finite(v.position) || !Finite(v.uv)) return;
        _vertices[i] = {{v.position.x, v.position.y}, ToSdl(v.color), {v.uv.x, v.uv.y}};
    }
    if (texture && _software && copiesEnabled && DrawAsCopy(*texture, material, vertices, indices)) return;
    if (texture && _software && copiesEnabled && DrawTurnedQuad(*texture, material, vertices, indices)) {
        // Drawn from its decoded pixels: they go once it has not been drawn
        // for a while, as an upload would.
        Uploaded& u = _textures[Key(texture->id())];
        if (u.id != texture->id()) {
            Destroy(u.normal);
            Destroy(u.grey);
            u = Uploaded{};
            u.id = texture->id();
            u.revision = texture->revision();
        }
        u.lastUsed = _frame;
        return;
    }
    // Asked for only when drawn from: a picture always drawn from its kept
    // stretched copy lets its full-size upload go idle and be dropped.
    SDL_Texture* t = nullptr;
    if (texture) {
        t = TextureFor(*texture, material);
        if (!t) return;
    }
    if (t) {
        // Textured triangles reaching far outside the screen (more than a
        // screen's width or height past an edge) are cut to it first: SDL's
        // software rasteriser reads outside the texture for corners that far
        // off. Nearer ones go as they are, so rectangles stay rectangles.
        const SDL_FRect area = DrawArea();
        const bool inside = std::all_of(_vertices.begin(), _vertices.end(), [&](const SDL_Vertex& v) {
            return v.position.x >= area.x - area.w && v.position.y >= area.y - area.h &&
                   v.position.x <= area.x + 2 * area.w && v.position.y <= area.y + 2 * area.h;
        });
        if (!inside) {
            _clipped.clear();
            for (size_t i = 0; i + 2 < drawn; i += 3) {
                const auto at = [&](size_t k) -> const SDL_Vertex& {
                    return _vertices[indices.empty() ? k : static_cast<size_t>(indices[k])];
                };
                ClipTriangle(at(i), at(i + 1), at(i + 2), area, _ping, _pong, _clipped);
            }
            if (!_clipped.empty())
                SDL_RenderGeometry(_renderer, t, _clipped.data(), static_cast<int>(_clipped.size()), nullptr, 0);
            return;
        }
    }
    // Without indices SDL takes the vertices three at a time and wants whole triangles.
    if (indices.empty()) SDL_RenderGeometry(_renderer, t, _vertices.data(), static_cast<int>(drawn), nullptr, 0);
    else SDL_RenderGeometry(_renderer, t, _vertices.data(), count, indices.data(), static_cast<int>(drawn));
}

SDL_FRect SdlDrawContext::DrawArea() const { return {0, 0, static_cast<float>(_w), static_cast<float>(_h)}; }

// A quad that is an upright rectangle of one colour, showing an upright
// rectangle of its texture, is drawn as a copy: at its own size straight from
// the texture, stretched from a copy kept at the size it is drawn.
bool SdlDrawContext::DrawAsCopy(const Texture& texture, Material material, std::span<const TexturedVertex> v,
                                std::span<const int> indices) {
    static constexpr int QUAD[6] = {0, 1, 2, 0, 2, 3};
    if (v.size() != 4 || indices.size() != 6 || !std::equal(indices.begin(), indices.end(), QUAD)) return false;
    for (int i = 1; i < 4; ++i)
        if (!(v[i].color == v[0].color)) return false;
    // Upright within rounding: placing through transforms leaves corners a
    // hair apart, far less than a pixel or a texel.
    constexpr float PIXEL_SLACK = 1e-3f, TEXEL_SLACK = 1e-6f;
    const auto near = [](float a, float b, float slack) { return std::fabs(a - b) <= slack; };
    const float x0 = v[0].position.x, y0 = v[0].position.y, x1 = v[2].position.x, y1 = v[2].position.y;
    if (!near(v[1].position.x, x1, PIXEL_SLACK) || !near(v[1].position.y, y0, PIXEL_SLACK) ||
        !near(v[3].position.x, x0, PIXEL_SLACK) || !near(v[3].position.y, y1, PIXEL_SLACK))
        return false;
    if (!(x1 > x0) || !(y1 > y0)) return false;
    // Copies are for what is about the screen's size and on it; the rest is cut as triangles.
    const float fw = static_cast<float>(_w), fh = static_cast<float>(_h);
    if (x0 < -fw || y0 < -fh || x1 > 2 * fw || y1 > 2 * fh) return false;
    const float u0 = v[0].uv.x, t0 = v[0].uv.y, u1 = v[2].uv.x, t1 = v[2].uv.y;
    if (!near(v[1].uv.x, u1, TEXEL_SLACK) || !near(v[1].uv.y, t0, TEXEL_SLACK) || !near(v[3].uv.x, u0, TEXEL_SLACK) ||
        !near(v[3].uv.y, t1, TEXEL_SLACK))
        return false;
    if (!(u1 > u0) || !(t1 > t0)) return false;
    const int tw = texture.width(), th = texture.height();
    // Whole texels and whole pixels cut as the software renderer cuts a
    // rectangle it is given as triangles, so both ways land on the same pixels.
    const SDL_Rect source{static_cast<int>(u0 * static_cast<float>(tw)), static_cast<int>(t0 * static_cast<float>(th)),
                          static_cast<int>((u1 - u0) * static_cast<float>(tw)),
                          static_cast<int>((t1 - t0) * static_cast<float>(th))};
    if (source.x < 0 || source.y < 0 || source.w <= 0 || source.h <= 0 || source.x + source.w > tw ||
        source.y + source.h > th)
        return false;
    const SDL_Rect dst{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    if (dst.w <= 0 || dst.h <= 0) return false;

    SDL_Texture* from = nullptr;
    bool opaque = false;
    SDL_Rect from_rect = source;
    ScaledCopy* kept = nullptr;
    // At its own size it is copied from the texture, unless our own blend
    // draws into the target: a kept copy then tells its clear and opaque spans.
    if (source.w == dst.w && source.h == dst.h && !_targetUsable) {
        from = TextureFor(texture, material);
    } else if (ScaledCopy* copy = ScaledFor(texture, material, source, dst.w, dst.h, !(v[0].color == Color::White()))) {
        from = copy->texture;
        kept = copy;
        opaque = copy->opaque;
        from_rect = {0, 0, dst.w, dst.h};
        const SDL_Color c = ToSdl(v[0].color);
        // A tinted copy: SDL's blend with colour and alpha applied per pixel
        // is its slowest; the tint is applied here and the result blended plainly.
        if (!copy->rgba.empty() && (c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255) &&
            DrawTinted(*copy, dst, c))
            return true;
    }
    if (!from) return false;
    // An untinted kept copy: its clear spans skipped, its opaque ones copied.
    if (kept && v[0].color == Color::White() && DrawCopyOnTarget(*kept, dst)) return true;
    const SDL_Color c = ToSdl(v[0].color);
    SDL_SetTextureColorMod(from, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(from, c.a);
    // An opaque picture at full strength replaces what is under it: a plain copy, no blending.
    SDL_SetTextureBlendMode(from, opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(_renderer, from, &from_rect, &dst);
    SDL_SetTextureColorMod(from, 255, 255, 255);
    SDL_SetTextureAlphaMod(from, 255);
    SDL_SetTextureBlendMode(from, SDL_BLENDMODE_BLEND);
    return true;
}

SdlDrawContext::ScaledCopy* SdlDrawContext::ScaledFor(const Texture& texture, Material material, const SDL_Rect& source,
                                                      int w, int h, bool keepPixels) {
    const auto samePart = [&](const ScaledCopy& c) {
        return c.id == texture.id() && c.material == material && c.source.x == source.x && c.source.y == source.y &&
               c.source.w == source.w && c.source.h == source.h;
    };
    for (ScaledCopy& c : _scaled) {
        if (c.w != w || c.h != h || !samePart(c)) continue;
        if (c.revision != texture.revision()) {
            if (c.texture) _scaledPixels -= static_cast<size_t>(c.w) * c.h;
            Destroy(c.texture);
            c.rgba = {};
            c.revision = texture.revision();
        }
        if (c.texture) {
            c.lastFrame = _frame;
            return &c;
        }
        if (c.lastFrame == _frame) return nullptr;
        // Made once drawn alike on enough frames running, so that a size in
        // motion (a tween, a drag, a dance) makes no copies.
        if (c.lastFrame + 1 != _frame) c.runStart = _frame;
        c.lastFrame = _frame;
        return _frame - c.runStart + 1 >= c.hold && MakeScaled(texture, c, keepPixels) ? &c : nullptr;
    }
    // A new size of a rectangle drawn at another size on the last frame, and
    // not yet on this one: it is moving.
    const bool moving = std::any_of(_scaled.begin(), _scaled.end(), [&](const ScaledCopy& c) {
        return c.lastFrame + 1 == _frame && samePart(c);
    });
    ScaledCopy& fresh = _scaled.emplace_back();
    fresh.id = texture.id();
    fresh.revision = texture.revision();
    fresh.material = material;
    fresh.source = source;
    fresh.w = w;
    fresh.h = h;
    fresh.lastFrame = _frame;
    fresh.runStart = _frame;
    fresh.hold = moving ? SETTLE_FRAMES : 2;
    return nullptr;
}

bool SdlDrawContext::MakeScaled(const Texture& texture, ScaledCopy& copy, bool keepPixels) {
    const size_t pixels = static_cast<size_t>(copy.w) * copy.h;
    const size_t cap = std::max(MIN_SCALED_PIXELS_CAP, static_cast<size_t>(_w) * _h * 4);
    while (_scaledPixels + pixels > cap) {
        ScaledCopy* oldest = nullptr;
        for (ScaledCopy& c : _scaled)
            if (c.texture && c.lastFrame < _frame && (!oldest || c.lastFrame < oldest->lastFrame)) oldest = &c;
        if (!oldest) return false;
        _scaledPixels -= static_cast<size_t>(oldest->w) * oldest->h;
        Destroy(oldest->texture);
        oldest->rgba = {};
    }
    const std::vector<uint8_t>& rgba = Shaded(texture, copy.material);
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), texture.width(),
                                                           texture.height(), 32, texture.width() * 4,
                                                           SDL_PIXELFORMAT_ABGR8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, copy.w, copy.h, 32, SDL_PIXELFORMAT_ABGR8888);
    // The same linear filter the renderer stretches with, so the copy looks as the stretch did.
    const bool ok = from && to && SDL_SoftStretchLinear(from, &copy.source, to, nullptr) == 0;
    if (ok) {
        _scratchUsedAt = _frame;
        _scaledTemp.resize(pixels * 4);
        for (int y = 0; y < copy.h; ++y)
            std::memcpy(&_scaledTemp[static_cast<size_t>(y) * copy.w * 4],
                        static_cast<const uint8_t*>(to->pixels) + static_cast<size_t>(y) * to->pitch,
                        static_cast<size_t>(copy.w) * 4);
        copy.opaque = PixelsOpaque(_scaledTemp.data(), pixels);
        // On the software renderer a streaming copy's pixels can be read
        // back in place, so it can be blended straight into the target.
        copy.texture = Upload(copy.w, copy.h, _scaledTemp.data(), _software);
        // The alpha byte is the word's top byte in either order.
        copy.spans = {};
        if (_software && copy.texture)
            copy.spans.Build(reinterpret_cast<const uint32_t*>(_scaledTemp.data()), copy.w, copy.h, copy.w);
        // Kept in the renderer's byte order, as uploaded.
        if (keepPixels) {
            const std::vector<uint8_t>& kept = _format == SDL_PIXELFORMAT_ABGR8888 ? _scaledTemp : _converted;
            copy.rgba.resize(pixels);
            std::memcpy(copy.rgba.data(), kept.data(), pixels * 4);
        } else {
            copy.rgba.clear();
        }
    }
    if (from) SDL_FreeSurface(from);
    if (to) SDL_FreeSurface(to);
    if (auto it = _textures.find(Key(texture.id())); it != _textures.end() && it->second.id == texture.id())
        it->second.releasePixelsAt = _frame + 4;
    if (!copy.texture) return false;
    _scaledPixels += pixels;
    return true;
}

void SdlDrawContext::PushClipRect(const Rect& screenRect) {
    if (_recording) {
        RecordedDraw& d = _recorded.emplace_back();
        d.kind = RecordedDraw::Kind::PushClip;
        d.clip = screenRect;
        return;
    }
    Rect r = screenRect;
    if (!(r.w > 0) || !(r.h > 0)) r = {screenRect.x, screenRect.y, 0, 0};
    if (!_clips.empty()) r = r.Intersect(_clips.back());
    _clips.push_back(r);
    ApplyClip();
}

void SdlDrawContext::PopClipRect() {
    if (_recording) {
        _recorded.emplace_back().kind = RecordedDraw::Kind::PopClip;
        return;
    }
    if (_clips.empty()) return;
    _clips.pop_back();
    ApplyClip();
}

void SdlDrawContext::ApplyClip() {
    if (_clips.empty()) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    const Rect& r = _clips.back();
    // Whole pixels that the rectangle covers at least half of, as the rasteriser decides.
    const int left = static_cast<int>(std::lround(r.x)), top = static_cast<int>(std::lround(r.y));
    const int right = static_cast<int>(std::lround(r.x + r.w)), bottom = static_cast<int>(std::lround(r.y + r.h));
    SDL_Rect clip{left, top, right > left ? right - left : 0, bottom > top ? bottom - top : 0};
    if (clip.w == 0 || clip.h == 0) clip = {-1, -1, 1, 1};  // nothing on screen, and not "no clipping"
    SDL_RenderSetClipRect(_renderer, &clip);
}

const SdlDrawContext::RenderedText* SdlDrawContext::TextFor(const Font& font, const TextLayout::Piece& piece) {
    const int size = Font::ClampSize(piece.style.size);
    const uint64_t serial = font.serial();
    _textKey.clear();
    _textKey.append(reinterpret_cast<const char*>(&serial), sizeof serial);
    _textKey.append(reinterpret_cast<const char*>(&size), sizeof size);
    _textKey.push_back(piece.style.bold ? 'b' : 'r');
    _textKey.append(piece.text);
    if (auto it = _text.find(_textKey); it != _text.end()) {
        it->second.lastFrame = _frame;
        return it->second.texture ? &it->second : nullptr;
    }
    RenderedText made;
    made.lastFrame = _frame;
    int w = 0, h = 0;
    _scratchUsedAt = _frame;
    // Glyphs are rendered white once and tinted when drawn, so a colour change
    // does not render the string again.
    if (font.Rasterize(piece.text, size, piece.style.bold, _rgba, w, h)) {
        made.texture = Upload(w, h, _rgba.data());
        if (made.texture) {
            made.w = w;
            made.h = h;
        } else {
            Log::Error("text '" + piece.text.substr(0, 40) + "' cannot be drawn: " + SDL_GetError());
        }
    }
    _textPixels += static_cast<size_t>(made.w) * made.h;
    auto [it, inserted] = _text.emplace(_textKey, made);
    TrimTextCache();
    return it->second.texture ? &it->second : nullptr;
}

void SdlDrawContext::TrimTextCache() {
    while (_text.size() > MAX_TEXT_ENTRIES || _textPixels > MAX_TEXT_PIXELS) {
        auto oldest = _text.end();
        for (auto it = _text.begin(); it != _text.end(); ++it)
            if (it->second.lastFrame < _frame && (oldest == _text.end() || it->second.lastFrame < oldest->second.lastFrame))
                oldest = it;
        if (oldest == _text.end()) return;
        _textPixels -= static_cast<size_t>(oldest->second.w) * oldest->second.h;
        Destroy(oldest->second.texture);
        _text.erase(oldest);
    }
}

void SdlDrawContext::DrawText(const TextLayout& layout, Vec2 topLeft, Color tint) {
    // Text is drawn from the layout the caller holds, which may not outlive
    // this call: a layer with text is drawn as it is.
    if (_recording) StopRecording();
    FlushClear();
    const Font* font = layout.font();
    if (!font || !Finite(topLeft)) return;
    for (const TextLayout::Piece& piece : layout.pieces()) {
        const RenderedText* text = TextFor(*font, piece);
        if (!text) continue;
        const Color c = piece.style.color;
        SDL_SetTextureColorMod(text->texture, Channel(c.r * tint.r), Channel(c.g * tint.g), Channel(c.b * tint.b));
        SDL_SetTextureAlphaMod(text->texture, Channel(c.a * tint.a));
        // Whole pixels keep the glyphs as sharp as they were rendered.
        SDL_FRect dst{std::round(topLeft.x + piece.offset.x), std::round(topLeft.y + piece.offset.y),
                      static_cast<float>(text->w), static_cast<float>(text->h)};
        SDL_RenderCopyF(_renderer, text->texture, nullptr, &dst);
    }
}

}  // namespace Engine
