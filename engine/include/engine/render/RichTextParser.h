#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace Engine {

// How a stretch of text looks: pixel size, colour (alpha included) and weight.
struct TextStyle {
    int size = 24;
    Color color = Color::White();
    bool bold = false;
    constexpr bool operator==(const TextStyle&) const = default;
};

// A stretch of text in one style. Text may hold '\n' line breaks.
struct TextRun {
    std::string text;
    TextStyle style;
    bool operator==(const TextRun&) const = default;
};

// Splits marked-up text into runs, starting from `base`:
//   <color=#rrggbb>…</color>, <color=#rrggbbaa>…</color>, or a name
//       (white, black, red, green, blue, yellow, cyan, magenta, grey, orange)
//   <size=N>…</size>          N pixels, 1..512
//   <b>…</b>                  bold
// Tags nest; a closing tag ends the innermost open tag of its kind, and open
// tags run to the end of the text. Anything else that looks like a tag (an
// unknown name, a bad value, a closing tag with nothing open) is kept as text.
// Neighbouring runs of the same style are merged; empty runs are left out.
std::vector<TextRun> ParseRichText(std::string_view markup, const TextStyle& base);

}  // namespace Engine
