/*
 * Breaks styled runs of text into pieces, each with one style on one line, and stacks the lines
 * from the top down. Build feeds the runs in order to a Builder, which writes straight into the
 * layout's own vectors, and then calls Finish to close the last line. Alignment is a separate pass
 * at the end, because the box width may depend on the widest line.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>

#include "engine/render/Font.h"

namespace Engine {

namespace {

class Builder {
public:
    Builder(const Font& font, const TextLayoutOptions& options, std::vector<TextLayout::Piece>& pieces,
            std::vector<TextLayout::Line>& lines)
        : _font(font), _options(options), _pieces(pieces), _lines(lines) {}

    // Splits the run at newlines and ends a line at each. Text after the last newline stays on the
    // open line, so the next run continues there.
    void AddRun(const TextRun& run, size_t runIndex) {
        TextStyle style = run.style;
        // Clamped once here, so that measuring, line heights and the stored piece all use the same
        // size.
        style.size = Font::ClampSize(style.size);
        std::string_view text = run.text;
        while (true) {
            size_t nl = text.find('\n');
            AddSegment(text.substr(0, nl), style, runIndex);
            if (nl == std::string_view::npos) break;
            EndLine(style.size, style.bold);
            text.remove_prefix(nl + 1);
        }
        // Remembered for Finish, which needs a height for a last line that holds no piece.
        _lastSize = style.size;
        _lastBold = style.bold;
    }

    // Closes a line with pieces, a line opened but left empty, or the only line of an empty text.
    // A text of "a" and a newline therefore gives two lines, the second one empty.
    void Finish() {
        if (_lineStart < _pieces.size() || _lines.empty() || _openLine) EndLine(_lastSize, _lastBold);
    }

    std::vector<size_t> lineStarts;  // index of each line's first piece

private:
    // Sets _openLine even for an empty segment, which is how the empty line after a final newline
    // is noticed.
    void AddSegment(std::string_view segment, const TextStyle& style, size_t runIndex) {
        size_t i = 0;
        while (i < segment.size()) {
            // A token is a run of spaces and the word after it, so that a break
            // drops the spaces in front of the word that moves down.
            size_t wordStart = segment.find_first_not_of(' ', i);
            if (wordStart == std::string_view::npos) wordStart = segment.size();
            size_t wordEnd = segment.find(' ', wordStart);
            if (wordEnd == std::string_view::npos) wordEnd = segment.size();
            // With "ab  cd" the tokens are "ab" and "  cd", the second with word length 2. Spaces
            // at the end of a segment form a token of word length 0.
            AddToken(segment.substr(i, wordEnd - i), wordEnd - wordStart, style, runIndex);
            i = wordEnd;
        }
        _openLine = true;
    }

    void AddToken(std::string_view token, size_t wordLength, const TextStyle& style, size_t runIndex) {
        const bool wrap = _options.maxWidth > 0;
        const bool extend = _lineStart < _pieces.size() && _lastRun == runIndex;
        float left = extend ? _pieces.back().offset.x : _cursor;
        std::string candidate = extend ? _pieces.back().text + std::string(token) : std::string(token);
        // An extended piece is measured again as one whole string from its left edge, instead of
        // adding up the widths of its tokens.
        float right = left + static_cast<float>(_font.MeasureWidth(candidate, style.size, style.bold));
        // Breaks only if the line already has a word, so a word wider than the limit stays whole
        // on a line of its own. Trailing spaces never cause a break.
        if (wrap && right > _options.maxWidth && _lineHasWord && wordLength > 0) {
            EndLine(style.size, style.bold);
            token.remove_prefix(token.size() - wordLength);
            // Recurses once at most, since EndLine has cleared _lineHasWord.
            AddToken(token, wordLength, style, runIndex);
            return;
        }
        if (extend) {
            _pieces.back().text = std::move(candidate);
            _pieces.back().width = right - left;
        } else {
            TextLayout::Piece piece;
            piece.text = std::move(candidate);
            piece.style = style;
            piece.offset = {left, 0};
            piece.width = right - left;
            _pieces.push_back(std::move(piece));
            _lastRun = runIndex;
        }
        _cursor = right;
        if (wordLength > 0) _lineHasWord = true;
    }

    // Completes the pieces from _lineStart on, whose vertical place depends on the tallest style
    // of the line, then resets the state for the next line. The arguments give the height of a
    // line without pieces.
    void EndLine(int emptySize, bool emptyBold) {
        int ascent = 0, height = 0;
        for (size_t i = _lineStart; i < _pieces.size(); ++i) {
            const TextStyle& s = _pieces[i].style;
            ascent = std::max(ascent, _font.ascent(s.size, s.bold));
            height = std::max(height, _font.lineHeight(s.size, s.bold));
        }
        if (_lineStart == _pieces.size()) {
            ascent = _font.ascent(emptySize, emptyBold);
            height = _font.lineHeight(emptySize, emptyBold);
        }
        TextLayout::Line line;
        line.top = _top;
        line.width = _cursor;
        line.height = static_cast<float>(height) * _options.lineSpacing;
        for (size_t i = _lineStart; i < _pieces.size(); ++i) {
            TextLayout::Piece& p = _pieces[i];
            // Puts all styles on one baseline: beside an ascent of 20, a piece with ascent 12
            // starts 8 lower.
            p.offset.y = _top + static_cast<float>(ascent - _font.ascent(p.style.size, p.style.bold));
            p.height = static_cast<float>(_font.lineHeight(p.style.size, p.style.bold));
        }
        _lines.push_back(line);
        lineStarts.push_back(_lineStart);
        _top += line.height;
        _lineStart = _pieces.size();
        _cursor = 0;
        _lineHasWord = false;
        _openLine = false;
        _lastRun = SIZE_MAX;
    }

    const Font& _font;
    const TextLayoutOptions& _options;
    std::vector<TextLayout::Piece>& _pieces;
    std::vector<TextLayout::Line>& _lines;
    size_t _lineStart = 0;
    size_t _lastRun = SIZE_MAX;
    float _cursor = 0, _top = 0;
    bool _lineHasWord = false, _openLine = false;
    int _lastSize = 24;
    bool _lastBold = false;
};

}  // namespace

void TextLayout::Clear() {
    _pieces.clear();
    _lines.clear();
    _width = _height = _boxWidth = 0;
    _font = nullptr;
}

// Starts from a cleared layout each time; with no runs it stays without lines and font.
void TextLayout::Build(std::span<const TextRun> runs, const TextLayoutOptions& options, const Font* font) {
    Clear();
    _options = options;
    if (runs.empty()) return;
    const Font& f = font ? *font : Font::Default();
    _font = &f;
    Builder builder(f, _options, _pieces, _lines);
    for (size_t i = 0; i < runs.size(); ++i) builder.AddRun(runs[i], i);
    builder.Finish();

    for (const Line& line : _lines) {
        _width = std::max(_width, line.width);
        // Lines run downwards, so the last one leaves the full height here.
        _height = line.top + line.height;
    }
    _boxWidth = _options.maxWidth > 0 ? _options.maxWidth : _width;
    const float share = _options.align == TextAlign::Center ? 0.5f : _options.align == TextAlign::Right ? 1.0f : 0.0f;
    if (share == 0) return;
    for (size_t l = 0; l < _lines.size(); ++l) {
        const float shift = (_boxWidth - _lines[l].width) * share;
        // A line's pieces end where the next line's begin; an empty line gives an empty range.
        const size_t end = l + 1 < _lines.size() ? builder.lineStarts[l + 1] : _pieces.size();
        for (size_t i = builder.lineStarts[l]; i < end; ++i) _pieces[i].offset.x += shift;
    }
}

}  // namespace Engine
