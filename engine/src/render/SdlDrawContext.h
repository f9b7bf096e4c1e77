#pragma once

// The drawing primitives on an SDL renderer, shared by the windowed and the
// headless backend. Private to the engine: SDL stays out of public headers.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Drawing.h"
#include "engine/Object.h"

namespace Engine {

class SdlDrawContext final : public DrawContext {
public:
    // Bounds of the rendered-text cache; past them the least recently drawn
    // strings go (never those drawn in the current frame).
    static constexpr size_t MAX_TEXT_ENTRIES = 512;
    static constexpr size_t MAX_TEXT_PIXELS = 4u << 20;

    SdlDrawContext() = default;
    ~SdlDrawContext() override;
    SdlDrawContext(const SdlDrawContext&) = delete;
    SdlDrawContext& operator=(const SdlDrawContext&) = delete;

    // Starts a frame on `renderer`: clipping off, copies of destroyed textures
    // freed. A new renderer drops every copy made for the old one.
    void Begin(SDL_Renderer* renderer, int width, int height);
    // Frees everything made on the renderer; call before destroying it.
    void Release();

    int width() const override { return _w; }
    int height() const override { return _h; }
    void FillQuad(const Vec2 (&corners)[4], Color color) override;
    void DrawGeometry(const Texture* texture, std::span<const TexturedVertex> vertices, std::span<const int> indices,
                      Material material) override;
    void PushClipRect(const Rect& screenRect) override;
    void PopClipRect() override;
    void DrawText(const TextLayout& layout, Vec2 topLeft, Color tint) override;
    using DrawContext::DrawText;

    size_t uploadedTextureCount() const { return _textures.size(); }
    size_t cachedTextCount() const { return _text.size(); }

private:
    struct Uploaded {
        ObjectId id;
        uint32_t revision = 0;
        SDL_Texture* normal = nullptr;
        SDL_Texture* grey = nullptr;
        bool failed = false;  // reported once, not tried again until the pixels change
    };
    struct RenderedText {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t lastFrame = 0;
    };

    SDL_Texture* TextureFor(const Texture& texture, Material material);
    const RenderedText* TextFor(const Font& font, const TextLayout::Piece& piece);
    void ApplyClip();
    void TrimTextCache();

    SDL_Renderer* _renderer = nullptr;
    int _w = 0, _h = 0;
    uint64_t _frame = 0;
    std::unordered_map<uint64_t, Uploaded> _textures;
    std::unordered_map<std::string, RenderedText> _text;
    size_t _textPixels = 0;
    std::string _textKey;  // reused for lookups so that a hit allocates nothing
    std::vector<uint8_t> _rgba;
    std::vector<SDL_Vertex> _vertices;
    std::vector<Rect> _clips;
};

}  // namespace Engine
