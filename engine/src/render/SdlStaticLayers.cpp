// Static layers on an SDL renderer: what a layer draws is recorded, and its
// signature (every call's texture, pixels revision, corners, colours and
// clips, the screen size) decides whether the picture composed earlier can be
// copied instead. A layer is composed on the second frame running that draws
// it alike, so a layer in motion costs no compositions; and only a picture
// with no see-through pixel is kept, because copying it then gives exactly
// what drawing it would.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "SdlDrawContext.h"
#include "engine/Log.h"
#include "engine/render/Texture.h"

namespace Engine {

namespace {

std::atomic<bool> layersEnabled{true};

void DestroyTexture(SDL_Texture*& t) {
    if (t) SDL_DestroyTexture(t);
    t = nullptr;
}

// A layer not drawn for this many frames lets its picture go (a closed screen's).
constexpr uint64_t LAYER_IDLE_FRAMES = 120;

// FNV-1a over 64-bit words: a layer is a few calls, hashed once per frame.
struct Signature {
    uint64_t value = 14695981039346656037ull;
    void Add(const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i) {
            value ^= p[i];
            value *= 1099511628211ull;
        }
    }
    template <class T>
    void Add(const T& v) {
        Add(&v, sizeof v);
    }
};

}  // namespace

size_t SdlDrawContext::composedLayerCount() const {
    return static_cast<size_t>(
        std::count_if(_layers.begin(), _layers.end(), [](const LayerPicture& l) { return l.texture && l.opaque; }));
}

void SdlDrawContext::SetLayersEnabled(bool on) { layersEnabled = on; }

void SdlDrawContext::BeginStaticLayer(uint64_t key) {
    if (!layersEnabled && _layerDepth == 0) return;
    if (_layerDepth++ > 0) return;  // an inner layer is part of the outer one
    _recording = true;
    _layerKey = key;
    _recorded.clear();
    _recordedVertices.clear();
    _recordedIndices.clear();
}

void SdlDrawContext::EndStaticLayer() {
    if (_layerDepth == 0 || --_layerDepth > 0) return;
    if (!_recording) return;  // given up part way: drawn as it went
    _recording = false;
    const uint64_t signature = RecordedSignature();
    auto it = std::find_if(_layers.begin(), _layers.end(), [&](const LayerPicture& l) { return l.key == _layerKey; });
    if (it == _layers.end()) {
        it = _layers.insert(_layers.end(), LayerPicture{});
        it->key = _layerKey;
    }
    LayerPicture& layer = *it;
    layer.lastFrame = _frame;
    const bool steady = layer.seen == signature;
    layer.seen = signature;
    const SDL_Rect area = ClipArea();
    if (area.w <= 0 || area.h <= 0) return;  // nothing of it can show
    // The size is part of the signature, so a composed picture that matches is the screen's size.
    const bool current = layer.tried && layer.composed == signature;
    if (!current && steady) {
        FlushClear();  // composing draws into the layer's picture, not the target
        // Tried once per signature: one that cannot be kept is drawn as it is until it changes.
        layer.tried = true;
        layer.composed = signature;
        layer.opaque = Compose(layer, area);
        if (!layer.opaque) DestroyTexture(layer.texture);
    }
    if (layer.tried && layer.composed == signature && layer.opaque && layer.texture) {
        // Copied over every pixel of the target, the frame's clear would be overwritten unseen.
        if (CoversWholeTarget(area)) _clearPending = false;
        else FlushClear();
        SDL_SetTextureBlendMode(layer.texture, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(_renderer, layer.texture, &area, &area);
        return;
    }
    FlushClear();
    ReplayRecorded();
}

// Whether `area` is every pixel of the target: the whole screen, no viewport
// or scale between the drawing's pixels and the target's.
bool SdlDrawContext::CoversWholeTarget(const SDL_Rect& area) const {
    if (area.x != 0 || area.y != 0 || area.w != _w || area.h != _h || SDL_GetRenderTarget(_renderer)) return false;
    int ow = 0, oh = 0;
    SDL_Rect viewport{};
    float sx = 0, sy = 0;
    if (SDL_GetRendererOutputSize(_renderer, &ow, &oh) != 0) return false;
    SDL_RenderGetViewport(_renderer, &viewport);
    SDL_RenderGetScale(_renderer, &sx, &sy);
    return ow == _w && oh == _h && viewport.x == 0 && viewport.y == 0 && viewport.w == _w && viewport.h == _h &&
           sx == 1 && sy == 1;
}

void SdlDrawContext::StopRecording() {
    _recording = false;
    ReplayRecorded();
}

void SdlDrawContext::ReplayRecorded() {
    for (const RecordedDraw& d : _recorded) {
        switch (d.kind) {
        case RecordedDraw::Kind::PushClip: PushClipRect(d.clip); break;
        case RecordedDraw::Kind::PopClip: PopClipRect(); break;
        case RecordedDraw::Kind::Geometry:
            DrawGeometry(d.texture, std::span(_recordedVertices).subspan(d.firstVertex, d.vertexCount),
                         std::span(_recordedIndices).subspan(d.firstIndex, d.indexCount), d.material);
            break;
        }
    }
}

uint64_t SdlDrawContext::RecordedSignature() const {
    Signature s;
    s.Add(_w);
    s.Add(_h);
    const SDL_Rect area = ClipArea();
    s.Add(area);
    for (const RecordedDraw& d : _recorded) {
        s.Add(d.kind);
        if (d.kind == RecordedDraw::Kind::PushClip) s.Add(d.clip);
        if (d.kind != RecordedDraw::Kind::Geometry) continue;
        s.Add(d.material);
        if (d.texture) {
            s.Add(d.texture->id());
            s.Add(d.texture->revision());
        }
        s.Add(_recordedVertices.data() + d.firstVertex, d.vertexCount * sizeof(TexturedVertex));
        s.Add(_recordedIndices.data() + d.firstIndex, d.indexCount * sizeof(int));
    }
    return s.value;
}

// Draws the recorded calls into the layer's picture and tells whether every
// pixel of `area` is covered: a pixel is when it comes out the same over black
// and over white. (The blend's alpha is rounded, so the picture's own alpha
// cannot tell.)
bool SdlDrawContext::Compose(LayerPicture& layer, const SDL_Rect& area) {
    if (!layer.texture || layer.w != _w || layer.h != _h) {
        DestroyTexture(layer.texture);
        layer.texture = SDL_CreateTexture(_renderer, _format, SDL_TEXTUREACCESS_TARGET, _w, _h);
        if (!layer.texture) return false;
        layer.w = _w;
        layer.h = _h;
    }
    ++_compositions;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawColor(_renderer, &r, &g, &b, &a);
    SDL_GetRenderDrawBlendMode(_renderer, &mode);
    const size_t count = static_cast<size_t>(area.w) * area.h;
    _scratchUsedAt = _frame;
    _layerPixels.resize(count * 2);
    bool ok = true;
    for (int pass = 0; pass < 2 && ok; ++pass) {
        ok = SDL_SetRenderTarget(_renderer, layer.texture) == 0;
        if (!ok) break;
        const Uint8 under = pass == 0 ? 0 : 255;
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, under, under, under, 255);
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_RenderClear(_renderer);
        ApplyClip();
        ReplayRecorded();
        ok = SDL_RenderReadPixels(_renderer, &area, SDL_PIXELFORMAT_ARGB8888, _layerPixels.data() + count * pass,
                                  area.w * 4) == 0;
    }
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, mode);
    SDL_SetRenderDrawColor(_renderer, r, g, b, a);
    ApplyClip();
    if (!ok) return false;
    for (size_t i = 0; i < count; ++i)
        if (((_layerPixels[i] ^ _layerPixels[count + i]) & 0xffffffu) != 0) return false;
    return true;
}

SDL_Rect SdlDrawContext::ClipArea() const {
    SDL_Rect area{0, 0, _w, _h};
    if (_clips.empty()) return area;
    const Rect& r = _clips.back();
    const int left = std::max(0, static_cast<int>(std::lround(r.x)));
    const int top = std::max(0, static_cast<int>(std::lround(r.y)));
    const int right = std::min(_w, static_cast<int>(std::lround(r.x + r.w)));
    const int bottom = std::min(_h, static_cast<int>(std::lround(r.y + r.h)));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

void SdlDrawContext::TrimLayers() {
    for (auto it = _layers.begin(); it != _layers.end();) {
        if (it->lastFrame + std::min(LAYER_IDLE_FRAMES, _idleLimit) >= _frame) {
            ++it;
            continue;
        }
        DestroyTexture(it->texture);
        it = _layers.erase(it);
    }
}

}  // namespace Engine
