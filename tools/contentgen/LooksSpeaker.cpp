// The stage speaker as a skeleton, so its cones can move: a cabinet, a woofer,
// a tweeter and a status LED, each on its own bone, with a slow breathing idle
// and a playing loop that pumps on the quarters of the bar.

#include <cairo.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "AtomicWrite.h"
#include "Looks.h"

namespace ContentGen {

namespace {

using Json = nlohmann::ordered_json;

const Rgb INK = Hex(0x1d1a22);

constexpr int CABINET_W = 256, CABINET_H = 384;
// Cone centres and radii in cabinet pixels (origin top-left, y down).
constexpr double WOOFER_Y = 256, WOOFER_R = 92;
constexpr double TWEETER_Y = 100, TWEETER_R = 46;
constexpr double LED_X = 212, LED_Y = 34;

Canvas Cabinet() {
    Canvas c(CABINET_W, CABINET_H);
    cairo_t* cr = c.cr();
    RoundedRect(cr, 6, 6, CABINET_W - 12, CABINET_H - 12, 24);
    SetVerticalGradient(cr, 6, Hex(0x34303e), CABINET_H - 6, Hex(0x1c1a22));
    cairo_fill_preserve(cr);
    SetColor(cr, Hex(0x4a4656));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // Screws in the corners and the recesses the cones sit in.
    for (auto [x, y] : {std::pair{30.0, 30.0}, std::pair{226.0, 354.0}, std::pair{30.0, 354.0}}) {
        cairo_arc(cr, x, y, 6, 0, 2 * M_PI);
        SetColor(cr, Hex(0x5e5a6a));
        cairo_fill(cr);
    }
    for (auto [cy, r] : {std::pair{TWEETER_Y, TWEETER_R}, std::pair{WOOFER_Y, WOOFER_R}}) {
        cairo_arc(cr, CABINET_W / 2.0, cy, r + 8, 0, 2 * M_PI);
        SetColor(cr, Hex(0x5a5666));
        cairo_fill(cr);
        cairo_arc(cr, CABINET_W / 2.0, cy, r + 2, 0, 2 * M_PI);
        SetColor(cr, Hex(0x0c0c10));
        cairo_fill(cr);
    }
    // The LED's bezel; the light itself is a part of its own.
    cairo_arc(cr, LED_X, LED_Y, 12, 0, 2 * M_PI);
    SetColor(cr, Hex(0x101014));
    cairo_fill(cr);
    return c;
}

// A cone: rubber surround, the paper cone shaded toward its centre, a dust cap.
Canvas Cone(double radius) {
    const int size = static_cast<int>(std::ceil(radius * 2 + 4));
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    const double m = size / 2.0;
    cairo_arc(cr, m, m, radius, 0, 2 * M_PI);
    SetColor(cr, Hex(0x2a2832));
    cairo_fill(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(m - radius * 0.15, m - radius * 0.15, radius * 0.05, m, m,
                                                     radius * 0.86);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.42, 0.40, 0.48);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.07, 0.07, 0.09);
    cairo_set_source(cr, p);
    cairo_arc(cr, m, m, radius * 0.86, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_arc(cr, m, m, radius * 0.3, 0, 2 * M_PI);
    SetVerticalGradient(cr, m - radius * 0.3, Hex(0x5c5868), m + radius * 0.3, Hex(0x2c2a34));
    cairo_fill(cr);
    return c;
}

Canvas Led() {
    Canvas c(32, 32);
    cairo_t* cr = c.cr();
    cairo_pattern_t* p = cairo_pattern_create_radial(16, 16, 2, 16, 16, 16);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.7, 1.0, 0.8, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.45, 0.2, 0.95, 0.5, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.2, 0.95, 0.5, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    return c;
}

// Keys at fractions of `length`; the last must repeat the first so the loop
// shows no jump.
using Keys = std::vector<std::pair<double, Json>>;

Json KeyTrack(double length, const Keys& keys) {
    Json out = Json::array();
    for (const auto& [t, v] : keys) out.push_back({{"time", std::round(t * length * 1e6) / 1e6}, {"value", v}});
    return out;
}

Json Factors(double x, double y) { return Json::array({x, y}); }

// On each of `hits` evenly spaced hits: out to `peak` quickly, back to rest
// over a third of the gap, then still until the next hit.
Keys Pump(int hits, Json rest, Json peak) {
    Keys k;
    for (int i = 0; i < hits; ++i) {
        const double at = static_cast<double>(i) / hits, gap = 1.0 / hits;
        k.emplace_back(at, rest);
        k.emplace_back(at + gap * 0.08, peak);
        k.emplace_back(at + gap * 0.4, rest);
    }
    k.emplace_back(1.0, rest);
    return k;
}

Keys Breath(Json rest, Json full) { return {{0, rest}, {0.5, full}, {1, rest}}; }

}  // namespace

void WriteSpeaker(const std::filesystem::path& out) {
    AtlasPacker packer(512, 512);
    const double ppu = SPEAKER_PIXELS_PER_UNIT;
    Json attachments = Json::object();
    auto part = [&](const char* name, const Canvas& picture) {
        const Region r = packer.Add(picture);
        attachments[name] = {{"region", {r.x, r.y, r.w, r.h}}, {"offset", {0, 0}}, {"size", {r.w / ppu, r.h / ppu}}};
    };
    part("cabinet", Cabinet());
    part("woofer", Cone(WOOFER_R));
    part("tweeter", Cone(TWEETER_R));
    part("led", Led());
    // The cabinet is drawn about its own middle, which sits half its height
    // above the bone (and origin) at its bottom, so squashing it keeps it on
    // the floor.
    attachments["cabinet"]["offset"] = {0, CABINET_H / 2.0 / ppu};

    auto fromBottom = [&](double x, double y) {
        return Json::array({(x - CABINET_W / 2.0) / ppu, (CABINET_H - y) / ppu});
    };
    Json root;
    root["atlas"] = SPEAKER_ATLAS;
    root["bones"] = Json::array({
        {{"name", "root"}},
        {{"name", "cabinet"}, {"parent", "root"}},
        {{"name", "woofer"}, {"parent", "cabinet"}, {"position", fromBottom(CABINET_W / 2.0, WOOFER_Y)}},
        {{"name", "tweeter"}, {"parent", "cabinet"}, {"position", fromBottom(CABINET_W / 2.0, TWEETER_Y)}},
        {{"name", "led"}, {"parent", "cabinet"}, {"position", fromBottom(LED_X, LED_Y)}},
    });
    Json slots = Json::array();
    for (const char* s : {"cabinet", "woofer", "tweeter", "led"})
        slots.push_back({{"name", s}, {"bone", s}, {"attachment", s}});
    root["slots"] = slots;
    root["attachments"] = attachments;

    const double idle = SPEAKER_IDLE_LENGTH, action = SPEAKER_ACTION_LENGTH;
    Json idleBones;
    idleBones["cabinet"]["scale"] = KeyTrack(idle, Breath(Factors(1, 1), Factors(1.008, 1.012)));
    idleBones["woofer"]["scale"] = KeyTrack(idle, Breath(Factors(1, 1), Factors(1.035, 1.035)));
    idleBones["tweeter"]["scale"] = KeyTrack(idle, Breath(Factors(1, 1), Factors(1.02, 1.02)));
    idleBones["led"]["scale"] = KeyTrack(idle, Breath(Factors(0.7, 0.7), Factors(0.9, 0.9)));
    Json actionBones;
    // The cabinet gives a little on every quarter, the woofer pushes out, the
    // tweeter flutters on the eighths and the LED flashes with the woofer.
    actionBones["cabinet"]["scale"] = KeyTrack(action, Pump(4, Factors(1, 1), Factors(1.03, 0.975)));
    actionBones["woofer"]["scale"] = KeyTrack(action, Pump(4, Factors(1, 1), Factors(1.16, 1.16)));
    actionBones["tweeter"]["scale"] = KeyTrack(action, Pump(8, Factors(1, 1), Factors(1.08, 1.08)));
    actionBones["led"]["scale"] = KeyTrack(action, Pump(4, Factors(0.8, 0.8), Factors(1.4, 1.4)));
    root["animations"] = {{SPEAKER_IDLE, {{"duration", idle}, {"bones", idleBones}}},
                          {SPEAKER_ACTION, {{"duration", action}, {"bones", actionBones}}}};

    packer.Packed().WritePng(out / (std::string(SPEAKER_ATLAS) + ".png"));
    WriteFileAtomically(out / (std::string(SPEAKER_SKELETON) + ".skeleton.json"), root.dump(1) + "\n");
}

}  // namespace ContentGen
