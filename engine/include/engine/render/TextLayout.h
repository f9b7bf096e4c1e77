#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/render/RichTextParser.h"

namespace Engine {

class Font;

enum class TextAlign { Left, Center, Right };

struct TextLayoutOptions {
    // Lines wrap at spaces to fit this many pixels; 0 or less: no wrapping
    // (a word longer than the width still stands on a line of its own).
    float maxWidth = 0;
    TextAlign align = TextAlign::Left;
    // Multiplies each line's height.
    float lineSpacing = 1.0f;
};

// Runs of text placed into lines, in pixels, ready to draw. Building measures
// with the font and allocates; keep the layout and build again only when the
// text, styles or width change, so that drawing it every frame costs no
// allocation.
//
// Coordinates are relative to the top-left corner of the layout's box, whose
// width is maxWidth when wrapping and otherwise the widest line; lines are
// aligned inside it.
class TextLayout {
public:
    struct Piece {
        std::string text;  // one line's stretch of one run; no line breaks
        TextStyle style;
        Vec2 offset;       // top-left of the piece's line box
        float width = 0;
        float height = 0;  // the font's line box at this size
    };
    struct Line {
        float top = 0, width = 0, height = 0;
    };

    TextLayout() = default;
    // With `font` null, the default font. Throws FontError when there is none.
    // The font must outlive the layout.
    void Build(std::span<const TextRun> runs, const TextLayoutOptions& options, const Font* font = nullptr);
    void Clear();

    const std::vector<Piece>& pieces() const { return _pieces; }
    const std::vector<Line>& lines() const { return _lines; }
    // The widest line.
    float width() const { return _width; }
    float height() const { return _height; }
    float boxWidth() const { return _boxWidth; }
    const TextLayoutOptions& options() const { return _options; }
    // The font it was measured with (drawing uses the same); nullptr before Build.
    const Font* font() const { return _font; }

private:
    std::vector<Piece> _pieces;
    std::vector<Line> _lines;
    float _width = 0, _height = 0, _boxWidth = 0;
    TextLayoutOptions _options;
    const Font* _font = nullptr;
};

}  // namespace Engine
