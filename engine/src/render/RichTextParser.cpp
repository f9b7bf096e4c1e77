/*
 * Turns markup with color, size and b tags into runs of text that each carry one style. The parser
 * scans for '<', appends the text before it, and tries what lies up to the next '>' as a tag. An
 * accepted tag changes the stacks of open colours and sizes or the bold depth, which are laid over
 * the base style whenever text is appended. A refused tag stays in the output as text.
 */
#include "engine/render/RichTextParser.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "engine/render/Font.h"

namespace Engine {

namespace {

struct NamedColor {
    const char* name;
    Color color;
};
constexpr NamedColor COLOR_NAMES[] = {
    {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},   {"red", {1, 0, 0, 1}},
    {"green", {0, 1, 0, 1}},      {"blue", {0, 0, 1, 1}},    {"yellow", {1, 0.92f, 0.016f, 1}},
    {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"orange", {1, 0.647f, 0, 1}},
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower is undefined for negative values other than EOF, so each char goes through unsigned
    // char.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view Unquote(std::string_view v) {
    // The length check keeps a lone quote from counting as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

std::optional<Color> ParseColor(std::string_view v) {
    v = Unquote(v);
    if (!v.empty() && v.front() == '#') {
        v.remove_prefix(1);
        if (v.size() != 6 && v.size() != 8) return std::nullopt;
        // Alpha starts at 1, so six digits give an opaque colour: "#FF8000" becomes 1, 128/255, 0,
        // 1.
        float channels[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); i += 2) {
            // Reading v[i + 1] stays in range because the length is 6 or 8.
            int hi = HexDigit(v[i]), lo = HexDigit(v[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return Color{channels[0], channels[1], channels[2], channels[3]};
    }
    for (const NamedColor& named : COLOR_NAMES)
        if (EqualsIgnoreCase(v, named.name)) return named.color;
    return std::nullopt;
}

std::optional<int> ParseSize(std::string_view v) {
    v = Unquote(v);
    int n = 0;
    // The whole value must be a number, so "12px" is refused, and a size out of range is refused
    // rather than clamped.
    auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (error != std::errc() || end != v.data() + v.size() || n < Font::MIN_SIZE || n > Font::MAX_SIZE)
        return std::nullopt;
    return n;
}

class Parser {
public:
    explicit Parser(const TextStyle& base) : _base(base) {}

    std::vector<TextRun> Run(std::string_view markup) {
        size_t i = 0;
        while (i < markup.size()) {
            size_t open = markup.find('<', i);
            if (open == std::string_view::npos) {
                Append(markup.substr(i));
                break;
            }
            Append(markup.substr(i, open - i));
            size_t close = markup.find('>', open + 1);
            // A '<' that does not start a tag we know is text; reading resumes
            // right after it, so a real tag inside what follows still counts.
            if (close == std::string_view::npos || !Apply(markup.substr(open + 1, close - open - 1))) {
                Append(markup.substr(open, 1));
                i = open + 1;
            } else {
                i = close + 1;
            }
        }
        return std::move(_runs);
    }

private:
    bool Apply(std::string_view tag) {
        if (!tag.empty() && tag.front() == '/') {
            // A closing tag touches only its own kind, so tags may overlap: in
            // "<color=red><b>x</color>y</b>" the y is bold in the base colour. With nothing of its
            // kind open it is refused.
            std::string_view name = tag.substr(1);
            if (EqualsIgnoreCase(name, "color") && !_colors.empty()) _colors.pop_back();
            else if (EqualsIgnoreCase(name, "size") && !_sizes.empty()) _sizes.pop_back();
            else if (EqualsIgnoreCase(name, "b") && _boldDepth > 0) --_boldDepth;
            else return false;
            return true;
        }
        if (EqualsIgnoreCase(tag, "b")) {
            ++_boldDepth;
            return true;
        }
        // Spaces are not trimmed, so "color = red" is refused.
        size_t eq = tag.find('=');
        if (eq == std::string_view::npos) return false;
        std::string_view name = tag.substr(0, eq), value = tag.substr(eq + 1);
        if (EqualsIgnoreCase(name, "color")) {
            auto c = ParseColor(value);
            // A refused value pushes nothing, so a later closing tag ends the enclosing colour, if
            // there is one.
            if (!c) return false;
            _colors.push_back(*c);
            return true;
        }
        if (EqualsIgnoreCase(name, "size")) {
            auto s = ParseSize(value);
            if (!s) return false;
            _sizes.push_back(*s);
            return true;
        }
        return false;
    }

    // The innermost open colour and size win; bold is only ever added, so a bold base stays bold.
    TextStyle Current() const {
        TextStyle s = _base;
        if (!_colors.empty()) s.color = _colors.back();
        if (!_sizes.empty()) s.size = _sizes.back();
        if (_boldDepth > 0) s.bold = true;
        return s;
    }

    void Append(std::string_view text) {
        if (text.empty()) return;
        TextStyle style = Current();
        // Text in an unchanged style joins the last run: "a<b></b>c" gives the single run "ac".
        if (!_runs.empty() && _runs.back().style == style) _runs.back().text += text;
        else _runs.push_back({std::string(text), style});
    }

    TextStyle _base;
    std::vector<Color> _colors;
    std::vector<int> _sizes;
    // Counted so that nested tags work: in "<b><b>x</b>y" the y is still bold.
    int _boldDepth = 0;
    std::vector<TextRun> _runs;
};

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view markup, const TextStyle& base) { return Parser(base).Run(markup); }

}  // namespace Engine
