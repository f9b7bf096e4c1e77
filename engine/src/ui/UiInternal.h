#pragma once

// What the canvas's passes share: placement matrices, the list of root
// canvases in drawing order, and the scan of an object's UI components.
// Private to the engine.

#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/render/DrawTypes.h"
#include "engine/ui/Raycaster.h"

namespace Engine {

class Canvas;
class CanvasDrawable;
class CanvasGroup;
class Component;
class RectClip;
class SceneObject;
class StaticLayer;
class Transform;

namespace UiDetail {

// An affine map of 3D points: three rows of [linear | translation].
struct Affine {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    static Affine Local(const Transform& t);
    Affine operator*(const Affine& o) const;
    Vec3 Apply(Vec3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    // The point of the local z = 0 plane that lands on world (x, y); false
    // when the plane is seen edge on.
    bool InverseXY(Vec2 world, Vec2& local) const;
};

// The world map of an object (its transform and every parent's).
Affine WorldOf(const SceneObject* object);

// The screen size of the last layout pass.
Vec2 ScreenSize();
inline Vec2 ToScreen(Vec3 world) { return {world.x, ScreenSize().y - world.y}; }

// Lays every root canvas out for the screen and returns them in drawing order
// (the list is reused from call to call).
const std::vector<Canvas*>& LayoutAll(int screenWidth, int screenHeight);
// The same for Screen::width() and height().
const std::vector<Canvas*>& LayoutAll();
// The root canvases as the last layout pass found them.
const std::vector<Canvas*>& LaidOutCanvases();

// Hits under a screen point on every root canvas as the last layout pass left
// them, topmost first (Raycaster::RaycastAll without the layout pass).
void RaycastLaidOut(ScreenPoint point, std::vector<RaycastHit>& results);

// An object's UI components that the passes care about.
struct Parts {
    float alpha = 1;                 // the product of its enabled canvas groups
    bool interactable = true;
    bool blocksRaycasts = true;
    const RectClip* clip = nullptr;  // the first enabled one
    bool drawable = false;           // any enabled CanvasDrawable
    const StaticLayer* staticLayer = nullptr;  // the first enabled one
};
Parts Scan(const SceneObject* object);

// The screen corners (top-left, top-right, bottom-right, bottom-left) of a
// local rectangle under a world map.
void ScreenCorners(const Affine& world, const Rect& local, Vec2 (&corners)[4]);
Rect BoxOf(const Vec2 (&corners)[4]);

}  // namespace UiDetail
}  // namespace Engine
