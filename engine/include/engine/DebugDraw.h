#pragma once

#include <vector>

#include "engine/Math.h"

namespace Engine {

class DrawContext;

// Debug lines and gizmo shapes: drawn over the scene by the renderer, kept here
// so that code and tests can see what was asked for. Main thread only.
//
// A debug line lasts `duration` seconds of real time, or one frame when the
// duration is 0 (or negative). Gizmos last one frame and take the current gizmo
// colour. Expired shapes are dropped when the next frame begins (the engine
// calls BeginFrame once something has been recorded): so everything asked for
// during a frame, end-of-frame routines included, is still there to draw and
// to inspect after that frame's Step.
class DebugDraw {
public:
    enum class Kind { Line, WireSphere, Sphere, WireCube };
    enum class Source { DebugLine, Gizmo };

    struct Shape {
        Kind kind = Kind::Line;
        Source source = Source::DebugLine;
        Vec3 start;       // a line's start; a sphere's or cube's centre
        Vec3 end;         // a line's end; a cube's size
        float radius = 0;  // spheres
        Color color = Color::White();
        float duration = 0;  // seconds; 0: this frame only
        double expiresAt = 0;  // real time at which a timed line is dropped
    };

    static void Line(Vec3 start, Vec3 end, Color color = Color::White(), float duration = 0);
    static void Ray(Vec3 origin, Vec3 direction, Color color = Color::White(), float duration = 0);

    // Gizmos: the colour is state, as the drawing code sets and restores it.
    static Color gizmoColor();
    static void SetGizmoColor(Color color);
    static void GizmoLine(Vec3 start, Vec3 end);
    static void GizmoRay(Vec3 from, Vec3 direction);
    static void GizmoWireSphere(Vec3 center, float radius);
    static void GizmoSphere(Vec3 center, float radius);
    static void GizmoWireCube(Vec3 center, Vec3 size);

    // What is there to draw now, in the order it was asked for.
    static const std::vector<Shape>& shapes();

    // Drops one-frame shapes, gizmos and timed lines whose time has run out.
    static void BeginFrame();
    // Drops everything and resets the gizmo colour to white (tests, restarts).
    static void Clear();

    // Draws every shape through the camera of `context`: lines one pixel wide,
    // spheres as circles (filled for solid ones), cubes by their outline in the
    // view plane. The renderer calls it after the scene.
    static void Render(DrawContext& context);
};

}  // namespace Engine
