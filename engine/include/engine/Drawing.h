#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/RichTextParser.h"
#include "engine/render/TextLayout.h"

namespace Engine {

class Camera;
class Sprite;
class Texture;

// What a drawable gets while the frame is drawn: the camera's mapping from
// world to screen and the drawing primitives. Screen space is pixels, origin at
// the top-left corner, y down. Textures are uploaded to the renderer on first
// use and text is rendered once per (text, size, weight) and kept in a bounded
// cache, so drawing the same things every frame allocates nothing.
class DrawContext {
public:
    virtual ~DrawContext() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;

    // Filled convex quad in screen pixels, corners in order.
    virtual void FillQuad(const Vec2 (&corners)[4], Color color) = 0;
    void FillRect(float x, float y, float w, float h, Color color) {
        Vec2 c[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        FillQuad(c, color);
    }

    // Triangles in screen pixels; `indices` three per triangle (empty: the
    // vertices taken three at a time). A null texture draws plain colours.
    // Indices out of range draw nothing.
    virtual void DrawGeometry(const Texture* texture, std::span<const TexturedVertex> vertices,
                              std::span<const int> indices, Material material = Material::Normal) = 0;

    // `source` (texture pixels) mapped onto a quad whose corners take the
    // source's top-left, top-right, bottom-right and bottom-left in that order.
    void DrawTexturedQuad(const Texture& texture, const Rect& source, const Vec2 (&corners)[4],
                          const QuadStyle& style = {});
    // The same with a tint per corner.
    void DrawTexturedQuad(const Texture& texture, const Rect& source, const Vec2 (&corners)[4],
                          const Color (&colors)[4], Material material = Material::Normal, float fill = 1.0f);
    // The sprite's rectangle of its texture; nothing when its texture is gone.
    void DrawSprite(const Sprite& sprite, const Vec2 (&corners)[4], const QuadStyle& style = {});

    // Limits drawing to a screen rectangle, within the one already in force,
    // until the matching PopClipRect. The stack is emptied when a frame begins.
    virtual void PushClipRect(const Rect& screenRect) = 0;
    virtual void PopClipRect() = 0;

    // A built layout with its box's top-left corner at `topLeft`; `tint`
    // multiplies every run's colour (e.g. a fading group's alpha).
    virtual void DrawText(const TextLayout& layout, Vec2 topLeft, Color tint = Color::White()) = 0;
    // Marked-up text (see ParseRichText) laid out and kept in a bounded cache.
    // `anchor` is the top of the text's box at its left edge, centre or right
    // edge as `align` says; the box is maxWidth wide when wrapping, else the
    // widest line.
    void DrawText(std::string_view markup, Vec2 anchor, const TextStyle& style, TextAlign align = TextAlign::Left,
                  float maxWidth = 0);

    // What is drawn between these two calls is a static layer (see
    // StaticLayer), known by `key` from frame to frame: a context may compose
    // it once into a kept picture and copy that while what is drawn inside
    // stays the same. Every call must be matched, in order; an inner pair
    // inside an outer one counts as part of the outer layer. The default
    // draws straight through.
    virtual void BeginStaticLayer(uint64_t key) { (void)key; }
    virtual void EndStaticLayer() {}

    Vec2 WorldToScreen(Vec3 world) const;
    Vec3 ScreenToWorld(Vec2 screen) const;
    const Camera* camera() const { return _camera; }
    void SetCamera(const Camera* camera) { _camera = camera; }

private:
    const Camera* _camera = nullptr;
};

// Clips drawing to a rectangle for as long as it lives.
class ClipScope {
public:
    ClipScope(DrawContext& context, const Rect& screenRect) : _context(context) { _context.PushClipRect(screenRect); }
    ~ClipScope() { _context.PopClipRect(); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    DrawContext& _context;
};

// A component that draws itself. The world is drawn scene by scene in
// hierarchy order (parents before children, siblings in order); a drawable
// whose sortingOrder() is not 0 is moved: lower orders first, equal orders
// keep hierarchy order among themselves.
class Drawable : public Component {
public:
    virtual void Draw(DrawContext& context) = 0;
    virtual int sortingOrder() const { return 0; }

protected:
    explicit Drawable(bool wantsFrameHooks = false) : Component(wantsFrameHooks) {}
};

// Draws every active drawable of the loaded scenes (and the kept one) through
// the main camera. An exception out of a Draw is logged and the pass goes on.
void DrawWorld(DrawContext& context);

// What is on screen is about to change as a whole (a mode's backgrounds and
// decorations swapped for another's): what renderers keep to draw faster
// (uploads, copies at drawn size, composed layers) and the next frame does not
// draw goes right after that frame, not after the usual idle time.
void LetGoOfWhatTheNextFrameDoesNotDraw();
// Whether that was asked for since the last call (a renderer's, once a frame).
bool TakeLetGoRequest();

// Passes drawn over everything else (after the world and the UI), in the order
// they were added: full-screen overlays of platform services. Returns an id for
// RemoveOverlayPass.
int AddOverlayPass(std::function<void(DrawContext&)> pass);
void RemoveOverlayPass(int id);
void DrawOverlayPasses(DrawContext& context);

}  // namespace Engine
