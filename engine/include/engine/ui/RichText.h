#pragma once

#include <string>
#include <utility>

#include "engine/ComponentRegistry.h"
#include "engine/Math.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/UiGraphic.h"

namespace Engine {

// A label on the canvas: text with inline markup (see ParseRichText: colour,
// size and bold tags) in the UI font, placed in its rectangle.
//
// fontSize is in canvas units (a <size=N> tag too), so text scales with the
// canvas and with the element's scale; color is the colour of text outside
// colour tags. The text wraps at the rectangle's width when `wrap` is set and
// is aligned in the rectangle by `alignment` and `verticalAlignment`. Text is
// drawn upright: the rectangle's box on the screen is used, its rotation is
// not followed. Laying out happens only when the text, size, colour or width
// change, so an unchanged label draws without allocating. Without a font the
// label logs one error and draws nothing.
//
// Authored fields: "text", "fontSize", "color", "alignment" (Left, Center,
// Right), "verticalAlignment" (Top, Middle, Bottom), "wrap", "raycastTarget".
class RichText : public UiGraphic {
    ENGINE_COMPONENT(Engine.RichText)

    enum class VerticalAlign { Top, Middle, Bottom };

    RichText() { color = Color::Black(); }

    const std::string& text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }

    float fontSize = 36;
    TextAlign alignment = TextAlign::Left;
    VerticalAlign verticalAlignment = VerticalAlign::Top;
    bool wrap = true;

    // The layout of the last drawing (screen pixels), for measuring.
    const TextLayout& layout() const { return _layout; }

    void DrawOnCanvas(DrawContext& context, const CanvasPlacement& placement) override;
    void BindFields(FieldVisitor& v) override;

private:
    std::string _text;
    // What _layout was built from.
    TextLayout _layout;
    std::string _builtText;
    int _builtSize = -1;
    Color _builtColor;
    TextAlign _builtAlign = TextAlign::Left;
    float _builtWidth = -1;
    bool _fontErrorReported = false;
};

}  // namespace Engine
