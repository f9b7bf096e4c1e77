/*
 * Handles colours, owns one cairo surface and context per picture, and moves finished pixels
 * between pictures, PNG files and atlases. Drawing goes through the context; the pixel methods
 * bypass it and work on the surface's 32-bit memory. They flush before touching that memory and
 * mark it dirty after writing, or cairo could work with stale pixels. The atlas packer copies a
 * part in first and then repeats its edges.
 */
#include "Raster.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "engine/PngWriter.h"

namespace ContentGen {

Rgb Hex(uint32_t v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb c, double f) {
    auto s = [f](double v) { return std::clamp(v * f, 0.0, 1.0); };
    return {s(c.r), s(c.g), s(c.b)};
}

// Clamping first keeps each channel to two hex digits, so the text fits buf with its terminator.
// 0.5 becomes 127.5, rounds to 128 and prints as 80.
std::string HexString(Rgb c) {
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

Canvas::Canvas(int width, int height) : _width(width), _height(height) {
    _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    _cr = cairo_create(_surface);
    // A context made on a failed surface is itself in an error state, so one check covers both
    // handles. They are released here because the destructor does not run when a constructor
    // throws.
    if (cairo_status(_cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(_cr);
        cairo_surface_destroy(_surface);
        throw std::runtime_error("cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " picture");
    }
}

Canvas::~Canvas() {
    if (_cr) cairo_destroy(_cr);
    if (_surface) cairo_surface_destroy(_surface);
}

// Nulling the source's handles keeps them from being destroyed twice. The source keeps its size
// but must then only be destroyed or assigned to.
Canvas::Canvas(Canvas&& other) noexcept
    : _width(other._width), _height(other._height), _surface(other._surface), _cr(other._cr) {
    other._surface = nullptr;
    other._cr = nullptr;
}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    std::swap(_width, other._width);
    std::swap(_height, other._height);
    std::swap(_surface, other._surface);
    std::swap(_cr, other._cr);
    return *this;
}

std::vector<uint8_t> Canvas::Rgba() const {
    cairo_surface_flush(_surface);
    const uint8_t* data = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    std::vector<uint8_t> out(static_cast<size_t>(_width) * _height * 4);
    for (int y = 0; y < _height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < _width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint8_t* o = &out[(static_cast<size_t>(y) * _width + x) * 4];
            // Undoes premultiplication; a / 2 makes the division round to nearest. At alpha 128 a
            // stored 64 becomes (16320 + 64) / 128 = 128. Alpha 0 would divide by zero and has no
            // colour to recover.
            auto un = [a](uint32_t c) { return static_cast<uint8_t>(a == 0 ? 0 : (c * 255 + a / 2) / a); };
            o[0] = un((p >> 16) & 255);
            o[1] = un((p >> 8) & 255);
            o[2] = un(p & 255);
            o[3] = static_cast<uint8_t>(a);
        }
    }
    return out;
}

void Canvas::WritePng(const std::filesystem::path& file) const {
    const std::vector<uint8_t> px = Rgba();
    std::string error;
    if (!Engine::WritePng(file.string(), _width, _height, px.data(), 0, &error))
        throw std::runtime_error(file.string() + ": " + error);
}

void Canvas::Blit(const Canvas& src, int x, int y) {
    cairo_surface_flush(_surface);
    cairo_surface_flush(src._surface);
    uint8_t* dst = cairo_image_surface_get_data(_surface);
    const uint8_t* from = cairo_image_surface_get_data(src._surface);
    const int ds = cairo_image_surface_get_stride(_surface);
    const int ss = cairo_image_surface_get_stride(src._surface);
    for (int row = 0; row < src._height; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= _height) continue;
        // Clips to the target's columns: a source 5 wide at x = -2 gives x0 = 0 and x1 = 3, so
        // three pixels are copied, starting at source column 2.
        const int x0 = std::max(0, x), x1 = std::min(_width, x + src._width);
        if (x1 <= x0) continue;
        std::memcpy(dst + static_cast<size_t>(ty) * ds + x0 * 4,
                    from + static_cast<size_t>(row) * ss + (x0 - x) * 4, static_cast<size_t>(x1 - x0) * 4);
    }
    cairo_surface_mark_dirty(_surface);
}

// The rectangle must be non-empty and lie inside the canvas: only the pixels written are
// bounds-checked, not those read.
void Canvas::ExtendEdges(int x, int y, int w, int h) {
    cairo_surface_flush(_surface);
    uint8_t* data = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    auto at = [&](int px, int py) -> uint32_t& {
        return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(py) * stride)[px];
    };
    auto inside = [&](int px, int py) { return px >= 0 && py >= 0 && px < _width && py < _height; };
    for (int py = y - 1; py <= y + h; ++py)
        for (int px = x - 1; px <= x + w; ++px) {
            if (px >= x && px < x + w && py >= y && py < y + h) continue;
            if (!inside(px, py)) continue;
            // The nearest pixel inside the rectangle: with x = 1 and w = 3, column 0 reads column
            // 1 and column 4 reads column 3. The ring's corners repeat the corner pixels.
            const int sx = std::clamp(px, x, x + w - 1), sy = std::clamp(py, y, y + h - 1);
            at(px, py) = at(sx, sy);
        }
    cairo_surface_mark_dirty(_surface);
}

// Integer division picks the source pixel: at factor 3, columns 0 to 2 read column 0 and 3 to 5
// read column 1. factor must be at least 1.
Canvas Canvas::Upscaled(int factor) const {
    Canvas out(_width * factor, _height * factor);
    cairo_surface_flush(_surface);
    const uint8_t* from = cairo_image_surface_get_data(_surface);
    uint8_t* to = cairo_image_surface_get_data(out._surface);
    const int ss = cairo_image_surface_get_stride(_surface);
    const int ds = cairo_image_surface_get_stride(out._surface);
    for (int y = 0; y < out._height; ++y)
        for (int x = 0; x < out._width; ++x)
            reinterpret_cast<uint32_t*>(to + static_cast<size_t>(y) * ds)[x] =
                reinterpret_cast<const uint32_t*>(from + static_cast<size_t>(y / factor) * ss)[x / factor];
    cairo_surface_mark_dirty(out._surface);
    return out;
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Keeps opposite corners from overlapping: a 10 by 4 box asked for radius 5 gets 2.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turnDegrees) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Starts straight up, since y grows downward. Five points make ten corners 36 degrees
        // apart, alternating between outer and inner radius.
        const double a = (turnDegrees - 90) * M_PI / 180 + i * M_PI / points;
        const double r = i % 2 == 0 ? outer : inner;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void SetColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void SetVerticalGradient(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom, double topAlpha,
                         double bottomAlpha) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, topAlpha);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottomAlpha);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so this only drops ours.
    cairo_pattern_destroy(p);
}

Region AtlasPacker::Add(const Canvas& part) {
    // One pixel of repeated edge on each side plus one clear pixel between parts.
    if (_x + part.width() + 2 > _atlas.width()) {
        _x = 1;
        // Three rows: this row's repeated edge, a clear one, and the next row's edge.
        _y += _rowHeight + 3;
        _rowHeight = 0;
    }
    if (_x + part.width() + 1 > _atlas.width() || _y + part.height() + 1 > _atlas.height())
        throw std::runtime_error("the atlas is too small for its parts");
    const Region r{_x, _y, part.width(), part.height()};
    _atlas.Blit(part, r.x, r.y);
    _atlas.ExtendEdges(r.x, r.y, r.w, r.h);
    // A part 10 wide at column 1 ends at 10, with its edge at 11, a clear column at 12 and the
    // next part's edge at 13, so the next part starts at 14.
    _x += part.width() + 3;
    _rowHeight = std::max(_rowHeight, part.height());
    return r;
}

// Keeps the last row's repeated edge, plus a clear row if the atlas has one left. The top-left
// corner stays put, so regions returned by Add remain valid.
Canvas AtlasPacker::Packed() const {
    Canvas out(_atlas.width(), std::min(_atlas.height(), _y + _rowHeight + 2));
    out.Blit(_atlas, 0, 0);
    return out;
}

}  // namespace ContentGen
