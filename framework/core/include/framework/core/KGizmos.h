#pragma once

#include <functional>
#include <optional>

#include "engine/Math.h"

namespace Korvel::Framework {

// Scene-view wire shapes through the engine's gizmo drawing (Engine::DebugDraw).
// Every shape takes an optional colour: drawn in it, with the gizmo colour set
// back afterwards; without one, in the current gizmo colour.
class KGizmos {
public:
    // Runs `callback` with the gizmo colour set to `color` and then restored,
    // also when `callback` throws; without a colour just runs it.
    static void Draw(std::optional<Engine::Color> color, const std::function<void()>& callback);

    // Four lines round a rectangle of `size` centred on `center`: in the XY
    // plane, or in the XZ plane with size.y along z.
    static void DrawRectXY(Engine::Vec3 center, Engine::Vec2 size, std::optional<Engine::Color> color = {});
    static void DrawRectXZ(Engine::Vec3 center, Engine::Vec2 size, std::optional<Engine::Color> color = {});

    // A polyline of `numPoint` lines at z = 0 from `startAngle` to `endAngle`
    // (degrees from +y towards +x) at `radius` round `center`; nothing for 0 or fewer.
    static void DrawArc(Engine::Vec3 center, float startAngle, float endAngle, std::optional<Engine::Color> color = {},
                        int numPoint = 10, float radius = 1);

    static void DrawLine(Engine::Vec3 start, Engine::Vec3 end, std::optional<Engine::Color> color = {});
    static void DrawRay(Engine::Vec3 from, Engine::Vec3 direction, std::optional<Engine::Color> color = {});

    // Circles from lines `angleStep` degrees apart (limits as KDebug::DrawCircle).
    static void DrawCircleXY(Engine::Vec3 center, float radius, std::optional<Engine::Color> color = {},
                             float angleStep = 10);
    static void DrawCircleXZ(Engine::Vec3 center, float radius, std::optional<Engine::Color> color = {},
                             float angleStep = 10);

    static void DrawWireSphere(Engine::Vec3 center, float radius, std::optional<Engine::Color> color = {});
    static void DrawSphere(Engine::Vec3 center, float radius, std::optional<Engine::Color> color = {});
    static void DrawWireCube(Engine::Vec3 center, Engine::Vec3 size, std::optional<Engine::Color> color = {});

    // Two rays of `length` from `center`: `direction` turned by -fov/2 and by
    // +fov/2 degrees about the up (y) axis.
    static void DrawFOV(Engine::Vec3 center, Engine::Vec3 direction, float fov, std::optional<Engine::Color> color = {},
                        float length = 10);

    // Kept for callers of the arc helpers; they draw nothing.
    static void DrawWireArc(Engine::Vec3 center, Engine::Vec3 normal, Engine::Vec3 from, float angle, float radius,
                            std::optional<Engine::Color> color = {});
    static void DrawSolidArc(Engine::Vec3 center, Engine::Vec3 normal, Engine::Vec3 from, float angle, float radius,
                             std::optional<Engine::Color> color = {});
};

}  // namespace Korvel::Framework
