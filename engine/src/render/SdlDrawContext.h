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
#include "PictureOutline.h"
#include "PixelBlend.h"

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
    // freed. A new renderer drops every copy made for the old one. `target`,
    // when given, is the image a software renderer draws into: pictures SDL
    // would blend slowly are then blended straight into it.
    void Begin(SDL_Renderer* renderer, int width, int height, SDL_Surface* target = nullptr);
    // Frees everything made on the renderer; call before destroying it.
    void Release();
    // The frame's clear, held until something is drawn: a first draw that
    // covers the whole target opaquely (a composed static layer) makes it
    // needless. Every draw, and the backend before reading or showing the
    // target, carries out a held clear first.
    void DeferClear(SDL_Color color);
    void FlushClear();

    int width() const override { return _w; }
    int height() const override { return _h; }
    void FillQuad(const Vec2 (&corners)[4], Color color) override;
    void DrawGeometry(const Texture* texture, std::span<const TexturedVertex> vertices, std::span<const int> indices,
                      Material material) override;
    void PushClipRect(const Rect& screenRect) override;
    void PopClipRect() override;
    void DrawText(const TextLayout& layout, Vec2 topLeft, Color tint) override;
    using DrawContext::DrawText;
    void BeginStaticLayer(uint64_t key) override;
    void EndStaticLayer() override;

    size_t uploadedTextureCount() const { return _textures.size(); }
    size_t cachedTextCount() const { return _text.size(); }
    size_t scaledCopyCount() const;
    // Static layers held as composed pictures, and how many times one was composed.
    size_t composedLayerCount() const;
    uint64_t layerCompositions() const { return _compositions; }

    // Scaled copies are kept on software renderers only, and only while this
    // is on (the default); off, every quad takes the general triangle path,
    // the reference the copies are compared with.
    static void SetCopiesEnabled(bool on);
    // Static layers are composed into kept pictures only while this is on
    // (the default); off, they are drawn as they are.
    static void SetLayersEnabled(bool on);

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
        // Its pixels, in the renderer's byte order, when it was made for a tinted picture.
        std::vector<uint32_t> rgba;
        bool opaque = false;
        // Its clear, opaque and mixed spans, for blending it straight into the target.
        PixelBlend::RowSpans spans;
        uint64_t lastFrame = 0;
        // The first of the frames running it has been drawn on, and how many
        // it needs before a copy is made.
        uint64_t runStart = 0;
        uint64_t hold = 2;
    };
    // One drawing call inside a static layer, kept until the layer ends.
    struct RecordedDraw {
        enum class Kind : uint8_t { Geometry, PushClip, PopClip };
        Kind kind = Kind::Geometry;
        Material material = Material::Normal;
        const Texture* texture = nullptr;
        size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        Rect clip;
    };
    // A static layer composed into a screen-sized picture. `seen` is what the
    // layer drew last frame, `composed` what the picture shows.
    struct LayerPicture {
        uint64_t key = 0;
        uint64_t seen = 0, composed = 0;
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool tried = false;  // composed (or tried to) for `composed`
        bool opaque = false;
        uint64_t lastFrame = 0;
    };
    // A turned picture drawn smaller than its texels: a rectangle of its
    // texture reduced to about its drawn size, tinted, in the renderer's format.
    struct ReducedPicture {
        ObjectId id;
        uint32_t revision = 0;
        SDL_Rect source{};
        int w = 0, h = 0;
        SDL_Color tint{};
        std::vector<uint32_t> texels;  // empty until drawn alike on two frames running
        PictureOutline outline;        // where its texels are not clear
        uint64_t lastFrame = 0;
    };
    // Reduced copies of turned pictures kept at once (seven performers' parts
    // and the lights need about a hundred); idle ones go after a while.
    static constexpr size_t MAX_REDUCED_PICTURES = 256;
    struct RenderedText {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t lastFrame = 0;
    };

    SDL_Texture* TextureFor(const Texture& texture, Material material);
    SDL_Texture* Upload(int w, int h, const uint8_t* rgba, bool streaming = false);
    const std::vector<uint8_t>& Shaded(const Texture& texture, Material material);
    bool DrawAsCopy(const Texture& texture, Material material, std::span<const TexturedVertex> vertices,
                    std::span<const int> indices);
    bool DrawTurnedQuad(const Texture& texture, Material material, std::span<const TexturedVertex> vertices,
                        std::span<const int> indices);
    ScaledCopy* ScaledFor(const Texture& texture, Material material, const SDL_Rect& source, int w, int h,
                          bool keepPixels);
    bool MakeScaled(const Texture& texture, ScaledCopy& copy, bool keepPixels);
    bool DrawTinted(const ScaledCopy& copy, const SDL_Rect& dst, SDL_Color tint);
    bool FillCoversClip(const Vec2 (&corners)[4], SDL_Color color);
    bool ScratchReady();
    const uint32_t* TintedTexels(const Texture& texture, SDL_Color tint);
    const ReducedPicture* ReducedFor(const Texture& texture, const SDL_Rect& source, float minification, SDL_Color tint);
    void MakeReduced(const Texture& texture, ReducedPicture& picture);
    void DrawScratch(const SDL_Rect& box);
    uint32_t* TargetRow(int y, int x);
    bool TargetReady();
    bool DrawCopyOnTarget(ScaledCopy& copy, const SDL_Rect& dst);
    void TrimScaled();
    SDL_FRect DrawArea() const;
    const RenderedText* TextFor(const Font& font, const TextLayout::Piece& piece);
    void ApplyClip();
    SDL_Rect ClipArea() const;
    void StopRecording();
    void ReplayRecorded();
    uint64_t RecordedSignature() const;
    bool Compose(LayerPicture& layer, const SDL_Rect& area);
    bool CoversWholeTarget(const SDL_Rect& area) const;
    void TrimLayers();
    void TrimTextCache();

    SDL_Renderer* _renderer = nullptr;
    int _w = 0, _h = 0;
    bool _clearPending = false;
    SDL_Color _clearColor{};
    uint64_t _frame = 0;
    // Frames a kept upload, copy or layer may go undrawn before it goes;
    // shorter on the frame after an early let-go was asked for.
    uint64_t _idleLimit = 120;
    uint64_t _letGoAfter = 0;  // the frame that took the request, 0 for none
    std::unordered_map<uint64_t, Uploaded> _textures;
    std::unordered_map<std::string, RenderedText> _text;
    size_t _textPixels = 0;
    std::string _textKey;  // reused for lookups so that a hit allocates nothing
    std::vector<uint8_t> _rgba;
    std::vector<uint8_t> _converted;
    std::vector<SDL_Vertex> _vertices;
    std::vector<SDL_Vertex> _clipped, _ping, _pong;
    std::vector<uint8_t> _scaledTemp;
    uint64_t _scratchUsedAt = 0;  // the last frame that used one of the buffers above
    std::vector<ScaledCopy> _scaled;
    size_t _scaledPixels = 0;
    // The format the renderer draws in best; textures are made in it, so
    // blending needs no channel swapping.
    Uint32 _format = SDL_PIXELFORMAT_ABGR8888;
    bool _software = false;
    std::vector<Rect> _clips;
    // Static layers: while one is recorded, drawing calls are kept, not drawn.
    int _layerDepth = 0;
    bool _recording = false;
    uint64_t _layerKey = 0;
    std::vector<RecordedDraw> _recorded;
    std::vector<TexturedVertex> _recordedVertices;
    std::vector<int> _recordedIndices;
    std::vector<LayerPicture> _layers;
    std::vector<uint32_t> _layerPixels;
    uint64_t _compositions = 0;
    // Turned and tinted pictures are drawn into this screen-sized image, then blended plainly.
    SDL_Texture* _turned = nullptr;
    int _turnedW = 0, _turnedH = 0;
    std::vector<uint32_t> _turnedPixels;
    // The image the software renderer draws into, when the backend gave it
    // and it can be written as our pixels are: same size, same byte order.
    SDL_Surface* _target = nullptr;
    bool _targetUsable = false;
    std::vector<uint32_t> _row;  // one row of a picture on its way into the target
    // Textures with a tint applied, in the renderer's format, for turned pictures.
    struct TintedTexture {
        ObjectId id;
        uint32_t revision = 0;
        SDL_Color tint{};
        std::vector<uint32_t> texels;
        uint64_t lastFrame = 0;
    };
    std::vector<TintedTexture> _tinted;
    std::vector<ReducedPicture> _reduced;
};

}  // namespace Engine
