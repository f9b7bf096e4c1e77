#pragma once

#include "engine/Drawing.h"

namespace Engine {

// A filled rectangle in the world, centred on its transform, turned and scaled with it.
class ColorRect : public Drawable {
public:
    Vec2 size{1, 1};
    Color color = Color::White();

    void Draw(DrawContext& context) override;
    void BindFields(FieldVisitor& v) override;
    const char* typeName() const override { return "Engine.ColorRect"; }
};

}  // namespace Engine
