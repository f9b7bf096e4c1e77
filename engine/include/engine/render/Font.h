#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// No usable font file: the message says where we looked and what to install.
class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A typeface at any pixel size: metrics for layout and white glyphs with
// coverage in alpha for the renderer (which tints them). Sizes are pixels,
// clamped to MIN_SIZE..MAX_SIZE. Main thread only.
class Font {
public:
    static constexpr int MIN_SIZE = 1;
    static constexpr int MAX_SIZE = 512;

    // The UI font, DejaVu Sans (bold from DejaVuSans-Bold next to it, else
    // emboldened). Looked up once: $BEATSTAGE_FONT, then the usual Debian and
    // other font folders, then a search under /usr/share/fonts. Throws FontError
    // when none is found, and again on each later call.
    static Font& Default();
    // The file Default() uses, or an empty path.
    static std::filesystem::path FindDefaultFile();

    // Throws FontError when the file cannot be read or is not a font.
    // `boldFile` may be empty.
    Font(const std::filesystem::path& regularFile, const std::filesystem::path& boldFile);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Distance between baselines of consecutive lines.
    int lineHeight(int size, bool bold = false) const;
    // From the top of a line to its baseline.
    int ascent(int size, bool bold = false) const;
    // Advance width of one line of UTF-8 text (no line breaks), in pixels.
    int MeasureWidth(std::string_view utf8, int size, bool bold = false) const;

    // One line of text as white RGBA pixels (alpha is coverage), rows top to
    // bottom, `height` the font's line box. False for empty text or text the
    // font library refuses.
    bool Rasterize(std::string_view utf8, int size, bool bold, std::vector<uint8_t>& rgba, int& width,
                   int& height) const;

    // Tells fonts apart in caches, also after one is freed and another made.
    uint64_t serial() const { return _serial; }

    static int ClampSize(int size) { return size < MIN_SIZE ? MIN_SIZE : size > MAX_SIZE ? MAX_SIZE : size; }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    uint64_t _serial = 0;
};

}  // namespace Engine
