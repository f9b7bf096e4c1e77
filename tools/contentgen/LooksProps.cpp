// Stage props and interface pictures: speaker, lights, step bar, tray button,
// tutorial hand, and the home screen's title and mode buttons. Pictures that
// the game tints (tray button, step bar) are drawn in light greys.

#include <cairo.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Looks.h"

namespace ContentGen {

namespace {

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
    for (auto [cy, r] : {std::pair{96.0, 44.0}, std::pair{256.0, 92.0}}) {
        cairo_arc(cr, 128, cy, r, 0, 2 * M_PI);
        SetColor(cr, Hex(0x5a5666));
        cairo_fill(cr);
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
    cairo_pattern_destroy(p);
    return c;
}

Canvas LightHead(bool horror) {
    Canvas c(160, 160);
    cairo_t* cr = c.cr();
    RoundedRect(cr, 30, 20, 100, 120, 30);
    SetColor(cr, INK);
    cairo_fill(cr);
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
    SetVerticalGradient(cr, 0, l, 1024, l, 0.55, 0.0);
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
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.9, 0.6, 0.8);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.9, 0.6, 0);
        cairo_set_source(cr, p);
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
    cairo_stroke(cr);
    return c;
}

Canvas StepSegment(bool on) {
    Canvas c(96, 40);
    cairo_t* cr = c.cr();
    RoundedRect(cr, 3, 3, 90, 34, 12);
    SetColor(cr, INK, 0.6);
    cairo_set_line_width(cr, 4);
    cairo_stroke_preserve(cr);
    if (on) SetVerticalGradient(cr, 3, Hex(0xffffff), 37, Hex(0xd8d8d8));
    else SetColor(cr, Hex(0x707070), 0.7);
    cairo_fill(cr);
    return c;
}

Canvas TrayButton() {
    Canvas c(192, 192);
    cairo_t* cr = c.cr();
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
    const double advance = 6 * cell;
    const double x0 = cx - (text.size() * advance - cell) / 2, y0 = cy - 3.5 * cell;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* g = Glyph(static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))));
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
    Text(cr, Info(mode).name, 340, 94, 9);
    SetColor(cr, Hex(0xffffff));
    cairo_fill(cr);
    // The mode's look in miniature beside its name.
    Canvas icon = DrawIcon(mode, mode == Mode::Horror ? Kind::Red : mode == Mode::Vesko ? Kind::Computer : Kind::Blue);
    cairo_save(cr);
    cairo_translate(cr, 28, 30);
    cairo_scale(cr, 128.0 / ICON_SIZE, 128.0 / ICON_SIZE);
    cairo_surface_t* s = cairo_get_target(icon.cr());
    cairo_surface_flush(s);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return c;
}

}  // namespace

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
    };
    return PATHS;
}

void WriteProps(const std::filesystem::path& out) {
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
    };
    for (size_t i = 0; i < draw.size(); ++i) draw[i]().WritePng(out / (PropPaths()[i].second + ".png"));
}

}  // namespace ContentGen
