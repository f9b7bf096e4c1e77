/*
 * Draws tagged text into its placed canvas box. Each draw works out the pixel size and wrap width,
 * and rebuilds the cached layout only when one of these, the alignment, colour or text differs
 * from the values it was last built with. Vertical alignment, position, button tint and alpha are
 * applied at drawing time and cost no rebuild.
 */
#include "engine/ui/RichText.h"

#include <cmath>
#include <vector>

#include "UiInternal.h"
#include "engine/Drawing.h"
#include "engine/FieldVisitor.h"
#include "engine/Log.h"
#include "engine/render/Font.h"
#include "engine/render/RichTextParser.h"
#include "engine/ui/Button.h"

namespace Engine {

namespace {
constexpr EnumName<TextAlign> ALIGN_NAMES[] = {
    {"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}};
constexpr EnumName<RichText::VerticalAlign> VERTICAL_NAMES[] = {{"Top", RichText::VerticalAlign::Top},
                                                                {"Middle", RichText::VerticalAlign::Middle},
                                                                {"Bottom", RichText::VerticalAlign::Bottom}};

int PixelSize(float canvasUnits, float factor) {
    const float px = canvasUnits * factor;
    // The finite check comes first because rounding NaN or infinity to an integer has no defined
    // value; such sizes fall back to the minimum.
    return Font::ClampSize(std::isfinite(px) ? static_cast<int>(std::lround(px)) : Font::MIN_SIZE);
}
}  // namespace

void RichText::DrawOnCanvas(DrawContext& context, const CanvasPlacement& placement) {
    if (_text.empty()) return;
    const Rect box = UiDetail::BoxOf(placement.corners);
    // A vertically mirrored element has a negative scale, yet still needs a positive font size.
    const float factor = placement.canvasScale * std::fabs(placement.scale.y);
    const int size = PixelSize(fontSize, factor);
    // Rounded so that tiny changes of the box do not rebuild the layout; 0 is passed when wrapping
    // is off.
    const float width = wrap ? std::round(box.w) : 0;
    if (size != _builtSize || width != _builtWidth || alignment != _builtAlign || !(color == _builtColor) ||
        _text != _builtText) {
        // Size tags are canvas units like fontSize: each run's size is scaled
        // the same way (the base size stands for fontSize itself).
        const int base = PixelSize(fontSize, 1);
        std::vector<TextRun> runs = ParseRichText(_text, TextStyle{base, color, false});
        // Runs at the base size take the final size directly, to avoid rounding twice: fontSize
        // 20.4 at factor 2 gives 41, while scaling the rounded base of 20 would give 40.
        for (TextRun& run : runs) run.style.size = run.style.size == base ? size : PixelSize(run.style.size, factor);
        TextLayoutOptions options;
        options.maxWidth = width;
        options.align = alignment;
        try {
            _layout.Build(runs, options);
        } catch (const FontError& e) {
            // Logged once per component, since a later change of text or size may fail again.
            if (!_fontErrorReported) Log::Error(e.what());
            _fontErrorReported = true;
            _layout.Clear();
        }
        // Recorded after a failed build too, so that it is not retried on each draw until an input
        // changes.
        _builtText = _text;
        _builtSize = size;
        _builtWidth = width;
        _builtAlign = alignment;
        _builtColor = color;
    }
    if (_layout.pieces().empty()) return;

    // Spare room may be negative; centred text then sticks out equally on both sides.
    const float spareX = box.w - _layout.boxWidth(), spareY = box.h - _layout.height();
    float x = box.x, y = box.y;
    if (alignment == TextAlign::Center) x += spareX * 0.5f;
    else if (alignment == TextAlign::Right) x += spareX;
    if (verticalAlignment == VerticalAlign::Middle) y += spareY * 0.5f;
    else if (verticalAlignment == VerticalAlign::Bottom) y += spareY;

    // The text colour is already in the runs, so the tint starts at white to avoid applying it
    // twice.
    Color tint = Color::White();
    if (const Button* b = tintSource()) tint = b->stateTint();
    tint.a *= placement.alpha;
    if (!(tint.a > 0)) return;
    // Whole pixel positions keep the glyphs from being drawn between pixels.
    context.DrawText(_layout, {std::floor(x), std::floor(y)}, tint);
}

void RichText::BindFields(FieldVisitor& v) {
    UiGraphic::BindFields(v);
    v.Field("text", _text);
    v.Field("fontSize", fontSize);
    v.Field("alignment", alignment, ALIGN_NAMES);
    v.Field("verticalAlignment", verticalAlignment, VERTICAL_NAMES);
    v.Field("wrap", wrap);
}

}  // namespace Engine
