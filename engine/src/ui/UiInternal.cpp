/*
 * Holds the geometry and the component scan shared by the canvas passes. One transform becomes an
 * affine map, maps are chained from parent to child, and the result carries local rectangles to
 * screen corners or a world point back onto an element's plane. Scan boils an object's components
 * down to the few facts a pass acts on, in a single run over the list.
 */
#include "UiInternal.h"
#include "../ComponentRoles.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectClip.h"
#include "engine/ui/StaticLayer.h"
#include "engine/ui/UiGraphic.h"

namespace Engine::UiDetail {

Affine Affine::Local(const Transform& t) {
    // Columns: the rotated, scaled axes; the same arithmetic as Transform::TransformPoint.
    const Quat q = t.localRotation();
    const Vec3 s = t.localScale();
    const Vec3 x = q.Rotate({s.x, 0, 0});
    const Vec3 y = q.Rotate({0, s.y, 0});
    const Vec3 z = q.Rotate({0, 0, s.z});
    const Vec3 p = t.localPosition();
    Affine a;
    a.m[0][0] = x.x, a.m[0][1] = y.x, a.m[0][2] = z.x, a.m[0][3] = p.x;
    a.m[1][0] = x.y, a.m[1][1] = y.y, a.m[1][2] = z.y, a.m[1][3] = p.y;
    a.m[2][0] = x.z, a.m[2][1] = y.z, a.m[2][2] = z.z, a.m[2][3] = p.z;
    return a;
}

// Applies o first and then this map, so a parent stands on the left. The fourth row is taken as 0
// 0 0 1, which is why only the last column adds the translation.
Affine Affine::operator*(const Affine& o) const {
    Affine r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            float v = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
            if (j == 3) v += m[i][3];
            r.m[i][j] = v;
        }
    }
    return r;
}

// With local z at 0 the third column drops out, leaving two equations for x and y. At scale 2 and
// translation 10, world 30 comes back as local 10.
bool Affine::InverseXY(Vec2 world, Vec2& local) const {
    const float a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1];
    const float det = a * d - b * c;
    // The determinant vanishes at zero scale as well as edge on, and the negated test also refuses
    // NaN.
    if (!(std::fabs(det) > 1e-12f)) return false;
    const float x = world.x - m[0][3], y = world.y - m[1][3];
    local = {(d * x - b * y) / det, (a * y - c * x) / det};
    return true;
}

Affine WorldOf(const SceneObject* object) {
    if (!object) return {};
    const Affine local = Affine::Local(*object->transform());
    return object->parent() ? WorldOf(object->parent()) * local : local;
}

// Needs a non-null object and looks at that object alone; ancestors are not consulted.
Parts Scan(const SceneObject* object) {
    Parts parts;
    const auto& components = object->components();
    // The transform comes first and is none of these.
    for (size_t i = 1; i < components.size(); ++i) {
        Component* component = components[i].get();
        // A disabled group neither fades nor blocks anything.
        if (!component->enabled() || component->isDestroyPending()) continue;
        const uint16_t roles = ComponentRoles::Of(*component);
        if (roles & ComponentRoles::CANVAS_GROUP) {
            const auto* group = static_cast<const CanvasGroup*>(component);
            // Several groups on one object multiply, so two at 0.5 give 0.25; the clamp keeps any
            // of them from brightening the result.
            parts.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
            parts.interactable = parts.interactable && group->interactable;
            parts.blocksRaycasts = parts.blocksRaycasts && group->blocksRaycasts;
        } else if (roles & ComponentRoles::RECT_CLIP) {
            if (!parts.clip) parts.clip = static_cast<const RectClip*>(component);
        } else if (roles & ComponentRoles::STATIC_LAYER) {
            if (!parts.staticLayer) parts.staticLayer = static_cast<const StaticLayer*>(component);
        } else if (roles & ComponentRoles::CANVAS_DRAWABLE) {
            parts.drawable = true;
        }
    }
    // NaN alpha draws nothing rather than everything.
    if (!(parts.alpha >= 0)) parts.alpha = 0;
    return parts;
}

// Local y runs up and screen y down, so the top corners are those at r.y + r.h. On a flipped
// element the order still follows the local corners, so use BoxOf where left must be less than
// right.
void ScreenCorners(const Affine& world, const Rect& r, Vec2 (&corners)[4]) {
    corners[0] = ToScreen(world.Apply({r.x, r.y + r.h, 0}));
    corners[1] = ToScreen(world.Apply({r.x + r.w, r.y + r.h, 0}));
    corners[2] = ToScreen(world.Apply({r.x + r.w, r.y, 0}));
    corners[3] = ToScreen(world.Apply({r.x, r.y, 0}));
}

Rect BoxOf(const Vec2 (&c)[4]) {
    float left = c[0].x, right = c[0].x, top = c[0].y, bottom = c[0].y;
    for (const Vec2& p : c) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

}  // namespace Engine::UiDetail
