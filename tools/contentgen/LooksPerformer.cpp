// The performer: one skeleton shared by every sound, its atlas of parts, a
// skin per sound (body colour plus the family's accessory) and the idle and
// dance animations.

#include <cairo.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AtomicWrite.h"
#include "Looks.h"

namespace ContentGen {

namespace {

using Json = nlohmann::ordered_json;

// Parts are drawn at this many pixels per skeleton unit; attachments give
// their size in units, so the atlas's own pixels-per-unit does not matter.
constexpr double PPU = 160;

const Rgb OUTLINE = Hex(0x1d1a22);
const Rgb SKIN_TONE = Hex(0xf1c59c);
const Rgb HORROR_SKIN = Hex(0xa9b89a);

// What tells one torso or arm picture from another. Heads and legs depend on horror alone, so the
// looks share them.
struct Look {
    Rgb body;
    bool horror;
};

// At 160 pixels per unit the 144×208 canvas is 0.9 by 1.3 units. Centred 0.62 above the body bone,
// it reaches from just under the bone to about 1.27 above it.
Canvas DrawTorso(const Look& look) {
    Canvas c(144, 208);
    cairo_t* cr = c.cr();
    const Rgb shade = Scale(look.body, 0.72);
    // Shoulders wider than the waist.
    auto shape = [&] {
        // Starting a new path lets the lambda be called again for the fill, whatever the context
        // still holds.
        cairo_new_path(cr);
        cairo_move_to(cr, 30, 8);
        cairo_line_to(cr, 114, 8);
        cairo_curve_to(cr, 136, 10, 138, 30, 136, 50);
        cairo_line_to(cr, 124, 196);
        if (look.horror) {  // a torn hem
            // Seven teeth share the 104 pixels between the corners, 14.8 apart, and run from x =
            // 116.6 to 27.8. Even ones are notches up to 184 and odd ones points down to 200.
            for (int i = 0; i < 7; ++i) cairo_line_to(cr, 124 - (i + 0.5) * 14.8, i % 2 ? 200 : 184);
        }
        cairo_line_to(cr, 20, 196);
        cairo_line_to(cr, 8, 50);
        cairo_curve_to(cr, 6, 30, 8, 10, 30, 8);
        cairo_close_path(cr);
    };
    shape();
    SetColor(cr, OUTLINE);
    cairo_set_line_width(cr, 8);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // The fill covers the inner half of the 8-pixel outline, so 4 pixels stay visible around the
    // shape.
    shape();
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 144, 0);
    const Rgb lit = Mix(look.body, Hex(0xffffff), 0.18);
    cairo_pattern_add_color_stop_rgb(p, 0, lit.r, lit.g, lit.b);
    cairo_pattern_add_color_stop_rgb(p, 0.6, look.body.r, look.body.g, look.body.b);
    cairo_pattern_add_color_stop_rgb(p, 1, shade.r, shade.g, shade.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Collar and belt.
    SetColor(cr, SKIN_TONE);
    if (look.horror) SetColor(cr, HORROR_SKIN);
    cairo_move_to(cr, 50, 8);
    cairo_line_to(cr, 72, 40);
    cairo_line_to(cr, 94, 8);
    cairo_close_path(cr);
    cairo_fill(cr);
    SetColor(cr, Scale(look.body, 0.5));
    cairo_rectangle(cr, 20, 160, 104, 16);
    cairo_fill(cr);
    SetColor(cr, Hex(0xd8c27a));
    RoundedRect(cr, 62, 158, 20, 20, 4);
    cairo_fill(cr);
    if (look.horror) {  // stitches
        SetColor(cr, OUTLINE);
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, 40, 70);
        cairo_line_to(cr, 100, 120);
        for (int i = 0; i < 6; ++i) {
            // The cross stitches follow the long seam, which drops 50 over 60 pixels: every 10 to
            // the right means about 8.3 down.
            const double x = 44 + i * 10, y = 73 + i * 8.3;
            cairo_move_to(cr, x - 5, y + 6);
            cairo_line_to(cr, x + 5, y - 6);
        }
        cairo_stroke(cr);
    }
    return c;
}

// One picture serves both arms. Placed 0.42 below its bone and 1.05 units tall, it has its pivot
// about 17 pixels under the top edge, at the shoulder, and hangs straight down at rotation 0.
Canvas DrawArm(const Look& look) {
    Canvas c(52, 168);
    cairo_t* cr = c.cr();
    const Rgb hand = look.horror ? HORROR_SKIN : SKIN_TONE;
    auto capsule = [&](double y0, double y1) { RoundedRect(cr, 6, y0, 40, y1 - y0, 20); };
    cairo_set_line_width(cr, 7);
    // Arm and hand are both outlined before either is filled. The fills then hide the lines inside
    // the joint, so the two read as one shape.
    capsule(5, 140);
    SetColor(cr, OUTLINE);
    cairo_stroke(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 26, 140, 22, 0, 2 * M_PI);
    cairo_stroke(cr);
    capsule(5, 140);
    SetColor(cr, hand);
    cairo_fill(cr);
    cairo_arc(cr, 26, 140, 22, 0, 2 * M_PI);
    cairo_fill(cr);
    // The sleeve is painted over the upper part of the bare arm, down to y = 87, and the darker
    // cuff closes it.
    RoundedRect(cr, 6, 5, 40, 82, 20);
    SetColor(cr, look.body);
    cairo_fill(cr);
    SetColor(cr, Scale(look.body, 0.6));
    cairo_rectangle(cr, 6, 76, 40, 10);
    cairo_fill(cr);
    return c;
}

// Nothing here depends on a sound's colour, so two pictures, normal and horror, cover the legs of
// every skin.
Canvas DrawLeg(bool horror) {
    Canvas c(58, 174);
    cairo_t* cr = c.cr();
    const Rgb cloth = horror ? Hex(0x2a2630) : Hex(0x3b4f7a);
    const Rgb shoe = horror ? Hex(0x3a2418) : Hex(0xf4f4f4);
    cairo_set_line_width(cr, 7);
    RoundedRect(cr, 9, 5, 40, 140, 14);
    SetColor(cr, OUTLINE);
    // The path is kept so the fill can use it again; the fill then clears it before the next shape
    // is added.
    cairo_stroke_preserve(cr);
    SetColor(cr, cloth);
    cairo_fill(cr);
    SetColor(cr, Scale(cloth, 1.3));
    cairo_rectangle(cr, 18, 14, 5, 120);
    cairo_fill(cr);
    // Painted after the trouser leg so that the shoe overlaps its lower end.
    RoundedRect(cr, 5, 138, 48, 30, 14);
    SetColor(cr, OUTLINE);
    cairo_stroke_preserve(cr);
    SetColor(cr, shoe);
    cairo_fill(cr);
    return c;
}

// Shares its 160×160 canvas size and its offset with DrawFace, so a coordinate means the same spot
// in both. Moving an eye or the head's centre has to respect that.
Canvas DrawHead(bool horror) {
    Canvas c(160, 160);
    cairo_t* cr = c.cr();
    const Rgb skin = horror ? HORROR_SKIN : SKIN_TONE;
    const Rgb hair = horror ? Hex(0x222026) : Hex(0x4a2c1c);
    cairo_set_line_width(cr, 7);
    // The ears come first so that the head's circle covers their inner halves.
    for (double x : {20.0, 140.0}) {  // ears
        // Without a new sub-path cairo would join the second ear to the first with a line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, 88, 16, 0, 2 * M_PI);
    }
    SetColor(cr, OUTLINE);
    cairo_stroke_preserve(cr);
    SetColor(cr, skin);
    cairo_fill(cr);
    cairo_arc(cr, 80, 84, 64, 0, 2 * M_PI);
    SetColor(cr, OUTLINE);
    cairo_stroke_preserve(cr);
    SetColor(cr, skin);
    cairo_fill(cr);
    // Hair over the top of the head.
    cairo_new_path(cr);
    // The arc runs over the top of the head from left to right. The lines or the curve that follow
    // lead back to the left as the lower edge of the hair.
    cairo_arc(cr, 80, 84, 64, M_PI * 1.02, M_PI * 1.98);
    if (horror) {
        // Nine points go from x = 144 back to 16 in steps of 16, alternating between 54 and 78,
        // which makes a ragged fringe.
        for (int i = 0; i <= 8; ++i) cairo_line_to(cr, 144 - i * 16, i % 2 ? 78 : 54);
    } else {
        cairo_curve_to(cr, 120, 40, 60, 70, 16, 80);
    }
    cairo_close_path(cr);
    SetColor(cr, hair);
    cairo_fill(cr);
    return c;
}

enum class FaceStyle { Normal, Horror, Vesko };

// Paints only the features, since the head lies in a slot below. Horror and Vesko return early,
// and what follows them is the Normal face.
Canvas DrawFace(FaceStyle style) {
    Canvas c(160, 160);
    cairo_t* cr = c.cr();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (style == FaceStyle::Horror) {
        for (double x : {56.0, 104.0}) {
            cairo_save(cr);
            cairo_translate(cr, x, 92);
            cairo_scale(cr, 16, 20);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            SetColor(cr, Hex(0x0c0a0e));
            cairo_fill(cr);
            cairo_arc(cr, x, 96, 4.5, 0, 2 * M_PI);
            SetColor(cr, Hex(0xe02020));
            cairo_fill(cr);
        }
        SetColor(cr, OUTLINE);
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, 52, 126);
        cairo_line_to(cr, 108, 126);
        // Six short strokes at x = 56 to 106 cross the mouth line, 7 pixels above and below it,
        // like a seam.
        for (int i = 0; i < 6; ++i) {
            cairo_move_to(cr, 56 + i * 10, 119);
            cairo_line_to(cr, 56 + i * 10, 133);
        }
        cairo_stroke(cr);
        return c;
    }
    if (style == FaceStyle::Vesko) {  // pixel shades, drawn without smoothing
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        SetColor(cr, Hex(0x101014));
        cairo_rectangle(cr, 28, 80, 104, 8);
        cairo_rectangle(cr, 36, 88, 36, 16);
        cairo_rectangle(cr, 88, 88, 36, 16);
        cairo_fill(cr);
        SetColor(cr, Hex(0x60e0ff));
        cairo_rectangle(cr, 40, 88, 8, 8);
        cairo_rectangle(cr, 92, 88, 8, 8);
        cairo_fill(cr);
        SetColor(cr, Hex(0x101014));
        cairo_rectangle(cr, 60, 124, 40, 6);
        cairo_rectangle(cr, 54, 118, 6, 6);
        cairo_rectangle(cr, 100, 118, 6, 6);
        cairo_fill(cr);
        return c;
    }
    for (double x : {56.0, 104.0}) {
        cairo_save(cr);
        cairo_translate(cr, x, 92);
        cairo_scale(cr, 13, 16);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // The scale is undone before the outline is stroked, otherwise the 3-pixel line would be
        // stretched along with the eye.
        cairo_restore(cr);
        SetColor(cr, Hex(0xffffff));
        cairo_fill_preserve(cr);
        SetColor(cr, OUTLINE);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // The pupil uses the outline colour still set from the stroke, so a colour change placed
        // between the two would show up here. It sits 2 right and 3 down of the eye's centre.
        cairo_arc(cr, x + 2, 95, 7, 0, 2 * M_PI);
        cairo_fill(cr);
        SetColor(cr, Hex(0xffffff));
        cairo_arc(cr, x + 4, 92, 2.5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    SetColor(cr, Hex(0xf08a8a), 0.6);
    for (double x : {38.0, 122.0}) {
        cairo_arc(cr, x, 116, 10, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    SetColor(cr, OUTLINE);
    cairo_set_line_width(cr, 5);
    // With y downwards, 0.2 pi to 0.8 pi is the bottom of the circle, so the mouth curves into a
    // smile whose lowest point is y = 132.
    cairo_arc(cr, 80, 110, 22, 0.2 * M_PI, 0.8 * M_PI);
    cairo_stroke(cr);
    return c;
}

Canvas DrawHeadphones() {
    Canvas c(184, 150);
    cairo_t* cr = c.cr();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, 92, 96, 76, M_PI * 1.05, M_PI * 1.95);
    SetColor(cr, OUTLINE);
    cairo_set_line_width(cr, 20);
    // The same arc is stroked twice, 20 wide and then 12, which leaves a 4-pixel dark border on
    // either side of the band.
    cairo_stroke_preserve(cr);
    SetColor(cr, Hex(0x3a3a44));
    cairo_set_line_width(cr, 12);
    cairo_stroke(cr);
    for (double x : {20.0, 164.0}) {
        RoundedRect(cr, x - 16, 76, 32, 64, 14);
        SetColor(cr, OUTLINE);
        cairo_set_line_width(cr, 6);
        cairo_stroke_preserve(cr);
        SetColor(cr, Hex(0xe0403a));
        cairo_fill(cr);
    }
    return c;
}

Canvas DrawCap() {
    Canvas c(176, 100);
    cairo_t* cr = c.cr();
    // The arc from pi to 2 pi is the upper half of the circle, and closing it draws the flat lower
    // edge.
    auto crown = [&] {
        cairo_new_path(cr);
        cairo_arc(cr, 88, 86, 70, M_PI, 2 * M_PI);
        cairo_close_path(cr);
    };
    crown();
    SetColor(cr, OUTLINE);
    cairo_set_line_width(cr, 7);
    cairo_stroke_preserve(cr);
    SetColor(cr, Hex(0x2c5fa8));
    cairo_fill(cr);
    RoundedRect(cr, 90, 78, 82, 16, 8);  // the peak
    SetColor(cr, OUTLINE);
    cairo_stroke_preserve(cr);
    SetColor(cr, Hex(0x1f4580));
    cairo_fill(cr);
    // A note on the cap.
    SetColor(cr, Hex(0xffffff));
    cairo_arc(cr, 80, 62, 8, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_rectangle(cr, 85, 30, 4, 32);
    cairo_fill(cr);
    cairo_move_to(cr, 89, 30);
    cairo_line_to(cr, 100, 40);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    return c;
}

Canvas DrawBowTie() {
    Canvas c(84, 48);
    cairo_t* cr = c.cr();
    for (int side : {-1, 1}) {
        // Both triangles start at the centre and go into one path, so one stroke and one fill do
        // for the pair. The knot drawn later hides where they meet.
        cairo_move_to(cr, 42, 24);
        cairo_line_to(cr, 42 + side * 36, 6);
        cairo_line_to(cr, 42 + side * 36, 42);
        cairo_close_path(cr);
    }
    SetColor(cr, OUTLINE);
    cairo_set_line_width(cr, 6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    SetColor(cr, Hex(0xf0c020));
    cairo_fill(cr);
    cairo_arc(cr, 42, 24, 9, 0, 2 * M_PI);
    SetColor(cr, Hex(0xc09010));
    cairo_fill(cr);
    return c;
}

Canvas DrawAntennae() {
    Canvas c(170, 110);
    cairo_t* cr = c.cr();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int side : {-1, 1}) {
        cairo_move_to(cr, 85 + side * 30, 104);
        cairo_curve_to(cr, 85 + side * 40, 70, 85 + side * 70, 60, 85 + side * 60, 30);
    }
    SetColor(cr, OUTLINE);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // Comes after the stalks so that the stars cover their upper ends.
    for (int side : {-1, 1}) {
        Star(cr, 85 + side * 60, 26, 24, 10, 5, 0);
        SetColor(cr, OUTLINE);
        cairo_set_line_width(cr, 4);
        cairo_stroke_preserve(cr);
        SetColor(cr, Hex(0xfff060));
        cairo_fill(cr);
    }
    return c;
}

Canvas DrawMic() {
    Canvas c(40, 96);
    cairo_t* cr = c.cr();
    RoundedRect(cr, 12, 30, 16, 62, 6);
    SetColor(cr, OUTLINE);
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    SetColor(cr, Hex(0x2a2a30));
    cairo_fill(cr);
    cairo_arc(cr, 20, 20, 16, 0, 2 * M_PI);
    SetColor(cr, OUTLINE);
    cairo_stroke_preserve(cr);
    SetColor(cr, Hex(0xc8ccd4));
    cairo_fill(cr);
    SetColor(cr, Hex(0x8a8e96));
    cairo_set_line_width(cr, 2);
    // The grille lines reach 12 to either side of the centre. At y = 12 and 28 the circle is still
    // about 13.9 wide on each side, so they stay inside it.
    for (double y : {12.0, 20.0, 28.0}) {
        cairo_move_to(cr, 8, y);
        cairo_line_to(cr, 32, y);
    }
    cairo_stroke(cr);
    return c;
}

// A joint with its place relative to its parent, in skeleton units with y upwards. A null parent
// marks the root, whose x and y are not written out.
struct Bone {
    const char* name;
    const char* parent;
    double x, y;
};

// The head rests 1.22 above the body bone and so 2.22 above the root. The legs hang from the root,
// not the body, so the body's bobbing leaves the feet in place.
constexpr Bone BONES[] = {
    {"root", nullptr, 0, 0},         {"body", "root", 0, 1.0},        {"head", "body", 0, 1.22},
    {"arm_r", "body", -0.46, 1.1},   {"arm_l", "body", 0.46, 1.1},    {"leg_l", "root", 0.2, 1.05},
    {"leg_r", "root", -0.2, 1.05},
};

// A place where a part can be shown, tied to the bone it moves with. The names have to match the
// keys that WritePerformer writes for each skin.
struct Slot {
    const char* name;
    const char* bone;
};

// Back to front.
constexpr Slot SLOTS[] = {
    {"arm_back", "arm_r"}, {"leg_l", "leg_l"}, {"leg_r", "leg_r"},       {"body", "body"},
    {"neck_item", "body"}, {"head", "head"},   {"face", "head"},         {"head_item", "head"},
    {"arm_front", "arm_l"}, {"hand_item", "arm_l"},
};

// Keeps the atlas and the attachment list in step: every picture goes through Part, which packs it
// and notes where it landed.
class PerformerBuilder {
public:
    PerformerBuilder() : _packer(2048, 2048) {}

    // Packs the part and records an attachment centred on `offset` in its bone.
    void Part(const std::string& name, const Canvas& part, double ox, double oy, double rotation = 0) {
        // The region is noted at once, long before the atlas image is made, so it relies on the
        // packer leaving the part where it put it. Using a name twice replaces the attachment,
        // while the first picture still takes up room.
        const Region r = _packer.Add(part);
        Json a;
        a["region"] = {r.x, r.y, r.w, r.h};
        a["offset"] = {ox, oy};
        if (rotation != 0) a["rotation"] = rotation;
        // Pixels become skeleton units: an arm of 52×168 pixels is 0.325 by 1.05 units.
        a["size"] = {r.w / PPU, r.h / PPU};
        _attachments[name] = a;
    }

    AtlasPacker& packer() { return _packer; }
    Json& attachments() { return _attachments; }

private:
    AtlasPacker _packer;
    // Starts as an empty object rather than null, so the output has an object here even without
    // parts.
    Json _attachments = Json::object();
};

// One animation track's keys: time fractions of the length and values.
Json Keys(double length, const std::vector<std::pair<double, Json>>& keys) {
    Json out = Json::array();
    // Fractions become times, rounded to six decimals to keep floating-point noise out of the
    // file. With a length of 2.5, the key at 0.125 lands at 0.3125.
    for (const auto& [t, v] : keys) out.push_back({{"time", std::round(t * length * 1e6) / 1e6}, {"value", v}});
    return out;
}

using Track = std::vector<std::pair<double, Json>>;

// Alternates between two values on every step of `steps` per length, back at `a` at the end.
Track Pulse(int steps, Json a, Json b) {
    Track t;
    // Writes steps + 1 keys, so steps has to be positive and even for the last key to be `a`
    // again. Pulse(4, 25, 70) gives 25, 70, 25, 70, 25 at 0, 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i <= steps; ++i) t.emplace_back(static_cast<double>(i) / steps, i % 2 ? b : a);
    return t;
}

Json Translation(double x, double y) { return Json::array({x, y}); }

struct BoneTracks {
    std::map<std::string, std::map<std::string, Track>> tracks;  // bone -> kind -> keys
    // Setting the same bone and kind again replaces the earlier keys. The maps are sorted, so the
    // order of these calls does not affect the output.
    void Set(const char* bone, const char* kind, Track keys) { tracks[bone][kind] = std::move(keys); }
};

// Rotations are in degrees, anticlockwise, with 0 for a hanging arm; positive values lift arm_l
// outwards and negative ones lift arm_r. Translations are offsets from the rest pose. Each track
// ends on the value it starts with, so the dance can repeat without a jump.
BoneTracks DanceTracks(Family family) {
    BoneTracks d;
    switch (family) {
        case Family::Beat:  // bob on every eighth and pump the fists on the quarters
            d.Set("body", "translation", Pulse(8, Translation(0, 0), Translation(0, -0.08)));
            d.Set("head", "rotation", Pulse(8, 0, -8));
            // The arms work against each other: at time 0 arm_l is low at 25 while arm_r is up at
            // 70 on its side, and a quarter later they have swapped.
            d.Set("arm_l", "rotation", Pulse(4, 25, 70));
            d.Set("arm_r", "rotation", Pulse(4, -70, -25));
            break;
        case Family::Melody:  // sway from side to side with waving arms
            d.Set("body", "rotation", {{0, 0}, {0.25, 8}, {0.5, 0}, {0.75, -8}, {1, 0}});
            // The head hangs on the body and leans with it, so its own turn works against the
            // body's: 8 - 6 leaves a tilt of only 2 degrees.
            d.Set("head", "rotation", {{0, 0}, {0.25, -6}, {0.5, 0}, {0.75, 6}, {1, 0}});
            d.Set("arm_l", "rotation", {{0, 40}, {0.25, 120}, {0.5, 40}, {0.75, 120}, {1, 40}});
            d.Set("arm_r", "rotation", {{0, -120}, {0.25, -40}, {0.5, -120}, {0.75, -40}, {1, -120}});
            break;
        case Family::Chord:  // one arm up, then the other, bouncing
            d.Set("body", "translation", Pulse(4, Translation(0, 0), Translation(0, -0.06)));
            // Two equal keys, at 0.125 and 0.375, hold the arm up. arm_r does the same half a
            // length later, when arm_l is down again.
            d.Set("arm_l", "rotation", {{0, 20}, {0.125, 160}, {0.375, 160}, {0.5, 20}, {1, 20}});
            d.Set("arm_r", "rotation", {{0, -20}, {0.5, -20}, {0.625, -160}, {0.875, -160}, {1, -20}});
            d.Set("head", "rotation", {{0, 0}, {0.25, -5}, {0.5, 0}, {0.75, 5}, {1, 0}});
            break;
        case Family::Voice:  // the microphone at the mouth, the free hand gesturing
            // Tied to the tilt of the microphone attachment: 150 - 43 = 107 degrees turns its top
            // inwards, towards the face. Changing one of the two angles calls for changing the
            // other.
            d.Set("arm_l", "rotation", {{0, 150}, {0.5, 140}, {1, 150}});
            d.Set("arm_r", "rotation", {{0, -30}, {0.25, -95}, {0.5, -30}, {0.75, -70}, {1, -30}});
            d.Set("body", "rotation", {{0, 0}, {0.25, -4}, {0.5, 0}, {0.75, 4}, {1, 0}});
            d.Set("head", "rotation", {{0, 0}, {0.5, 8}, {1, 0}});
            break;
        case Family::Effect:  // two jumps with arms thrown up
            // The jump moves the root, so the legs rise along with everything else. The pause from
            // 0.25 to 0.5 separates the two jumps.
            d.Set("root", "translation",
                  {{0, Translation(0, 0)}, {0.125, Translation(0, 0.3)}, {0.25, Translation(0, 0)},
                   {0.5, Translation(0, 0)}, {0.625, Translation(0, 0.3)}, {0.75, Translation(0, 0)},
                   {1, Translation(0, 0)}});
            d.Set("arm_l", "rotation", {{0, 20}, {0.125, 165}, {0.25, 20}, {0.5, 20}, {0.625, 165}, {0.75, 20}, {1, 20}});
            d.Set("arm_r", "rotation",
                  {{0, -20}, {0.125, -165}, {0.25, -20}, {0.5, -20}, {0.625, -165}, {0.75, -20}, {1, -20}});
            d.Set("leg_l", "rotation", {{0, 0}, {0.125, 14}, {0.25, 0}, {0.5, 0}, {0.625, 14}, {0.75, 0}, {1, 0}});
            d.Set("leg_r", "rotation", {{0, 0}, {0.125, -14}, {0.25, 0}, {0.5, 0}, {0.625, -14}, {0.75, 0}, {1, 0}});
            break;
    }
    return d;
}

BoneTracks IdleTracks() {
    // Small movements only. The head again leans against the body, and the arms stay at least 6
    // degrees away from hanging straight.
    BoneTracks d;
    d.Set("body", "translation", {{0, Translation(0, 0)}, {0.5, Translation(0, -0.03)}, {1, Translation(0, 0)}});
    d.Set("body", "rotation", {{0, 0}, {0.25, 1.5}, {0.75, -1.5}, {1, 0}});
    d.Set("head", "rotation", {{0, 0}, {0.25, -2}, {0.75, 2}, {1, 0}});
    d.Set("arm_l", "rotation", {{0, 6}, {0.5, 10}, {1, 6}});
    d.Set("arm_r", "rotation", {{0, -6}, {0.5, -10}, {1, -6}});
    return d;
}

// Nests the keys by bone and then by kind. Bones without a track get no entry.
Json Animation(const BoneTracks& tracks, double length) {
    Json bones = Json::object();
    for (const auto& [bone, kinds] : tracks.tracks)
        for (const auto& [kind, keys] : kinds) bones[bone][kind] = Keys(length, keys);
    return Json{{"duration", length}, {"bones", bones}};
}

}  // namespace

// Vesko shares Normal's dance, since only Horror adds a suffix. WritePerformer uses the same
// function for its animation names, so lookups and output agree.
std::string DanceName(Family family, Mode mode) {
    return std::string("dance_") + FamilyName(family) + (mode == Mode::Horror ? "_horror" : "");
}

void WritePerformer(const std::filesystem::path& out) {
    // The order matters below: all parts go in first, then the attachment list is copied into the
    // output and the atlas is packed. A part added after that copy would have no entry in the
    // skeleton.
    PerformerBuilder b;
    // Which body look each skin wears: one per kind and mode (Vesko shares
    // Normal's) and the two grey defaults.
    struct SkinLook {
        std::string skin;
        std::string look;  // attachment suffix
        bool horror;
        FaceStyle face;
        Family family;
        // False for the two grey defaults, which wear no accessory whatever their family says.
        bool accessory;
    };
    std::vector<SkinLook> skins;
    const Rgb greyNormal = Hex(0xa0a2a8), greyHorror = Hex(0x4c4a52);
    std::vector<std::pair<std::string, Look>> looks = {{"default_normal", {greyNormal, false}},
                                                       {"default_horror", {greyHorror, true}}};
    // Beat only fills the field here; with accessory false it does not bring the headphones.
    skins.push_back({DEFAULT_SKIN_NORMAL, "default_normal", false, FaceStyle::Normal, Family::Beat, false});
    skins.push_back({DEFAULT_SKIN_HORROR, "default_horror", true, FaceStyle::Horror, Family::Beat, false});
    for (const ModeInfo& mode : Modes())
        for (const KindInfo& k : TrayOrder()) {
            const bool horror = mode.mode == Mode::Horror;
            // Vesko falls under the normal prefix, so its skins point to the bodies and arms that
            // the Normal pass adds.
            const std::string look = std::string(horror ? "horror_" : "normal_") + Lowercase(k.name);
            // Skipping Vesko avoids packing each Normal torso and arm a second time. It also means
            // Modes() has to include Normal, or the Vesko skins would name parts that do not
            // exist.
            if (mode.mode != Mode::Vesko) looks.push_back({look, {ModeColor(mode.mode, k.kind), horror}});
            const FaceStyle face =
                horror ? FaceStyle::Horror : mode.mode == Mode::Vesko ? FaceStyle::Vesko : FaceStyle::Normal;
            skins.push_back({SkinName(mode.mode, k.kind), look, horror, face, k.family, true});
        }

    // Shared parts first, then the coloured bodies and sleeves.
    for (bool horror : {false, true}) {
        const std::string m = horror ? "horror" : "normal";
        b.Part("head_" + m, DrawHead(horror), 0, 0.42);
        // The offset puts the soles on the ground: the shoe's outline ends about 1.05 below the
        // leg bone, and the bone sits 1.05 above the root.
        b.Part("leg_" + m, DrawLeg(horror), 0, -0.52);
    }
    // The same offset as the heads, so that eyes and mouth fall where DrawFace expects them.
    b.Part("face_normal", DrawFace(FaceStyle::Normal), 0, 0.42);
    b.Part("face_horror", DrawFace(FaceStyle::Horror), 0, 0.42);
    b.Part("face_vesko", DrawFace(FaceStyle::Vesko), 0, 0.42);
    b.Part("headphones", DrawHeadphones(), 0, 0.38);
    b.Part("cap", DrawCap(), 0.06, 0.78);
    // Measured from the body bone, unlike the hats, which use the head bone. The collar's notch
    // spans about 1.02 to 1.22 there, so the tie sits across it.
    b.Part("bowtie", DrawBowTie(), 0, 1.1);
    b.Part("antennae", DrawAntennae(), 0, 1.06);
    // Held in the front fist, tilted so that the raised arm brings it to the mouth.
    b.Part("mic", DrawMic(), 0.12, -0.64, -43);
    for (const auto& [name, look] : looks) {
        // These prefixes are built again in the skin list further down, and both places have to
        // spell them alike.
        b.Part("body_" + name, DrawTorso(look), 0, 0.62);
        b.Part("arm_" + name, DrawArm(look), 0, -0.42);
    }

    Json root;
    root["atlas"] = PERFORMER_ATLAS;
    Json bones = Json::array();
    for (const Bone& bone : BONES) {
        Json j{{"name", bone.name}};
        // The root has neither parent nor position in the output.
        if (bone.parent) {
            j["parent"] = bone.parent;
            j["position"] = {bone.x, bone.y};
        }
        bones.push_back(j);
    }
    root["bones"] = bones;
    // The slots' own attachments are the Normal default look.
    const std::map<std::string, std::string> defaults = {
        {"arm_back", "arm_default_normal"}, {"leg_l", "leg_normal"},   {"leg_r", "leg_normal"},
        {"body", "body_default_normal"},    {"head", "head_normal"},   {"face", "face_normal"},
        {"arm_front", "arm_default_normal"}};
    Json slots = Json::array();
    for (const Slot& s : SLOTS) {
        Json j{{"name", s.name}, {"bone", s.bone}};
        // The three item slots are not in the map, so they get no attachment here and stay empty
        // until a skin fills them.
        if (auto it = defaults.find(s.name); it != defaults.end()) j["attachment"] = it->second;
        slots.push_back(j);
    }
    root["slots"] = slots;
    root["attachments"] = b.attachments();

    Json skinList = Json::object();
    for (const SkinLook& s : skins) {
        const std::string m = s.horror ? "horror" : "normal";
        const char* face = s.face == FaceStyle::Horror ? "face_horror"
                           : s.face == FaceStyle::Vesko ? "face_vesko"
                                                        : "face_normal";
        // Every skin lists all ten slots and writes null for an empty one, so a missing accessory
        // is stated rather than left out.
        Json j;
        j["arm_back"] = "arm_" + s.look;
        j["leg_l"] = "leg_" + m;
        j["leg_r"] = "leg_" + m;
        j["body"] = "body_" + s.look;
        j["neck_item"] = s.accessory && s.family == Family::Chord ? Json("bowtie") : Json(nullptr);
        j["head"] = "head_" + m;
        j["face"] = face;
        // Each family has one accessory: three are worn on the head, while Chord uses the neck
        // slot and Voice the hand slot.
        const char* hat = nullptr;
        if (s.accessory && s.family == Family::Beat) hat = "headphones";
        if (s.accessory && s.family == Family::Melody) hat = "cap";
        if (s.accessory && s.family == Family::Effect) hat = "antennae";
        // A null char pointer must not go into Json directly, as it would be read as a string;
        // Json(nullptr) writes a JSON null instead.
        j["head_item"] = hat ? Json(hat) : Json(nullptr);
        j["arm_front"] = "arm_" + s.look;
        j["hand_item"] = s.accessory && s.family == Family::Voice ? Json("mic") : Json(nullptr);
        skinList[s.skin] = j;
    }
    root["skins"] = skinList;

    Json animations = Json::object();
    animations["idle"] = Animation(IdleTracks(), TIME_BEAT_NORMAL);
    // Normal and Horror use the same key fractions, stretched to their own beat length. A new
    // family has to be added to this list, or its dances are not written.
    for (Family f : {Family::Beat, Family::Melody, Family::Chord, Family::Voice, Family::Effect}) {
        animations[DanceName(f, Mode::Normal)] = Animation(DanceTracks(f), TIME_BEAT_NORMAL);
        animations[DanceName(f, Mode::Horror)] = Animation(DanceTracks(f), TIME_BEAT_HORROR);
    }
    root["animations"] = animations;

    // The image goes out before the skeleton that refers to its regions. The two belong together,
    // because every run stores the regions from its own packing.
    b.packer().Packed().WritePng(out / (std::string(PERFORMER_ATLAS) + ".png"));
    WriteFileAtomically(out / (std::string(PERFORMER_SKELETON) + ".skeleton.json"), root.dump(1) + "\n");
}

}  // namespace ContentGen
