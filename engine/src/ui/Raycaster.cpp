/*
 * Finds the UI graphics under a screen point. Raycast and RaycastAll lay the canvases out first;
 * RaycastLaidOut works on what the last layout pass left. The point is turned into world
 * coordinates once, then each canvas's object tree is walked parent first, handing the world
 * matrix and parent rectangle down so that no object has to climb to its ancestors for them. Hits
 * go straight into the caller's vector, which is reversed at the end to put the topmost first.
 */
#include "engine/ui/Raycaster.h"
#include "../ComponentRoles.h"

#include <algorithm>

#include "UiInternal.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGraphic.h"

namespace Engine {

namespace {
using namespace UiDetail;

struct Probe {
    ScreenPoint screen;
    Vec2 world;
    Canvas* canvas = nullptr;
    std::vector<RaycastHit>& out;
};

// Collects hits in drawing order; the caller turns the list around.
void HitTree(Probe& probe, SceneObject* o, const Affine& parentWorld, const Rect& parentRect) {
    if (!o->activeInHierarchy() || o->isDestroyPending()) return;
    const Parts parts = Scan(o);
    // A group that does not block raycasts takes its whole subtree out of the walk, children's
    // graphics included.
    if (!parts.blocksRaycasts) return;
    const Affine world = parentWorld * Affine::Local(*o->transform());
    const RectTransform* rt = RectTransform::Of(o);
    const Rect own = rt ? rt->RectIn(parentRect) : Rect{};

    // An object without a RectTransform has an empty rectangle: it cannot be hit itself, but its
    // children are still visited.
    if (parts.drawable && own.w > 0 && own.h > 0) {
        Vec2 local;
        // The left and bottom edges count as inside and the right and top ones do not, so two
        // rectangles that share an edge are not both hit on it.
        if (world.InverseXY(probe.world, local) && local.x >= own.x && local.x < own.x + own.w && local.y >= own.y &&
            local.y < own.y + own.h) {
            // Scan only tells that some enabled drawable exists, so each graphic is still checked
            // by itself.
            for (auto& c : o->components()) {
                if (!ComponentRoles::Is(*c, ComponentRoles::UI_GRAPHIC)) continue;
                auto* g = static_cast<UiGraphic*>(c.get());
                if (g->raycastTarget && g->enabled() && !g->isDestroyPending())
                    probe.out.push_back({g, o, probe.canvas});
            }
        }
    }
    if (parts.clip) {
        Vec2 corners[4];
        ScreenCorners(world, own, corners);
        // The clip comes after the object's own graphics, so it cuts off only the children. A
        // rotated clip is tested by its screen bounding box.
        if (!BoxOf(corners).Contains({probe.screen.x, probe.screen.y})) return;
    }
    for (size_t i = 0; i < o->childCount(); ++i) HitTree(probe, o->GetChild(i), world, own);
}

void HitCanvas(Probe& probe, Canvas* canvas) {
    // The bars beside a boxed canvas are not part of it.
    if (canvas->isBoxed() && !canvas->screenArea().Contains({probe.screen.x, probe.screen.y})) return;
    SceneObject* o = canvas->sceneObject();
    probe.canvas = canvas;
    const RectTransform* parent = o->parent() ? RectTransform::Of(o->parent()) : nullptr;
    // A root canvas may hang below other objects, so the walk starts from the parent's world map
    // and rectangle.
    HitTree(probe, o, o->parent() ? WorldOf(o->parent()) : Affine{}, parent ? parent->rect() : Rect{});
}

Probe MakeProbe(ScreenPoint point, std::vector<RaycastHit>& results) {
    const Vec3 w = Canvas::ScreenToWorld(point);
    return Probe{point, {w.x, w.y}, nullptr, results};
}
}  // namespace

void Raycaster::Raycast(ScreenPoint point, std::vector<RaycastHit>& results) const {
    results.clear();
    const Canvas* own = sceneObject()->GetComponentInParent<Canvas>();
    if (!own) return;
    Canvas* root = own->rootCanvas();
    const std::vector<Canvas*>& roots = LayoutAll();
    // A root that the layout pass did not list gives no hits; results is already empty by then.
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) return;
    Probe probe = MakeProbe(point, results);
    HitCanvas(probe, root);
    std::reverse(results.begin(), results.end());
}

void Raycaster::RaycastAll(ScreenPoint point, std::vector<RaycastHit>& results) {
    LayoutAll();
    RaycastLaidOut(point, results);
}

void UiDetail::RaycastLaidOut(ScreenPoint point, std::vector<RaycastHit>& results) {
    results.clear();
    const std::vector<Canvas*>& roots = LaidOutCanvases();
    Probe probe = MakeProbe(point, results);
    // Canvases are visited in drawing order, so after the reversal the hits of the last one drawn
    // lead the list.
    for (size_t i = 0; i < roots.size(); ++i) HitCanvas(probe, roots[i]);
    std::reverse(results.begin(), results.end());
}

}  // namespace Engine
