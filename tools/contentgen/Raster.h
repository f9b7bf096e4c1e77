#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Pictures are drawn with cairo; this keeps its surface handling (premultiplied
// pixels, PNG bytes, atlas packing) in one place so the drawing code only
// builds paths.
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace ContentGen {

struct Rgb {
    double r = 0, g = 0, b = 0;  // 0..1
};

Rgb Hex(uint32_t rrggbb);
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Scale(Rgb c, double f);  // f < 1 darkens, > 1 lightens (clamped)
std::string HexString(Rgb c);  // "#rrggbb"

// An RGBA picture to draw on, fully transparent when made.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;

    int width() const { return _width; }
    int height() const { return _height; }
    cairo_t* cr() const { return _cr; }

    // Straight-alpha RGBA rows, top to bottom.
    std::vector<uint8_t> Rgba() const;
    // Byte-identical for identical pixels. Throws std::runtime_error naming the file.
    void WritePng(const std::filesystem::path& file) const;

    // Copies `src` with its top-left at (x, y), replacing what is there.
    void Blit(const Canvas& src, int x, int y);
    // Repeats the rectangle's outermost pixels one pixel outward, so filtered
    // sampling at the rectangle's edge never picks up a neighbour.
    void ExtendEdges(int x, int y, int w, int h);

    // Each pixel becomes a `factor`×`factor` block: hard-edged pixel art.
    Canvas Upscaled(int factor) const;

private:
    int _width = 0, _height = 0;
    cairo_surface_t* _surface = nullptr;
    cairo_t* _cr = nullptr;
};

// Path helpers; they add to the current path and do not fill.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turnDegrees);
void SetColor(cairo_t* cr, Rgb c, double alpha = 1.0);
// A vertical linear gradient from `top` at y0 to `bottom` at y1 as the source.
void SetVerticalGradient(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom, double topAlpha = 1.0,
                         double bottomAlpha = 1.0);

struct Region {
    int x = 0, y = 0, w = 0, h = 0;
};

// Packs parts in rows onto one atlas, each with a one-pixel repeated edge and
// a gap, in the order added (so the layout is the same on every run).
class AtlasPacker {
public:
    AtlasPacker(int width, int height) : _atlas(width, height) {}
    // Throws std::runtime_error when the part does not fit.
    Region Add(const Canvas& part);
    const Canvas& atlas() const { return _atlas; }
    // The atlas cut down to the rows in use, so unused space costs no memory.
    Canvas Packed() const;

private:
    Canvas _atlas;
    int _x = 1, _y = 1, _rowHeight = 0;
};

}  // namespace ContentGen
