#include "SdlDrawContext.h"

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

SDL_Texture* MakeTexture(SDL_Renderer* renderer, int w, int h, const uint8_t* rgba) {
    // ABGR8888 is R,G,B,A in memory on little-endian machines, the order our pixels use.
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    if (SDL_UpdateTexture(t, nullptr, rgba, w * 4) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

void Destroy(SDL_Texture*& t) {
    if (t) SDL_DestroyTexture(t);
    t = nullptr;
}

bool Finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

SdlDrawContext::~SdlDrawContext() { Release(); }

void SdlDrawContext::Release() {
    for (auto& [key, u] : _textures) {
        Destroy(u.normal);
        Destroy(u.grey);
    }
    _textures.clear();
    for (auto& [key, t] : _text) Destroy(t.texture);
    _text.clear();
    _textPixels = 0;
    _clips.clear();
    _renderer = nullptr;
}

void SdlDrawContext::Begin(SDL_Renderer* renderer, int width, int height) {
    if (renderer != _renderer) Release();
    _renderer = renderer;
    _w = width;
    _h = height;
    ++_frame;
    _clips.clear();
    SDL_RenderSetClipRect(_renderer, nullptr);
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (Object::Find(it->second.id)) {
            ++it;
            continue;
        }
        Destroy(it->second.normal);
        Destroy(it->second.grey);
        it = _textures.erase(it);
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
    if (u.failed) return nullptr;
    SDL_Texture*& slot = material == Material::Greyscale ? u.grey : u.normal;
    if (slot) return slot;
    const int w = texture.width(), h = texture.height();
    const std::vector<uint8_t>& pixels = texture.pixels();
    if (material == Material::Greyscale) {
        _rgba.resize(pixels.size());
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            // Rec. 601 luma in integers, so that every renderer gets the same grey.
            const auto l = static_cast<uint8_t>((77u * pixels[i] + 150u * pixels[i + 1] + 29u * pixels[i + 2] + 128u) >> 8);
            _rgba[i] = _rgba[i + 1] = _rgba[i + 2] = l;
            _rgba[i + 3] = pixels[i + 3];
        }
        slot = MakeTexture(_renderer, w, h, _rgba.data());
    } else {
        slot = MakeTexture(_renderer, w, h, pixels.data());
    }
    if (!slot) {
        u.failed = true;
        Log::Error("texture '" + texture.name() + "' (" + std::to_string(w) + "x" + std::to_string(h) +
                   ") cannot be uploaded: " + SDL_GetError());
    }
    return slot;
}

void SdlDrawContext::FillQuad(const Vec2 (&corners)[4], Color color) {
    SDL_Color c = ToSdl(color);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        if (!Finite(corners[i])) return;
        v[i] = {{corners[i].x, corners[i].y}, c, {0, 0}};
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(_renderer, nullptr, v, 4, indices, 6);
}

void SdlDrawContext::DrawGeometry(const Texture* texture, std::span<const TexturedVertex> vertices,
                                  std::span<const int> indices, Material material) {
    if (vertices.empty() || vertices.size() > static_cast<size_t>(INT32_MAX)) return;
    const int count = static_cast<int>(vertices.size());
    for (int i : indices)
        if (i < 0 || i >= count) return;
    const size_t drawn = indices.empty() ? vertices.size() - vertices.size() % 3 : indices.size() - indices.size() % 3;
    if (drawn == 0) return;
    SDL_Texture* t = nullptr;
    if (texture) {
        t = TextureFor(*texture, material);
        if (!t) return;
    }
    _vertices.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const TexturedVertex& v = vertices[i];
        if (!Finite(v.position) || !Finite(v.uv)) return;
        _vertices[i] = {{v.position.x, v.position.y}, ToSdl(v.color), {v.uv.x, v.uv.y}};
    }
    // Without indices SDL takes the vertices three at a time and wants whole triangles.
    if (indices.empty()) SDL_RenderGeometry(_renderer, t, _vertices.data(), static_cast<int>(drawn), nullptr, 0);
    else SDL_RenderGeometry(_renderer, t, _vertices.data(), count, indices.data(), static_cast<int>(drawn));
}

void SdlDrawContext::PushClipRect(const Rect& screenRect) {
    Rect r = screenRect;
    if (!(r.w > 0) || !(r.h > 0)) r = {screenRect.x, screenRect.y, 0, 0};
    if (!_clips.empty()) r = r.Intersect(_clips.back());
    _clips.push_back(r);
    ApplyClip();
}

void SdlDrawContext::PopClipRect() {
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
    // Glyphs are rendered white once and tinted when drawn, so a colour change
    // does not render the string again.
    if (font.Rasterize(piece.text, size, piece.style.bold, _rgba, w, h)) {
        made.texture = MakeTexture(_renderer, w, h, _rgba.data());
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
