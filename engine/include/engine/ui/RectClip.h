#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/render/DrawTypes.h"

namespace Engine {

// Clips its object's descendants to its rectangle: they are drawn, and hit by
// the pointer, only inside it. The clip is the rectangle's box on the screen
// (rotation is not followed). The object's own graphics are not clipped.
class RectClip : public Component {
    ENGINE_COMPONENT(Engine.RectClip)

    RectClip() : Component(false) {}

    // The screen box that clips; empty without a rectangle transform.
    Rect screenBox() const;
};

}  // namespace Engine
