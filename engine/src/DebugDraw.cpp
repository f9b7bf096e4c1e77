/*
 * Collects debug lines, spheres and cubes in one shared list and paints them through a
 * DrawContext. Timed lines and gizmos both go through Record, whose first call also hooks
 * BeginFrame into the frame. BeginFrame drops the gizmos and whatever has expired, while Render
 * only reads the list, so drawing twice in a frame shows the same shapes.
 */
#include "engine/DebugDraw.h"

#include <cmath>
#include <numbers>

#include "engine/Drawing.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace Engine {

namespace {

constexpr int CIRCLE_SEGMENTS = 32;
constexpr float LINE_HALF_WIDTH = 0.5f;  // pixels

struct State {
    std::vector<DebugDraw::Shape> shapes;
    Color gizmoColor = Color::White();
    bool systemAdded = false;
};

State& S() {
    static State s;
    return s;
}

void Record(DebugDraw::Shape shape) {
    State& s = S();
    // Added on first use, so programs that never draw debug shapes pay nothing.
    if (!s.systemAdded) {
        // Clear leaves this flag alone, so the system is added once and not again after a reset.
        s.systemAdded = true;
        World::instance().AddSystem(FrameStage::BeforeHooks, [] { DebugDraw::BeginFrame(); });
    }
    s.shapes.push_back(shape);
}

// The gizmo colour is copied in here, so a later SetGizmoColor affects only the shapes recorded
// after it.
DebugDraw::Shape Gizmo(DebugDraw::Kind kind, Vec3 start, Vec3 end, float radius) {
    DebugDraw::Shape shape;
    shape.kind = kind;
    shape.source = DebugDraw::Source::Gizmo;
    shape.start = start;
    shape.end = end;
    shape.radius = radius;
    shape.color = S().gizmoColor;
    return shape;
}

// Builds a quad one pixel thick around the line. From (0,0) to (10,0), n is (0,0.5) and the
// corners are (0,0.5), (10,0.5), (10,-0.5) and (0,-0.5). With both ends at (5,5), along spreads
// the corners to a one-pixel square from 4.5 to 5.5.
void ScreenLine(DrawContext& ctx, Vec2 a, Vec2 b, Color color) {
    Vec2 d = b - a;
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    // A zero-length line still shows as a dot; normalising it would give NaN corners.
    Vec2 n = length > 1e-6f ? Vec2{-d.y / length, d.x / length} * LINE_HALF_WIDTH : Vec2{LINE_HALF_WIDTH, 0};
    Vec2 along = length > 1e-6f ? Vec2{0, 0} : Vec2{0, LINE_HALF_WIDTH};
    Vec2 corners[4] = {a + n - along, b + n + along, b - n + along, a - n - along};
    ctx.FillQuad(corners, color);
}

// The ends are projected before the width is applied, so lines keep their thickness at any zoom.
void WorldLine(DrawContext& ctx, Vec3 a, Vec3 b, Color color) {
    ScreenLine(ctx, ctx.WorldToScreen(a), ctx.WorldToScreen(b), color);
}

// Point 8 of 32 is a quarter turn, straight above the centre by radius. Point 32 comes back to
// point 0, which lets callers ask for i + 1 on the last segment and close the circle.
Vec3 CirclePoint(Vec3 center, float radius, int i) {
    float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / CIRCLE_SEGMENTS;
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle), center.z};
}

void RenderShape(DrawContext& ctx, const DebugDraw::Shape& s) {
    switch (s.kind) {
    case DebugDraw::Kind::Line:
        WorldLine(ctx, s.start, s.end, s.color);
        return;
    case DebugDraw::Kind::WireSphere:
        for (int i = 0; i < CIRCLE_SEGMENTS; ++i)
            WorldLine(ctx, CirclePoint(s.start, s.radius, i), CirclePoint(s.start, s.radius, i + 1), s.color);
        return;
    case DebugDraw::Kind::Sphere: {
        Vec2 centre = ctx.WorldToScreen(s.start);
        for (int i = 0; i < CIRCLE_SEGMENTS; ++i) {
            // A triangle of the fan, as a quad with its last corner doubled.
            Vec2 a = ctx.WorldToScreen(CirclePoint(s.start, s.radius, i));
            Vec2 b = ctx.WorldToScreen(CirclePoint(s.start, s.radius, i + 1));
            Vec2 corners[4] = {centre, a, b, b};
            ctx.FillQuad(corners, s.color);
        }
        return;
    }
    case DebugDraw::Kind::WireCube: {
        // For a cube, end holds the size, not a position: a size of (4,2) puts the corners 2 and 1
        // from the centre. Depth is ignored, so only a flat outline is drawn.
        Vec3 h = s.end * 0.5f;
        Vec3 c = s.start;
        Vec3 p[4] = {{c.x - h.x, c.y - h.y, c.z}, {c.x + h.x, c.y - h.y, c.z}, {c.x + h.x, c.y + h.y, c.z},
                     {c.x - h.x, c.y + h.y, c.z}};
        for (int i = 0; i < 4; ++i) WorldLine(ctx, p[i], p[(i + 1) % 4], s.color);
        return;
    }
    }
}

}  // namespace

void DebugDraw::Line(Vec3 start, Vec3 end, Color color, float duration) {
    Shape shape;
    shape.start = start;
    shape.end = end;
    shape.color = color;
    // NaN and negative durations mean "this frame", like 0.
    shape.duration = duration > 0 ? duration : 0;
    // Must come from the same clock that BeginFrame compares against.
    shape.expiresAt = Time::unscaledTime() + shape.duration;
    Record(shape);
}

void DebugDraw::Ray(Vec3 origin, Vec3 direction, Color color, float duration) {
    Line(origin, origin + direction, color, duration);
}

Color DebugDraw::gizmoColor() { return S().gizmoColor; }
void DebugDraw::SetGizmoColor(Color color) { S().gizmoColor = color; }

void DebugDraw::GizmoLine(Vec3 start, Vec3 end) { Record(Gizmo(Kind::Line, start, end, 0)); }
void DebugDraw::GizmoRay(Vec3 from, Vec3 direction) { GizmoLine(from, from + direction); }
void DebugDraw::GizmoWireSphere(Vec3 center, float radius) { Record(Gizmo(Kind::WireSphere, center, {}, radius)); }
void DebugDraw::GizmoSphere(Vec3 center, float radius) { Record(Gizmo(Kind::Sphere, center, {}, radius)); }
void DebugDraw::GizmoWireCube(Vec3 center, Vec3 size) { Record(Gizmo(Kind::WireCube, center, size, 0)); }

const std::vector<DebugDraw::Shape>& DebugDraw::shapes() { return S().shapes; }

// A line recorded at time 10 for 0.5 seconds goes at the first call where the time is 10.5 or
// more. Shapes with no duration last until the next call, whatever the clock says.
void DebugDraw::BeginFrame() {
    double now = Time::unscaledTime();
    std::erase_if(S().shapes, [now](const Shape& s) {
        return s.source == Source::Gizmo || s.duration <= 0 || s.expiresAt <= now;
    });
}

void DebugDraw::Clear() {
    S().shapes.clear();
    S().gizmoColor = Color::White();
}

void DebugDraw::Render(DrawContext& context) {
    for (const Shape& s : S().shapes) RenderShape(context, s);
}

}  // namespace Engine
