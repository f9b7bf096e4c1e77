// Sound icons. A family is told by its silhouette (so players who cannot tell
// the colours apart still can), a kind by its colour, a mode by its style.

#include <cairo.h>

#include <cmath>
#include <stdexcept>

#include "Looks.h"

namespace ContentGen {

namespace {

// Turns a mode and a kind into a finished icon, and also supplies the colours and names that go
// with the pair. The kind is looked up in a colour table, ModeColor adapts the result to the mode,
// and the kind's family selects the silhouette. DrawIcon then traces that silhouette three times,
// for halo, outline and fill, and lays the family's details on top. All shapes use the same
// 256-unit box, and the helpers share the current path and source of one cairo context, so the
// order of calls matters.
struct KindColors {
    Kind kind;
    uint32_t normal, dark;
};

// Each row holds a kind, its normal colour and its dark colour. The order of rows is free because
// ColorsOf searches them, but a kind without a row makes it throw.
constexpr KindColors COLORS[] = {
    {Kind::Black, 0x5a5b70, 0x1c1c24},   {Kind::Blue, 0x2f6fe0, 0x1b3f85},
    {Kind::Brown, 0x8b5a2b, 0x4f3218},   {Kind::Computer, 0x1fa6a0, 0x0f5e5b},
    {Kind::Tikko, 0xd62fc4, 0x7a1a70},   {Kind::Gold, 0xcc921c, 0x7a5410},
    {Kind::Gray, 0x8a8d93, 0x4d4f54},    {Kind::Green, 0x2fae4f, 0x19662d},
    {Kind::Lime, 0xa6e03a, 0x5f8a1c},    {Kind::Orange, 0xf06a1c, 0x963c0e},
    {Kind::Pink, 0xf27fb8, 0x9a4a74},    {Kind::Purple, 0x8e4fd6, 0x542b85},
    {Kind::Red, 0xe0393e, 0x8a1f22},     {Kind::Silver, 0xbfc5cc, 0x6e757d},
    {Kind::Skyblue, 0x6cc8f0, 0x3a7a99}, {Kind::Sun, 0xffbe2e, 0xa8700c},
    {Kind::Tan, 0xd9b98c, 0x8a7050},     {Kind::Tree, 0x6b7f2a, 0x3b4818},
    {Kind::White, 0xf4f4f0, 0x9a9a98},   {Kind::Yellow, 0xf5e03a, 0x9a8a18},
};

// The reference points into the constant table, so it stays valid. The exception passes through
// KindColor, KindDarkColor and ModeColor to DrawIcon's caller.
const KindColors& ColorsOf(Kind kind) {
    for (const KindColors& c : COLORS)
        if (c.kind == kind) return c;
    throw std::out_of_range("no colours for this sound kind");
}

// The family's silhouette as a path in a 256×256 box.
void FamilyPath(cairo_t* cr, Family family) {
    // Only adds to the current path and paints nothing, so the caller needs an empty path
    // beforehand and strokes or fills afterwards.
    switch (family) {
        case Family::Beat:  // a drum with two crossed sticks above it
            // A unit circle under a scale gives the ellipse for the drum's top. Restoring before
            // the stroke matters: the path keeps its squashed shape, while the line is drawn at an
            // even width. The half-width of 92 spans 36 to 220, the same as the body below.
            cairo_save(cr);
            cairo_translate(cr, 128, 128);
            cairo_scale(cr, 92, 30);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            RoundedRect(cr, 36, 128, 184, 92, 30);
            for (int side : {-1, 1}) {
                cairo_save(cr);
                cairo_translate(cr, 128 + side * 30, 70);
                // The turn is 0.75 radians, about 43 degrees, outwards at the top. The right
                // stick's knob lands near (200, 25) and its lower end near x = 127, just across
                // the middle, where the two sticks cross.
                cairo_rotate(cr, side * 0.75);
                RoundedRect(cr, -8, -66, 16, 112, 8);
                cairo_new_sub_path(cr);
                cairo_arc(cr, 0, -62, 14, 0, 2 * M_PI);
                cairo_restore(cr);
            }
            break;
        case Family::Melody: {  // two beamed eighth notes
            for (auto [x, y] : {std::pair{78.0, 196.0}, std::pair{182.0, 174.0}}) {
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_rotate(cr, -0.4);
                cairo_scale(cr, 40, 29);
                cairo_new_sub_path(cr);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
            }
            // Both stems start halfway down the slanted beam, which covers 40 to 84 at the left
            // and 18 to 62 at the right, so no gap opens at the joint.
            cairo_rectangle(cr, 100, 62, 18, 132);
            cairo_rectangle(cr, 204, 40, 18, 132);
            cairo_new_sub_path(cr);
            // The corners run clockwise like the rectangles and arcs. Under cairo's default
            // winding rule the overlaps then fill solid; a reversed beam would cancel out and
            // leave holes at the stems.
            cairo_move_to(cr, 100, 40);
            cairo_line_to(cr, 222, 18);
            cairo_line_to(cr, 222, 62);
            cairo_line_to(cr, 100, 84);
            cairo_close_path(cr);
            break;
        }
        case Family::Chord:  // three stacked bars, like a chord's notes
            RoundedRect(cr, 40, 30, 176, 52, 20);
            RoundedRect(cr, 22, 102, 212, 52, 20);
            RoundedRect(cr, 40, 174, 176, 52, 20);
            break;
        case Family::Voice:  // a speech bubble
            RoundedRect(cr, 22, 28, 212, 160, 60);
            cairo_new_sub_path(cr);
            cairo_move_to(cr, 120, 180);
            cairo_line_to(cr, 40, 236);
            cairo_line_to(cr, 62, 170);
            cairo_close_path(cr);
            break;
        case Family::Effect:  // a spark
            Star(cr, 128, 128, 112, 42, 8, 0);
            break;
    }
}

// What is drawn inside the silhouette, in the darker colour: the drum's hoop,
// a mouth, the bars' highlights.
void FamilyDetails(cairo_t* cr, Family family, Rgb dark, Rgb light, bool pixel) {
    // In pixel mode 8 units are exactly one pixel of the small canvas, which DrawIcon scales by
    // 1/8.
    const double line = pixel ? 8 : 7;
    cairo_set_line_width(cr, line);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    switch (family) {
        case Family::Beat:
            SetColor(cr, light);
            cairo_save(cr);
            cairo_translate(cr, 128, 128);
            cairo_scale(cr, 78, 22);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_fill(cr);
            SetColor(cr, dark);
            for (double x : {70.0, 110.0, 150.0, 190.0}) {
                cairo_move_to(cr, x, 164);
                cairo_line_to(cr, x + 18, 208);
            }
            cairo_stroke(cr);
            break;
        case Family::Melody:
            SetColor(cr, light, 0.8);
            cairo_move_to(cr, 110, 56);
            cairo_line_to(cr, 210, 38);
            cairo_stroke(cr);
            break;
        case Family::Chord:
            SetColor(cr, light, 0.8);
            for (double y : {46.0, 118.0, 190.0}) {
                // The middle bar starts 18 units further left than the others, and so does its
                // highlight: each begins 24 units in from its bar's edge, at 22 + 24 = 46 or 40 +
                // 24 = 64.
                cairo_move_to(cr, y == 118.0 ? 46 : 64, y);
                cairo_line_to(cr, y == 118.0 ? 140 : 130, y);
            }
            cairo_stroke(cr);
            break;
        case Family::Voice:
            SetColor(cr, dark);
            cairo_save(cr);
            cairo_translate(cr, 128, 112);
            cairo_scale(cr, 52, 34);
            cairo_new_sub_path(cr);
            // With y growing downwards, 0 to pi is the lower half of the circle; closing it gives
            // an open mouth with a flat top.
            cairo_arc(cr, 0, 0, 1, 0, M_PI);
            cairo_close_path(cr);
            cairo_restore(cr);
            cairo_fill(cr);
            SetColor(cr, dark);
            for (double x : {96.0, 160.0}) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, 80, 11, 0, 2 * M_PI);
            }
            cairo_fill(cr);
            break;
        case Family::Effect:
            SetColor(cr, light);
            Star(cr, 128, 128, 38, 17, 4, 45);
            cairo_fill(cr);
            break;
    }
}

// Blood-like drips under the silhouette: the horror style.
void Drips(cairo_t* cr, Rgb color) {
    SetColor(cr, color);
    for (auto [x, len] : {std::pair{76.0, 16.0}, std::pair{132.0, 24.0}, std::pair{180.0, 12.0}}) {
        // The drop's centre sits at the tip of its streak, so the lowest point is 232 + len. The
        // longest, 24, just reaches the box's edge at 256, and a larger value would be cut off.
        RoundedRect(cr, x - 7, 206, 14, len + 16, 7);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, 222 + len, 10, 0, 2 * M_PI);
    }
    cairo_fill(cr);
}

}  // namespace

Rgb KindColor(Kind kind) { return Hex(ColorsOf(kind).normal); }
Rgb KindDarkColor(Kind kind) { return Hex(ColorsOf(kind).dark); }

// Vesko gets the same colour as Normal; only Horror is darkened and pulled towards deep red.
Rgb ModeColor(Mode mode, Kind kind) {
    const Rgb c = KindColor(kind);
    return mode == Mode::Horror ? Mix(Scale(c, 0.62), Hex(0x3a1020), 0.25) : c;
}

// The result has no file extension. The kind's name is put in lower case here, while SkinName
// keeps it as it is.
std::string IconPath(Mode mode, Kind kind) {
    return std::string("sprites/icons/") + Info(mode).folder + "/" + Lowercase(Info(kind).name);
}

std::string SkinName(Mode mode, Kind kind) { return std::string(Info(mode).name) + "_" + Info(kind).name; }

Canvas DrawIcon(Mode mode, Kind kind) {
    const Family family = Info(kind).family;
    const Rgb color = ModeColor(mode, kind);
    const Rgb dark = mode == Mode::Horror ? Mix(Scale(KindDarkColor(kind), 0.5), Hex(0x200008), 0.4)
                                          : KindDarkColor(kind);
    const Rgb light = Mix(color, Hex(0xffffff), mode == Mode::Horror ? 0.25 : 0.45);
    // Vesko's icons are drawn on a 32×32 grid without smoothing and blown up.
    const bool pixel = mode == Mode::Vesko;
    // The division drops any remainder, so ICON_SIZE has to be a multiple of 8 for Upscaled(8) to
    // bring back the full size.
    const int size = pixel ? ICON_SIZE / 8 : ICON_SIZE;
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    if (pixel) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_scale(cr, 1.0 / 8, 1.0 / 8);
    }
    // A pale halo keeps dark kinds readable on dark stages, then the outline
    // (a wider stroke of the same path), then the fill over both.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Stroking clears the path, which is why the silhouette is traced again for each pass. Half of
    // each line lies outside the shape: 11 units of halo against 6 of outline leave a 5-unit pale
    // rim.
    FamilyPath(cr, family);
    SetColor(cr, mode == Mode::Horror ? Hex(0xb8a89a) : Hex(0xffffff), mode == Mode::Horror ? 0.55 : 0.9);
    cairo_set_line_width(cr, pixel ? 28 : 22);
    cairo_stroke(cr);
    FamilyPath(cr, family);
    SetColor(cr, dark);
    cairo_set_line_width(cr, pixel ? 16 : 12);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // Runs after the outline and before the fill, so the silhouette covers the drips where they
    // overlap. It also has to come before FamilyPath, as its own fill would use up a path already
    // traced.
    if (mode == Mode::Horror) Drips(cr, dark);
    FamilyPath(cr, family);
    if (pixel) {
        SetColor(cr, color);
        cairo_fill_preserve(cr);
        // Two flat bands of shade are how pixel art shows light.
        cairo_save(cr);
        // Clipping takes the preserved path and limits the shade to the silhouette; the restore
        // lifts that limit for the details. The band starts at 168 / 8 = 21, a whole row of the
        // small grid.
        cairo_clip(cr);
        SetColor(cr, Scale(color, 0.82));
        cairo_rectangle(cr, 0, 168, 256, 88);
        cairo_fill(cr);
        cairo_restore(cr);
    } else {
        SetVerticalGradient(cr, 20, light, 236, Scale(color, 0.85));
        cairo_fill_preserve(cr);
        cairo_save(cr);
        cairo_clip(cr);
        // An even wash of the plain colour softens the gradient, leaving 45 percent of its
        // contrast.
        SetColor(cr, color, 0.55);
        cairo_rectangle(cr, 0, 0, 256, 256);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_new_path(cr);
    }
    cairo_new_path(cr);
    FamilyDetails(cr, family, dark, light, pixel);
    if (mode == Mode::Horror) {  // a crack across the shape
        SetColor(cr, Hex(0x0a0004), 0.85);
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, 150, 40);
        cairo_line_to(cr, 134, 86);
        cairo_line_to(cr, 156, 112);
        cairo_line_to(cr, 128, 160);
        cairo_stroke(cr);
    }
    // The move is needed because a conditional expression does not move a local by itself and
    // would ask for a copy.
    return pixel ? canvas.Upscaled(8) : std::move(canvas);
}

}  // namespace ContentGen
