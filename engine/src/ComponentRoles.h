#pragma once

// What the per-frame passes (world drawing, canvas layout, drawing and hit
// tests) look for in a component, found by type once per component and kept
// in it. A component's type never changes, so adding or removing components
// needs no invalidation, and a pass asks with a load and a mask instead of a
// dynamic_cast per component per frame (type comparisons by name across
// libraries, a string compare each). Ask only about a whole, live component
// (not from its constructors or destructors, where its type is still or
// already a base's). Private to the engine.

#include <cstdint>

#include "engine/Component.h"

namespace Engine {

class CanvasDrawable;

struct ComponentRoles {
    enum : uint16_t {
        KNOWN = 1u << 0,
        DRAWABLE = 1u << 1,           // Drawable: drawn in the world pass
        CANVAS_DRAWABLE = 1u << 2,    // CanvasDrawable: drawn on a canvas
        UI_GRAPHIC = 1u << 3,
        CANVAS_GROUP = 1u << 4,
        RECT_CLIP = 1u << 5,
        STATIC_LAYER = 1u << 6,
        LAYOUT_CONTROLLER = 1u << 7,
        RECT_TRANSFORM = 1u << 8,
    };

    static uint16_t Of(const Component& c) { return c._roles != 0 ? c._roles : Find(c); }
    static bool Is(const Component& c, uint16_t role) { return (Of(c) & role) != 0; }
    // The component as the canvas drawable it also is, or nullptr.
    static CanvasDrawable* AsCanvasDrawable(Component& c) {
        if (!Is(c, CANVAS_DRAWABLE)) return nullptr;
        // The drawable base sits at a fixed place in the component's type,
        // found once by a dynamic_cast.
        return reinterpret_cast<CanvasDrawable*>(reinterpret_cast<char*>(&c) + c._canvasDrawableOffset);
    }

private:
    static uint16_t Find(const Component& c);
};

}  // namespace Engine
