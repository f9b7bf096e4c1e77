#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

// A 2D camera looking down the z axis: its position is the centre of the view
// and orthographicSize is half the view's height in world units.
class Camera : public Component {
public:
    Camera() : Component(false) {}
    float orthographicSize = 5.0f;
    Color backgroundColor{0.08f, 0.08f, 0.12f, 1};

    // Screen pixels (origin top-left, y down) for a screen of the given size.
    Vec2 WorldToScreen(Vec3 world, int screenWidth, int screenHeight) const;
    Vec3 ScreenToWorld(Vec2 screen, int screenWidth, int screenHeight) const;
    float PixelsPerUnit(int screenHeight) const;

    // The first active camera in the loaded scenes, or nullptr.
    static Camera* main();

    void BindFields(FieldVisitor& v) override;
    const char* typeName() const override { return "Engine.Camera"; }
};

}  // namespace Engine
