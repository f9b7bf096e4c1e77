// Stage backgrounds: a sky, a far skyline and a near stage floor for each
// set, drawn as separate layers so the stage can move them apart.

#include <cairo.h>

#include <cmath>
#include <functional>

#include "Looks.h"
#include "Rng.h"

namespace ContentGen {

namespace {

// Draws three pictures for each of two styles, picked by the horror flag, and writes them as PNG
// files. WriteBackgrounds forks one random stream per picture and hands it by value to Sky, Far or
// Near, each of which paints a new Canvas from back to front and returns it. Only Sky covers its
// whole canvas; the other two leave gaps through which the layer behind can show. Many positions
// are fixed pixel numbers that do not follow W and H, so a change of canvas size means going
// through them.
constexpr double W = BACKGROUND_WIDTH, H = BACKGROUND_HEIGHT;

void Glow(cairo_t* cr, double x, double y, double r, Rgb c, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    // The context keeps this gradient as its source, so a caller has to set a colour before it
    // draws anything else.
    cairo_pattern_destroy(p);
}

Canvas Sky(bool horror, Rng rng) {
    Canvas c(BACKGROUND_WIDTH, BACKGROUND_HEIGHT);
    cairo_t* cr = c.cr();
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, H);
    const Rgb top = horror ? Hex(0x040208) : Hex(0x141c52);
    const Rgb mid = horror ? Hex(0x1c0814) : Hex(0x5a3a94);
    const Rgb low = horror ? Hex(0x4a0f1c) : Hex(0xf08a6a);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, mid.r, mid.g, mid.b);
    cairo_pattern_add_color_stop_rgb(p, 1, low.r, low.g, low.b);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    for (int i = 0; i < 260; ++i) {
        const double x = rng.Range(0, W), y = rng.Range(0, H * 0.6), r = rng.Range(0.8, 2.6);
        // Stars dim towards the horizon. At the lowest row, y = 0.6 H, the factor is 1 - 0.6 /
        // 0.7, about 0.14, so the alpha stays above zero.
        SetColor(cr, Hex(0xffffff), rng.Range(0.3, 0.9) * (1 - y / (H * 0.7)));
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    if (horror) {  // a huge pale moon with a red haze and torn clouds
        Glow(cr, 1420, 300, 420, Hex(0xa01828), 0.35);
        cairo_arc(cr, 1420, 300, 170, 0, 2 * M_PI);
        SetColor(cr, Hex(0xe6dcc8));
        cairo_fill(cr);
        for (int i = 0; i < 9; ++i) {
            cairo_arc(cr, 1420 + rng.Range(-120, 120), 300 + rng.Range(-110, 110), rng.Range(10, 32), 0, 2 * M_PI);
            SetColor(cr, Hex(0xbcb09c), 0.7);
            cairo_fill(cr);
        }
        for (int i = 0; i < 7; ++i) {
            // Starting as far left as -200 lets the edge cut a cloud, and painting after the moon
            // lets clouds cross it.
            const double y = rng.Range(180, 620), x = rng.Range(-200, W);
            RoundedRect(cr, x, y, rng.Range(300, 700), rng.Range(18, 40), 20);
            SetColor(cr, Hex(0x0a0408), 0.75);
            cairo_fill(cr);
        }
    } else {  // a setting sun behind the skyline and soft clouds
        Glow(cr, 960, 900, 700, Hex(0xffc070), 0.55);
        for (int i = 0; i < 10; ++i) {
            const double y = rng.Range(360, 700), x = rng.Range(-200, W);
            RoundedRect(cr, x, y, rng.Range(260, 600), rng.Range(26, 50), 25);
            SetColor(cr, Hex(0xffd0c0), 0.25);
            cairo_fill(cr);
        }
    }
    return c;
}

Canvas Far(bool horror, Rng rng) {
    Canvas c(BACKGROUND_WIDTH, BACKGROUND_HEIGHT);
    cairo_t* cr = c.cr();
    if (!horror) {  // a city skyline with lit windows
        double x = -20;
        // Each building moves x on by at least 90 - 10 = 80, so the loop ends. A negative gap
        // makes the next building overlap the last.
        while (x < W) {
            const double w = rng.Range(90, 200), h = rng.Range(220, 520);
            const double y = H - 260 - h;
            SetColor(cr, Mix(Hex(0x251c48), Hex(0x3a2c66), rng.Uniform()));
            cairo_rectangle(cr, x, y, w, h + 260);
            cairo_fill(cr);
            // Rows stop above H - 300, where Near's floor begins. In a building 90 wide the
            // columns start at 16 and 50; the next, 84, is past the limit of 66, which keeps
            // windows off the right edge.
            for (double wy = y + 24; wy < H - 300; wy += 40)
                for (double wx = x + 16; wx < x + w - 24; wx += 34)
                    if (rng.Chance(0.35)) {
                        cairo_rectangle(cr, wx, wy, 16, 22);
                        SetColor(cr, Hex(0xffd88a), rng.Range(0.5, 0.95));
                        cairo_fill(cr);
                    }
            x += w + rng.Range(-10, 30);
        }
        return c;
    }
    // Rolling hills with bare trees and gravestones.
    const Rgb ink = Hex(0x0d060c);
    cairo_move_to(cr, 0, H);
    // The hill line stays between H - 390 and H - 270: the sine adds up to 40 either way and the
    // random part up to 20. Trees and stones are placed to suit that range.
    for (int i = 0; i <= 24; ++i) cairo_line_to(cr, i * W / 24, H - 330 + 40 * std::sin(i * 0.9) + rng.Range(-20, 20));
    cairo_line_to(cr, W, H);
    cairo_close_path(cr);
    SetColor(cr, ink);
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // A std::function lets the lambda call itself by name. Each call draws one limb and, until
    // depth reaches 0, starts two more, so depth 5 gives 63 limbs per tree. The last are 26 *
    // 0.65^5, about 3 pixels, wide.
    std::function<void(double, double, double, double, double, int)> branch =
        [&](double x, double y, double angle, double len, double width, int depth) {
            // Angles turn anticlockwise with pi / 2 pointing up, hence the minus on y, which grows
            // downwards in cairo.
            const double x2 = x + len * std::cos(angle), y2 = y - len * std::sin(angle);
            cairo_set_line_width(cr, width);
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x2, y2);
            cairo_stroke(cr);
            if (depth == 0) return;
            branch(x2, y2, angle + rng.Range(0.25, 0.6), len * 0.7, width * 0.65, depth - 1);
            branch(x2, y2, angle - rng.Range(0.25, 0.6), len * 0.7, width * 0.65, depth - 1);
        };
    SetColor(cr, ink);
    for (double tx : {180.0, 620.0, 1320.0, 1760.0}) branch(tx, H - 300, M_PI / 2 + rng.Range(-0.1, 0.1), 150, 26, 5);
    for (int i = 0; i < 14; ++i) {
        const double x = rng.Range(40, W - 40), h = rng.Range(50, 90);
        SetColor(cr, ink);
        if (rng.Chance(0.4)) {
            cairo_rectangle(cr, x - 6, H - 300 - h, 12, h + 20);
            cairo_rectangle(cr, x - 26, H - 300 - h * 0.7, 52, 12);
        } else {
            RoundedRect(cr, x - 24, H - 300 - h, 48, h + 30, 24);
        }
        cairo_fill(cr);
    }
    return c;
}

Canvas Near(bool horror, Rng rng) {
    Canvas c(BACKGROUND_WIDTH, BACKGROUND_HEIGHT);
    cairo_t* cr = c.cr();
    const double floorY = H - 300;
    // Spotlight cones from above the stage.
    for (int i = 0; i < 4; ++i) {
        // Centres fall at 240, 720, 1200 and 1680. A cone widens from 60 to 400 pixels, which
        // leaves 80 between neighbours at the floor.
        const double x = 240 + i * 480;
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, floorY);
        const Rgb l = horror ? Hex(0xb02030) : (i % 2 ? Hex(0x80d0ff) : Hex(0xffe080));
        cairo_pattern_add_color_stop_rgba(p, 0, l.r, l.g, l.b, horror ? 0.18 : 0.28);
        cairo_pattern_add_color_stop_rgba(p, 1, l.r, l.g, l.b, 0.02);
        cairo_set_source(cr, p);
        cairo_move_to(cr, x - 30, 0);
        cairo_line_to(cr, x + 30, 0);
        cairo_line_to(cr, x + 200, floorY);
        cairo_line_to(cr, x - 200, floorY);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    // The stage floor: planks in perspective and a lit front edge.
    SetVerticalGradient(cr, floorY, horror ? Hex(0x2a1a16) : Hex(0x8a5a34), H, horror ? Hex(0x0c0806) : Hex(0x4a2c18));
    cairo_rectangle(cr, 0, floorY, W, H - floorY);
    cairo_fill(cr);
    SetColor(cr, Hex(0x000000), 0.35);
    cairo_set_line_width(cr, 3);
    // Lines stand 90 apart at the back and 200 at the front, as if they met about 245 pixels above
    // floorY. All 25 go into one stroke, so the see-through black does not add up.
    for (int i = -12; i <= 12; ++i) {
        cairo_move_to(cr, W / 2 + i * 90, floorY);
        cairo_line_to(cr, W / 2 + i * 200, H);
    }
    cairo_stroke(cr);
    SetColor(cr, horror ? Hex(0x5a2a20) : Hex(0xe0a868));
    cairo_rectangle(cr, 0, floorY - 8, W, 14);
    cairo_fill(cr);
    if (horror) {
        // Cracked boards, and fog drifting over the floor.
        SetColor(cr, Hex(0x000000), 0.8);
        cairo_set_line_width(cr, 4);
        for (int i = 0; i < 8; ++i) {
            double x = rng.Range(0, W), y = floorY + rng.Range(20, 200);
            cairo_move_to(cr, x, y);
            for (int k = 0; k < 4; ++k) {
                x += rng.Range(20, 60);
                y += rng.Range(-20, 30);
                cairo_line_to(cr, x, y);
            }
        }
        cairo_stroke(cr);
        for (int i = 0; i < 40; ++i)
            Glow(cr, rng.Range(-100, W + 100), floorY + rng.Range(-40, 200), rng.Range(120, 260), Hex(0xa8a0b0), 0.1);
        // Cobwebs in the top corners.
        SetColor(cr, Hex(0xd0d0d8), 0.5);
        cairo_set_line_width(cr, 2);
        for (int side : {0, 1}) {
            // dir mirrors the web for the right corner. Seven spokes cover 0 to 90 degrees in
            // steps of 15, and the rings are straight pieces between them. The single stroke at
            // the end keeps crossings from turning brighter.
            const double cx = side ? W : 0, dir = side ? -1 : 1;
            for (int k = 0; k <= 6; ++k) {
                const double a = k * M_PI / 12;
                cairo_move_to(cr, cx, 0);
                cairo_line_to(cr, cx + dir * 320 * std::cos(a), 320 * std::sin(a));
            }
            for (double r = 60; r <= 300; r += 60) {
                for (int k = 0; k <= 6; ++k) {
                    const double a = k * M_PI / 12;
                    const double x = cx + dir * r * std::cos(a), y = r * std::sin(a);
                    if (k == 0) cairo_move_to(cr, x, y);
                    else cairo_line_to(cr, x, y);
                }
            }
        }
        cairo_stroke(cr);
    } else {
        // Footlights along the front edge.
        for (int i = 0; i < 12; ++i) Glow(cr, 80 + i * 160, floorY + 4, 40, Hex(0xfff0b0), 0.8);
    }
    return c;
}

}  // namespace

// Layer names from back to front, ended by a null pointer. They match the file names that
// WriteBackgrounds writes, so a new layer has to be added in both places.
const char* const* BackgroundLayers() {
    static const char* const LAYERS[] = {"sky", "far", "near", nullptr};
    return LAYERS;
}

void WriteBackgrounds(const std::filesystem::path& out, uint64_t seed) {
    const Rng rng(seed ^ 0xB4C6600Dull);
    for (bool horror : {false, true}) {
        const std::filesystem::path folder = out / "sprites" / "backgrounds" / (horror ? "horror" : "normal");
        // Every picture forks with a number of its own, so extra random draws in one do not shift
        // the others. A new picture needs a number not used here yet.
        Sky(horror, rng.Fork(horror ? 11 : 1)).WritePng(folder / "sky.png");
        Far(horror, rng.Fork(horror ? 12 : 2)).WritePng(folder / "far.png");
        Near(horror, rng.Fork(horror ? 13 : 3)).WritePng(folder / "near.png");
    }
}

}  // namespace ContentGen
