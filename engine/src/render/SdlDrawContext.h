#pragma once

// The drawing primitives on an SDL renderer, shared by the windowed and the
// headless backend. Private to the engine: SDL stays out of public headers.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <span>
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
    size_t scaledCopyCount() const;

    // Scaled copies are kept on software renderers only, and only while this
    // is on (the default); off, every quad takes the general triangle path,
    // the reference the copies are compared with.
    static void SetCopiesEnabled(bool on);

private:
    struct Uploaded {
        ObjectId id;
        uint32_t revision = 0;
        SDL_Texture* normal = nullptr;
        SDL_Texture* grey = nullptr;
        bool failed = false;  // reported once, not tried again until the pixels change
        // The frame from which the picture's own decoded pixels may go: a
        // few frames after the upload, so a kept stretched copy is made from
        // them before that and the file is not decoded twice.
        uint64_t releasePixelsAt = 0;
        uint64_t lastUsed = 0;  // the frame it was last drawn on
    };
    // A textured rectangle drawn at one size often enough to keep it at that
    // size: the software renderer then blends it pixel for pixel instead of
    // stretching it into a temporary image every frame.
    struct ScaledCopy {
        ObjectId id;
        uint32_t revision = 0;
        Material material = Material::Normal;
        SDL_Rect source{};
        int w = 0, h = 0;
        SDL_Texture* texture = nullptr;  // null until seen on two frames running
        bool opaque = false;
        uint64_t lastFrame = 0;
    };
    struct RenderedText {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t lastFrame = 0;
    };

    SDL_Texture* TextureFor(const Texture& texture, Material material);
    SDL_Texture* Upload(int w, int h, const uint8_t* rgba);
    const std::vector<uint8_t>& Shaded(const Texture& texture, Material material);
    bool DrawAsCopy(const Texture& texture, Material material, std::span<const TexturedVertex> vertices,
                    std::span<const int> indices);
    ScaledCopy* ScaledFor(const Texture& texture, Material material, const SDL_Rect& source, int w, int h);
    bool MakeScaled(const Texture& texture, ScaledCopy& copy);
    void TrimScaled();
    SDL_FRect DrawArea() const;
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
    std::vector<uint8_t> _converted;
    std::vector<SDL_Vertex> _vertices;
    std::vector<SDL_Vertex> _clipped, _ping, _pong;
    std::vector<uint8_t> _scaledTemp;
    std::vector<ScaledCopy> _scaled;
    size_t _scaledPixels = 0;
    // The format the renderer draws in best; textures are made in it, so
    // blending needs no channel swapping.
    Uint32 _format = SDL_PIXELFORMAT_ABGR8888;
    bool _software = false;
    std::vector<Rect> _clips;
};

}  // namespace Engine
