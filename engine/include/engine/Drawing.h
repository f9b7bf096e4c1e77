#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

class Camera;

// What a drawable gets while the frame is drawn: the camera's mapping from
// world to screen and a few primitives. Screen space is pixels, origin at the
// top-left corner, y down.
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
    Vec2 WorldToScreen(Vec3 world) const;
    Vec3 ScreenToWorld(Vec2 screen) const;
    const Camera* camera() const { return _camera; }
    void SetCamera(const Camera* camera) { _camera = camera; }

private:
    const Camera* _camera = nullptr;
};

// A component that draws itself; drawn in hierarchy order (parents before
// children, siblings in order), scene by scene.
class Drawable : public Component {
public:
    virtual void Draw(DrawContext& context) = 0;

protected:
    explicit Drawable(bool wantsFrameHooks = false) : Component(wantsFrameHooks) {}
};

}  // namespace Engine
