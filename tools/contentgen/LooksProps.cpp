// Stage props and interface pictures: speaker, lights, step bar, tray button,
// tutorial hand, the home screen's title and mode buttons, the performer
// panel's icons, the reset and back buttons, the stage floor and tray panel.
// Pictures that the game tints (tray button, step bar, panel, floor) are drawn
// in white and light greys.

#include <cairo.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Looks.h"

namespace ContentGen {

namespace {

// Draws each picture on a fresh cairo canvas and writes the whole set out as PNG files. A picture
// function takes at most one choice, such as lit or horror, and returns its finished Canvas, so no
// drawing state passes from one picture to the next. WriteProps runs them in a fixed order and
// takes each file's name from the entry at the same position in PropPaths, so the two lists must
// change together. Inside a function the order of calls matters: later paint covers earlier paint,
// a plain fill or stroke uses up the path, and the _preserve forms keep it for the next step.
const Rgb INK = Hex(0x1d1a22);

Canvas Speaker() {
    Canvas c(256, 384);
    cairo_t* cr = c.cr();
    RoundedRect(cr, 8, 8, 240, 368, 24);
    SetColor(cr, INK);
    cairo_fill_preserve(cr);
    SetVerticalGradient(cr, 8, Hex(0x3c3846), 376, Hex(0x24212c));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // Each pair is a cone's centre height and outer radius. Three discs are laid largest first,
    // because each one covers the middle of the one before and leaves a ring of it showing.
    for (auto [cy, r] : {std::pair{96.0, 44.0}, std::pair{256.0, 92.0}}) {
        cairo_arc(cr, 128, cy, r, 0, 2 * M_PI);
        SetColor(cr, Hex(0x5a5666));
        cairo_fill(cr);
        // For the large cone this gives 92 * 0.82 = 75.4 pixels, about the radius of 76 that
        // SpeakerCone draws. Change the two together, or the pulsing cone no longer fits the dark
        // disc under it.
        cairo_arc(cr, 128, cy, r * 0.82, 0, 2 * M_PI);
        SetColor(cr, Hex(0x101014));
        cairo_fill(cr);
        cairo_arc(cr, 128, cy, r * 0.3, 0, 2 * M_PI);
        SetColor(cr, Hex(0x44404e));
        cairo_fill(cr);
    }
    return c;
}

// The woofer's cone alone: the playing animation pulses it over the cabinet.
Canvas SpeakerCone() {
    Canvas c(192, 192);
    cairo_t* cr = c.cr();
    cairo_pattern_t* p = cairo_pattern_create_radial(96, 96, 8, 96, 96, 76);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.35, 0.33, 0.4);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.06, 0.06, 0.08);
    cairo_set_source(cr, p);
    cairo_arc(cr, 96, 96, 76, 0, 2 * M_PI);
    cairo_fill(cr);
    // The context holds its own reference to the pattern once it is the source, so this gives back
    // only the reference the create call returned.
    cairo_pattern_destroy(p);
    return c;
}

Canvas LightHead(bool horror) {
    Canvas c(160, 160);
    cairo_t* cr = c.cr();
    RoundedRect(cr, 30, 20, 100, 120, 30);
    SetColor(cr, INK);
    cairo_fill(cr);
    // The lens reaches down to y = 110 + 36 = 146, six pixels below the housing's bottom edge at
    // 140, so it stands out of the head.
    cairo_arc(cr, 80, 110, 36, 0, 2 * M_PI);
    SetColor(cr, horror ? Hex(0xff4030) : Hex(0xfff4c0));
    cairo_fill(cr);
    return c;
}

// A cone of light from the top centre downward; the game turns it.
Canvas LightBeam(bool horror) {
    Canvas c(512, 1024);
    cairo_t* cr = c.cr();
    const Rgb l = horror ? Hex(0xc02030) : Hex(0xfff0c0);
    // Both ends have the same colour and only the opacity runs down, from 0.55 to nothing, so the
    // beam fades without changing hue and has no hard edge at the bottom.
    SetVerticalGradient(cr, 0, l, 1024, l, 0.55, 0.0);
    // The beam is 40 pixels wide at the top and the full 512 at the bottom, symmetric about x =
    // 256.
    cairo_move_to(cr, 236, 0);
    cairo_line_to(cr, 276, 0);
    cairo_line_to(cr, 512, 1024);
    cairo_line_to(cr, 0, 1024);
    cairo_close_path(cr);
    cairo_fill(cr);
    return c;
}

Canvas Bulb(bool lit) {
    Canvas c(128, 192);
    cairo_t* cr = c.cr();
    if (lit) {
        cairo_pattern_t* p = cairo_pattern_create_radial(64, 120, 10, 64, 120, 64);
        // Both stops share one colour and differ only in alpha, so the glow thins out without
        // darkening. It is painted first so that the cord, cap and bulb lie on top.
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.9, 0.6, 0.8);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.9, 0.6, 0);
        cairo_set_source(cr, p);
        // Paint covers the whole canvas, but a gradient continues its last stop past the outer
        // circle, and that stop is fully clear. The radius of 64 just reaches the left and right
        // edges.
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    }
    SetColor(cr, INK);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, 64, 0);
    cairo_line_to(cr, 64, 70);
    cairo_stroke(cr);
    cairo_rectangle(cr, 50, 70, 28, 22);
    cairo_fill(cr);
    cairo_arc(cr, 64, 120, 30, 0, 2 * M_PI);
    SetColor(cr, lit ? Hex(0xfff2b0) : Hex(0x6a6458));
    cairo_fill_preserve(cr);
    SetColor(cr, INK);
    // The line width of 4 set for the cord still applies here.
    cairo_stroke(cr);
    return c;
}

Canvas StepSegment(bool on) {
    Canvas c(96, 40);
    cairo_t* cr = c.cr();
    RoundedRect(cr, 3, 3, 90, 34, 12);
    SetColor(cr, INK, 0.6);
    cairo_set_line_width(cr, 4);
    // The outline goes down before the fill, so the fill covers the inner half of the 4 pixel line
    // and about 2 pixels remain outside. The off fill is partly clear, so there the inner half
    // still shows through faintly.
    cairo_stroke_preserve(cr);
    if (on) SetVerticalGradient(cr, 3, Hex(0xffffff), 37, Hex(0xd8d8d8));
    else SetColor(cr, Hex(0x707070), 0.7);
    cairo_fill(cr);
    return c;
}

Canvas TrayButton() {
    Canvas c(192, 192);
    cairo_t* cr = c.cr();
    // The shadow is the face's own shape moved down 8 pixels. It ends at y = 188 and the face at
    // 180, so only a strip along the bottom stays visible.
    RoundedRect(cr, 8, 12, 176, 176, 36);
    SetColor(cr, Hex(0x000000), 0.3);
    cairo_fill(cr);
    RoundedRect(cr, 8, 4, 176, 176, 36);
    SetVerticalGradient(cr, 4, Hex(0xffffff), 180, Hex(0xc8c8c8));
    cairo_fill_preserve(cr);
    SetColor(cr, Hex(0x808080));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    return c;
}

Canvas Lock() {
    Canvas c(96, 112);
    cairo_t* cr = c.cr();
    cairo_set_line_width(cr, 12);
    // With y pointing down, angles grow clockwise on screen, so pi to 2 pi is the upper half
    // circle, from (24, 44) over the top to (72, 44). The two legs run on to y = 56, where the
    // body, starting at 52, hides their ends.
    cairo_arc(cr, 48, 44, 24, M_PI, 2 * M_PI);
    cairo_line_to(cr, 72, 56);
    cairo_move_to(cr, 24, 56);
    cairo_line_to(cr, 24, 44);
    SetColor(cr, Hex(0xb0b4bc));
    cairo_stroke(cr);
    RoundedRect(cr, 10, 52, 76, 56, 12);
    SetColor(cr, Hex(0xf0c030));
    cairo_fill_preserve(cr);
    SetColor(cr, INK);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // The keyhole is a disc and a slot, both filled with the ink still set from the outline.
    cairo_arc(cr, 48, 76, 8, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_rectangle(cr, 45, 78, 6, 18);
    cairo_fill(cr);
    return c;
}

// A pointing hand, the fingertip at the top left, for the tutorial.
Canvas Hand() {
    Canvas c(192, 224);
    cairo_t* cr = c.cr();
    // Builds the whole hand as one path of overlapping parts. It is called twice because the
    // stroke uses up the path before the fill needs it.
    auto shape = [&] {
        cairo_new_path(cr);
        RoundedRect(cr, 40, 8, 36, 120, 18);      // pointing finger
        RoundedRect(cr, 40, 96, 128, 112, 36);    // palm and folded fingers
        RoundedRect(cr, 76, 84, 30, 60, 15);
        RoundedRect(cr, 104, 92, 30, 56, 15);
        RoundedRect(cr, 132, 100, 30, 52, 15);
    };
    shape();
    SetColor(cr, INK);
    cairo_set_line_width(cr, 10);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Every part gets its full outline here, including the edges that cross inside the hand. The
    // white fill that follows covers those and the inner half of the outer line, leaving one
    // silhouette with a border of about 5 pixels.
    cairo_stroke(cr);
    shape();
    SetColor(cr, Hex(0xffffff));
    cairo_fill(cr);
    SetColor(cr, Hex(0xd8d8e0));
    RoundedRect(cr, 48, 180, 112, 20, 10);
    cairo_fill(cr);
    return c;
}

// Lettering from a 5×7 block font: no system fonts,
// so the pictures do not change with what is installed.
const char* Glyph(char c) {
    // A glyph is 35 characters, seven rows of five from the top down, with '#' for a filled block.
    // A character without a case falls to the blank glyph: it draws nothing but still takes up its
    // width, so new wording may need new cases.
    switch (c) {
        case 'A': return ".###.#...##...#######...##...##...#";
        case 'B': return "####.#...##...#####.#...##...#####.";
        case 'E': return "######....#....####.#....#....#####";
        case 'G': return ".#####....#....#..###...##...#.###.";
        case 'H': return "#...##...##...#######...##...##...#";
        case 'K': return "#...##..#.#.#..##...#.#..#..#.#...#";
        case 'L': return "#....#....#....#....#....#....#####";
        case 'M': return "#...###.###.#.##...##...##...##...#";
        case 'N': return "#...###..##.#.##..###...##...##...#";
        case 'O': return ".###.#...##...##...##...##...#.###.";
        case 'R': return "####.#...##...#####.#.#..#..#.#...#";
        case 'S': return ".#####....#.....###.....#....#####.";
        case 'T': return "#####..#....#....#....#....#....#..";
        case 'V': return "#...##...##...##...##...#.#.#...#..";
        default: return "...................................";
    }
}

// Adds the text's blocks to the path, centred on (cx, cy), `cell` pixels a block.
void Text(cairo_t* cr, const std::string& text, double cx, double cy, double cell) {
    // A letter is five blocks wide plus one block of gap. The gap after the last letter is taken
    // off before centring: nine letters at cell 22 are 9 * 132 - 22 = 1166 wide, so around cx =
    // 600 they start at x = 17.
    const double advance = 6 * cell;
    const double x0 = cx - (text.size() * advance - cell) / 2, y0 = cy - 3.5 * cell;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char can hold.
        const char* g = Glyph(static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))));
        // k % 5 is the column and k / 5 the row, so k = 7 is the third block of the second row.
        // Each block is grown by half a pixel on every side, so neighbours overlap and no thin
        // seams show between them.
        for (int k = 0; k < 35; ++k)
            if (g[k] == '#')
                cairo_rectangle(cr, x0 + i * advance + (k % 5) * cell - 0.5, y0 + (k / 5) * cell - 0.5, cell + 1,
                                cell + 1);
    }
}

Canvas Title() {
    Canvas c(1200, 320);
    cairo_t* cr = c.cr();
    Text(cr, "BEATSTAGE", 600, 160, 22);
    SetColor(cr, INK);
    cairo_set_line_width(cr, 24);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The line reaches 12 pixels to each side of a block's edge, and the fill then hides what
    // falls inside the letters. Letters stand 21 pixels apart after the half-pixel growth, so the
    // outlines of two neighbours meet and close the gap with ink.
    cairo_stroke_preserve(cr);
    SetVerticalGradient(cr, 60, Hex(0xffe060), 260, Hex(0xff5a8a));
    cairo_fill(cr);
    return c;
}

Canvas ModeButton(Mode mode) {
    Canvas c(520, 200);
    cairo_t* cr = c.cr();
    const Rgb top = mode == Mode::Horror ? Hex(0x6a1020) : mode == Mode::Vesko ? Hex(0x30c0a0) : Hex(0x4a80f0);
    const Rgb bottom = Scale(top, 0.6);
    // Turning off antialiasing together with a corner radius of 0 gives this mode a hard-edged,
    // blocky button. The setting stays on for the lettering too.
    if (mode == Mode::Vesko) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    RoundedRect(cr, 8, 16, 504, 176, mode == Mode::Vesko ? 0 : 40);
    SetColor(cr, Hex(0x000000), 0.35);
    cairo_fill(cr);
    RoundedRect(cr, 8, 6, 504, 176, mode == Mode::Vesko ? 0 : 40);
    SetVerticalGradient(cr, 6, top, 182, bottom);
    cairo_fill_preserve(cr);
    SetColor(cr, INK);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    // Text only adds to the path, so it relies on the stroke above having cleared the button's
    // outline. The height of 94 is the middle of the face, which runs from 6 to 182.
    Text(cr, Info(mode).name, 340, 94, 9);
    SetColor(cr, Hex(0xffffff));
    cairo_fill(cr);
    // The mode's look in miniature beside its name.
    Canvas icon = DrawIcon(mode, mode == Mode::Horror ? Kind::Red : mode == Mode::Vesko ? Kind::Computer : Kind::Blue);
    // Save and restore keep the move and scale to the icon alone. The icon lands at x 28 to 156
    // and y 30 to 158, centred on y = 94 like the name, whatever ICON_SIZE is.
    cairo_save(cr);
    cairo_translate(cr, 28, 30);
    cairo_scale(cr, 128.0 / ICON_SIZE, 128.0 / ICON_SIZE);
    cairo_surface_t* s = cairo_get_target(icon.cr());
    // Finishes any pending drawing on the icon's surface before it is read as a source.
    cairo_surface_flush(s);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return c;
}


// Interface icons: white on clear, so the panel and buttons can tint them
// (the panel colours the sound icon while muted, the headphone while solo).
constexpr int UI_ICON = 128;
const Rgb WHITE = Hex(0xffffff);

// Strokes the current path and uses it up. The width, round caps and round joins stay set on the
// context afterwards.
void IconStroke(cairo_t* cr, double width) {
    SetColor(cr, WHITE);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// A loudspeaker with two sound waves.
Canvas SoundIcon() {
    Canvas c(UI_ICON, UI_ICON);
    cairo_t* cr = c.cr();
    cairo_move_to(cr, 14, 48);
    cairo_line_to(cr, 38, 48);
    cairo_line_to(cr, 66, 22);
    cairo_line_to(cr, 66, 106);
    cairo_line_to(cr, 38, 80);
    cairo_line_to(cr, 14, 80);
    cairo_close_path(cr);
    SetColor(cr, WHITE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    for (double r : {22.0, 42.0}) {
        // Without a new sub-path, cairo would draw a straight line from the end of the first wave
        // to the start of the second.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 68, 64, r, -M_PI / 4, M_PI / 4);
    }
    IconStroke(cr, 10);
    return c;
}

Canvas HeadphoneIcon() {
    Canvas c(UI_ICON, UI_ICON);
    cairo_t* cr = c.cr();
    cairo_arc(cr, 64, 72, 44, M_PI, 2 * M_PI);
    IconStroke(cr, 11);
    // The cups span 12 to 40 and 88 to 116, mirrored about x = 64, and cover the round ends of the
    // band at x = 20 and 108.
    for (double x : {12.0, 88.0}) {
        RoundedRect(cr, x, 66, 28, 46, 10);
        SetColor(cr, WHITE);
        cairo_fill(cr);
    }
    return c;
}

Canvas CloseIcon() {
    Canvas c(UI_ICON, UI_ICON);
    cairo_t* cr = c.cr();
    cairo_move_to(cr, 32, 32);
    cairo_line_to(cr, 96, 96);
    cairo_move_to(cr, 96, 32);
    cairo_line_to(cr, 32, 96);
    IconStroke(cr, 18);
    return c;
}

// An arc of most of a circle, clockwise, ending in an arrowhead: "start over".
Canvas ResetIcon() {
    Canvas c(UI_ICON, UI_ICON);
    cairo_t* cr = c.cr();
    const double cx = 64, cy = 66, r = 38;
    // The arc starts at -63 degrees, upper right, and sweeps 279 degrees clockwise to 216 degrees,
    // upper left, which leaves the gap at the top for the arrowhead.
    const double start = -0.35 * M_PI, end = start + 1.55 * M_PI;
    cairo_arc(cr, cx, cy, r, start, end);
    IconStroke(cr, 14);
    // The head points along the arc's direction at its end.
    const double px = cx + r * std::cos(end), py = cy + r * std::sin(end);
    // (tx, ty) is the unit direction of travel at the arc's end and (nx, ny) points outward from
    // the centre. At 216 degrees the travel is about (0.59, -0.81), up and to the right.
    const double tx = -std::sin(end), ty = std::cos(end);  // clockwise on screen
    const double nx = std::cos(end), ny = std::sin(end);
    // The tip lies 22 pixels ahead of the arc's end and the base 4 pixels behind it, reaching 20
    // to either side, so the head hides the stroke's round cap.
    cairo_move_to(cr, px + tx * 22, py + ty * 22);
    cairo_line_to(cr, px + nx * 20 - tx * 4, py + ny * 20 - ty * 4);
    cairo_line_to(cr, px - nx * 20 - tx * 4, py - ny * 20 - ty * 4);
    cairo_close_path(cr);
    SetColor(cr, WHITE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 4);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    return c;
}

// A ring around a disc: "record". The scene tints it.
Canvas RecordIcon() {
    Canvas c(UI_ICON, UI_ICON);
    cairo_t* cr = c.cr();
    cairo_arc(cr, 64, 64, 46, 0, 2 * M_PI);
    IconStroke(cr, 10);
    // The ring's inner edge is at 46 - 5 = 41, so a clear gap of 13 pixels separates it from the
    // disc.
    cairo_arc(cr, 64, 64, 28, 0, 2 * M_PI);
    SetColor(cr, WHITE);
    cairo_fill(cr);
    return c;
}

// The small light that shows a recording is running; the scene tints it red.
Canvas RecordDot() {
    Canvas c(64, 64);
    cairo_t* cr = c.cr();
    cairo_arc(cr, 32, 32, 28, 0, 2 * M_PI);
    SetColor(cr, WHITE);
    cairo_fill_preserve(cr);
    SetColor(cr, Hex(0x000000), 0.35);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    return c;
}

Canvas BackIcon() {
    Canvas c(UI_ICON, UI_ICON);
    cairo_t* cr = c.cr();
    cairo_move_to(cr, 102, 64);
    cairo_line_to(cr, 30, 64);
    cairo_move_to(cr, 62, 30);
    cairo_line_to(cr, 28, 64);
    cairo_line_to(cr, 62, 98);
    IconStroke(cr, 16);
    return c;
}

// The disc behind the reset and back icons: light, with a shadow under it.
Canvas RoundButton() {
    Canvas c(160, 160);
    cairo_t* cr = c.cr();
    cairo_arc(cr, 80, 86, 72, 0, 2 * M_PI);
    SetColor(cr, Hex(0x000000), 0.3);
    cairo_fill(cr);
    cairo_arc(cr, 80, 78, 72, 0, 2 * M_PI);
    SetVerticalGradient(cr, 6, Hex(0xffffff), 150, Hex(0xd4d4d4));
    cairo_fill_preserve(cr);
    SetColor(cr, Hex(0x9a9a9a));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    return c;
}

// The bar the performer panel's three buttons sit on; the scene tints it.
Canvas PanelBackground() {
    Canvas c(420, 150);
    cairo_t* cr = c.cr();
    // The radius of 68 is half the height of 136, which makes both ends full half circles.
    RoundedRect(cr, 4, 10, 412, 136, 68);
    SetColor(cr, Hex(0x000000), 0.25);
    cairo_fill(cr);
    RoundedRect(cr, 4, 4, 412, 136, 68);
    SetColor(cr, Hex(0xffffff));
    cairo_fill_preserve(cr);
    SetColor(cr, Hex(0xc8c8c8));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    return c;
}

// Soft white light fading to nothing at the edge, for the flickering light.
Canvas FlickerGlow() {
    Canvas c(512, 512);
    cairo_t* cr = c.cr();
    cairo_pattern_t* p = cairo_pattern_create_radial(256, 256, 0, 256, 256, 256);
    // A Gaussian falloff pulled down to exactly zero at the rim.
    const double edge = std::exp(-4.0);
    // Cairo blends in straight lines between stops, so nine of them trace the curve. At t = 0.5, a
    // = (0.368 - 0.018) / 0.982 = 0.356, an opacity of 0.32. Reaching zero at t = 1 matters
    // because the last stop also fills the corners, where any remainder would show the picture's
    // square shape.
    for (int i = 0; i <= 8; ++i) {
        const double t = i / 8.0;
        const double a = (std::exp(-4.0 * t * t) - edge) / (1 - edge);
        cairo_pattern_add_color_stop_rgba(p, t, 1, 1, 1, 0.9 * a);
    }
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    return c;
}

// Boards seen from the front, lit from above, with a darker lip at the front.
Canvas StageFloor() {
    Canvas c(1920, 200);
    cairo_t* cr = c.cr();
    const double top = 8, lip = 168;
    SetVerticalGradient(cr, top, Hex(0xb4b4b4), lip, Hex(0xe8e8e8));
    cairo_rectangle(cr, 0, top, 1920, lip - top);
    cairo_fill(cr);
    // Rows of boards, nearer rows taller; seams staggered row by row.
    const double rows[] = {8, 34, 64, 98, 134, 168};
    SetColor(cr, Hex(0x8c8c8c));
    cairo_set_line_width(cr, 3);
    // Six edges make five rows, so the loop stops one short to keep rows[i + 1] in range. The
    // first and last edges repeat the values of top and lip and must change with them.
    for (int i = 0; i + 1 < 6; ++i) {
        cairo_move_to(cr, 0, rows[i + 1]);
        cairo_line_to(cr, 1920, rows[i + 1]);
        const double length = 260 + 60 * i;
        // Odd rows start half a board further along: row 0 has its first seam at 40, and row 1,
        // with boards of 320, at 160 + 40 = 200.
        for (double x = (i % 2) * length / 2 + 40; x < 1920; x += length) {
            cairo_move_to(cr, x, rows[i]);
            cairo_line_to(cr, x, rows[i + 1]);
        }
    }
    cairo_stroke(cr);
    SetColor(cr, Hex(0xffffff));
    cairo_rectangle(cr, 0, 0, 1920, top);
    cairo_fill(cr);
    SetVerticalGradient(cr, lip, Hex(0x7a7a7a), 200, Hex(0x505050));
    cairo_rectangle(cr, 0, lip, 1920, 200 - lip);
    cairo_fill(cr);
    return c;
}

// The panel the tray's buttons sit on, across the bottom of the screen.
Canvas TrayPanel() {
    Canvas c(1920, 280);
    cairo_t* cr = c.cr();
    // Traces the panel with its top edge at y: rounded corners above, square ones on the canvas's
    // bottom edge. The shadow is drawn at 0 and the face at 8, so the shadow shows as a thin band
    // along the top.
    auto shape = [&](double y) {
        cairo_new_path(cr);
        const double r = 48;
        cairo_move_to(cr, 0, 280);
        cairo_line_to(cr, 0, y + r);
        cairo_arc(cr, r, y + r, r, M_PI, 1.5 * M_PI);
        cairo_line_to(cr, 1920 - r, y);
        cairo_arc(cr, 1920 - r, y + r, r, 1.5 * M_PI, 2 * M_PI);
        cairo_line_to(cr, 1920, 280);
        cairo_close_path(cr);
    };
    shape(0);
    SetColor(cr, Hex(0x000000), 0.2);
    cairo_fill(cr);
    shape(8);
    SetVerticalGradient(cr, 8, Hex(0xffffff), 280, Hex(0xdedede));
    cairo_fill(cr);
    SetColor(cr, Hex(0xf8f8f8));
    cairo_rectangle(cr, 48, 16, 1824, 4);
    cairo_fill(cr);
    return c;
}

}  // namespace

// Pairs each picture's key with its path, without the extension. The order is part of the
// contract, since WriteProps matches entries by position. The list is built on the first call and
// the same one is returned by reference from then on.
const std::vector<std::pair<std::string, std::string>>& PropPaths() {
    static const std::vector<std::pair<std::string, std::string>> PATHS = {
        {"speaker", "sprites/props/speaker"},
        {"speakerCone", "sprites/props/speaker-cone"},
        {"turningLightHead", "sprites/props/light-head"},
        {"turningLightBeam", "sprites/props/light-beam"},
        {"turningLightHeadHorror", "sprites/props/light-head-horror"},
        {"turningLightBeamHorror", "sprites/props/light-beam-horror"},
        {"flickerLightOn", "sprites/props/bulb-on"},
        {"flickerLightOff", "sprites/props/bulb-off"},
        {"stepOn", "sprites/ui/step-on"},
        {"stepOff", "sprites/ui/step-off"},
        {"trayButton", "sprites/ui/tray-button"},
        {"trayLock", "sprites/ui/lock"},
        {"hand", "sprites/ui/hand"},
        {"title", "sprites/ui/title"},
        {"modeNormal", "sprites/ui/mode-normal"},
        {"modeHorror", "sprites/ui/mode-horror"},
        {"modeVesko", "sprites/ui/mode-vesko"},
        {"panelSound", "sprites/ui/panel-sound"},
        {"panelHeadphone", "sprites/ui/panel-headphone"},
        {"panelClose", "sprites/ui/panel-close"},
        {"panelBackground", "sprites/ui/panel-background"},
        {"buttonReset", "sprites/ui/button-reset"},
        {"buttonBack", "sprites/ui/button-back"},
        {"buttonRecord", "sprites/ui/button-record"},
        {"recordDot", "sprites/ui/record-dot"},
        {"buttonRound", "sprites/ui/button-round"},
        {"flickerGlow", "sprites/ui/flicker-glow"},
        {"stageFloor", "sprites/ui/stage-floor"},
        {"trayPanel", "sprites/ui/tray-panel"},
    };
    return PATHS;
}

void WriteProps(const std::filesystem::path& out) {
    // Must follow the order of PropPaths entry by entry. Functions with a parameter are wrapped in
    // lambdas that fix the choice, so every element can be called without arguments.
    const std::vector<std::function<Canvas()>> draw = {
        Speaker,
        SpeakerCone,
        [] { return LightHead(false); },
        [] { return LightBeam(false); },
        [] { return LightHead(true); },
        [] { return LightBeam(true); },
        [] { return Bulb(true); },
        [] { return Bulb(false); },
        [] { return StepSegment(true); },
        [] { return StepSegment(false); },
        TrayButton,
        Lock,
        Hand,
        Title,
        [] { return ModeButton(Mode::Normal); },
        [] { return ModeButton(Mode::Horror); },
        [] { return ModeButton(Mode::Vesko); },
        SoundIcon,
        HeadphoneIcon,
        CloseIcon,
        PanelBackground,
        ResetIcon,
        BackIcon,
        RecordIcon,
        RecordDot,
        RoundButton,
        FlickerGlow,
        StageFloor,
        TrayPanel,
    };
    // Compares only the counts, before anything is written. Two swapped entries would pass and
    // save each picture under the other's name.
    if (draw.size() != PropPaths().size()) throw std::logic_error("a prop has no picture or no path");
    // Each canvas is a temporary that lives only until its file is written, so the pictures are
    // not all held in memory at once.
    for (size_t i = 0; i < draw.size(); ++i) draw[i]().WritePng(out / (PropPaths()[i].second + ".png"));
}

}  // namespace ContentGen
