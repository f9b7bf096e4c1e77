/*
 * Draws gizmo shapes in an optional colour. The public shape methods wrap their drawing in a
 * lambda and pass it to Draw, which sets the engine's gizmo colour around the call and puts the
 * old one back. That colour is global state in DebugDraw, so lines must be issued inside the
 * lambda to get the requested colour. Rectangles go through Polygon, and circles through the
 * shared DebugCircle routine.
 */
#include "framework/core/KGizmos.h"

#include <cmath>

#include "DebugCircle.h"
#include "engine/DebugDraw.h"

namespace Korvel::Framework {

using Engine::Color;
using Engine::DebugDraw;
using Engine::Vec2;
using Engine::Vec3;

namespace {

constexpr float DEG_TO_RAD = 0.017453292f;

// The corners must come in order around the outline, as neighbours are joined; the modulo joins
// corner 3 back to corner 0.
void Polygon(const Vec3 (&corners)[4]) {
    for (int i = 0; i < 4; ++i) DebugDraw::GizmoLine(corners[i], corners[(i + 1) % 4]);
}

}  // namespace

// Without a colour the callback runs under whatever gizmo colour is current, and nothing is
// restored. An empty callback is skipped, since invoking an empty std::function throws.
void KGizmos::Draw(std::optional<Color> color, const std::function<void()>& callback) {
    if (!color) {
        if (callback) callback();
        return;
    }
    // The old colour is read before the new one is set, and the destructor restores it even when
    // the callback throws. Nested calls therefore unwind to the outer colour.
    struct Restore {
        Color saved;
        ~Restore() { DebugDraw::SetGizmoColor(saved); }
    } restore{DebugDraw::gizmoColor()};
    DebugDraw::SetGizmoColor(*color);
    if (callback) callback();
}

void KGizmos::DrawRectXY(Vec3 c, Vec2 size, std::optional<Color> color) {
    Draw(color, [&] {
        // Half sizes keep the rectangle centred: size (4, 2) around the origin gives corners at x
        // = -2 and 2, y = -1 and 1.
        float hw = size.x * 0.5f, hh = size.y * 0.5f;
        Polygon({{c.x - hw, c.y - hh, c.z}, {c.x + hw, c.y - hh, c.z}, {c.x + hw, c.y + hh, c.z}, {c.x - hw, c.y + hh, c.z}});
    });
}

void KGizmos::DrawRectXZ(Vec3 c, Vec2 size, std::optional<Color> color) {
    Draw(color, [&] {
        // The second size component runs along z here, and y stays at the centre's height.
        float hw = size.x * 0.5f, hd = size.y * 0.5f;
        Polygon({{c.x - hw, c.y, c.z - hd}, {c.x + hw, c.y, c.z - hd}, {c.x + hw, c.y, c.z + hd}, {c.x - hw, c.y, c.z + hd}});
    });
}

void KGizmos::DrawArc(Vec3 center, float startAngle, float endAngle, std::optional<Color> color, int numPoint,
                      float radius) {
    Draw(color, [&] {
        // One point makes no line, and the angle step would divide by zero.
        if (numPoint <= 0) return;
        // Angles are in degrees, with 0 towards +y and 90 towards +x, because x takes the sine and
        // y the cosine. `numPoint` counts segments: 0 to 90 with 3 gives points at 0, 30, 60 and
        // 90, joined by three lines.
        auto point = [&](int i) {
            float angle = (startAngle + static_cast<float>(i) * (endAngle - startAngle) / static_cast<float>(numPoint)) *
                          DEG_TO_RAD;
            return Vec3{center.x + radius * std::sin(angle), center.y + radius * std::cos(angle), 0};
        };
        Vec3 previous = point(0);
        for (int i = 1; i <= numPoint; ++i) {
            Vec3 next = point(i);
            DebugDraw::GizmoLine(previous, next);
            previous = next;
        }
    });
}

void KGizmos::DrawLine(Vec3 start, Vec3 end, std::optional<Color> color) {
    Draw(color, [&] { DebugDraw::GizmoLine(start, end); });
}

void KGizmos::DrawRay(Vec3 from, Vec3 direction, std::optional<Color> color) {
    Draw(color, [&] { DebugDraw::GizmoRay(from, direction); });
}

void KGizmos::DrawCircleXY(Vec3 center, float radius, std::optional<Color> color, float angleStep) {
    Draw(color, [&] {
        DebugCircle::Draw("KGizmos::DrawCircleXY", center, radius, angleStep, DebugCircle::Plane::XY,
                          [](Vec3 a, Vec3 b) { DebugDraw::GizmoLine(a, b); });
    });
}

void KGizmos::DrawCircleXZ(Vec3 center, float radius, std::optional<Color> color, float angleStep) {
    Draw(color, [&] {
        DebugCircle::Draw("KGizmos::DrawCircleXZ", center, radius, angleStep, DebugCircle::Plane::XZ,
                          [](Vec3 a, Vec3 b) { DebugDraw::GizmoLine(a, b); });
    });
}

void KGizmos::DrawWireSphere(Vec3 center, float radius, std::optional<Color> color) {
    Draw(color, [&] { DebugDraw::GizmoWireSphere(center, radius); });
}

void KGizmos::DrawSphere(Vec3 center, float radius, std::optional<Color> color) {
    Draw(color, [&] { DebugDraw::GizmoSphere(center, radius); });
}

void KGizmos::DrawWireCube(Vec3 center, Vec3 size, std::optional<Color> color) {
    Draw(color, [&] { DebugDraw::GizmoWireCube(center, size); });
}

void KGizmos::DrawFOV(Vec3 center, Vec3 direction, float fov, std::optional<Color> color, float length) {
    Draw(color, [&] {
        // The two edges are the direction turned by half of `fov` either way around the y axis: 60
        // gives -30 and 30. The direction is not normalised, so its own length also scales the
        // rays.
        const Vec3 up{0, 1, 0};
        DebugDraw::GizmoRay(center, Engine::Quat::AxisAngle(up, -fov * 0.5f).Rotate(direction) * length);
        DebugDraw::GizmoRay(center, Engine::Quat::AxisAngle(up, fov * 0.5f).Rotate(direction) * length);
    });
}

void KGizmos::DrawWireArc(Vec3, Vec3, Vec3, float, float, std::optional<Color> color) { Draw(color, [] {}); }
void KGizmos::DrawSolidArc(Vec3, Vec3, Vec3, float, float, std::optional<Color> color) { Draw(color, [] {}); }

}  // namespace Korvel::Framework
