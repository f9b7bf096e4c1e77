/*
 * Geometry and rules for moving a focus ring between UI controls with the arrow keys. PlaceRing
 * fits the ring around a control, Covered tells whether an ad or popup lies over it, and Step
 * picks the next control for an arrow. They keep no state: the caller holds the focused index and
 * passes it in.
 */
#include "game/KeyFocus.h"

#include <cmath>
#include <limits>

#include "engine/SceneObject.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/UiGraphic.h"
#include "framework/core/UIPopupHelper.h"
#include "sdk/KorvelAdsSdk.h"

namespace KeyFocus {

namespace {

// Measured in x and y alone; depth is ignored.
float Length(Engine::Vec3 a, Engine::Vec3 b) { return std::hypot(b.x - a.x, b.y - a.y); }

Engine::Vec3 Centre(const Engine::RectTransform& rect) {
    Engine::Vec3 corners[4];
    rect.WorldCorners(corners);
    // Corners 0 and 2 are diagonal opposites, so their midpoint is the centre even for a rotated
    // rectangle.
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2, corners[0].z};
}

// An object counts as being under itself, so a hit on the ancestor also gives true.
bool IsUnder(const Engine::SceneObject* object, const Engine::SceneObject* ancestor) {
    for (; object; object = object->parent())
        if (object == ancestor) return true;
    return false;
}

}  // namespace

void PlaceRing(Engine::RectTransform& ring, const Engine::RectTransform& target, float margin) {
    Engine::Vec3 corners[4];  // bottom-left, top-left, top-right, bottom-right
    target.WorldCorners(corners);
    const Engine::Vec3 scale = ring.lossyScale();
    // A scale near zero, as in a ring shrunk flat, is taken as 1 to avoid dividing by it.
    const float sx = std::abs(scale.x) > 1e-6f ? std::abs(scale.x) : 1.0f;
    const float sy = std::abs(scale.y) > 1e-6f ? std::abs(scale.y) : 1.0f;
    // World lengths are divided by the ring's scale because its size is set in its own units. A
    // target 200 wide at scale 2 with margin 10 gives 200 / 2 + 20 = 120.
    ring.SetSizeDelta({Length(corners[0], corners[3]) / sx + 2 * margin, Length(corners[0], corners[1]) / sy + 2 * margin});
    const Engine::Vec3 centre = Centre(target);
    // The ring keeps its own z, so its depth does not change with the target.
    ring.SetPosition({centre.x, centre.y, ring.position().z});
}

bool Covered(const Engine::RectTransform& target) {
    if (Korvel::KorvelAdsSdk::IsShowingFullScreenAd()) return true;
    const Engine::Transform* layer = Korvel::Framework::UIPopupHelper::popupRoot();
    if (!layer) return false;
    // Asked every frame: an empty popup layer (the usual case) can cover
    // nothing, and needs no raycast through the whole UI.
    const Engine::SceneObject* root = layer->sceneObject();
    if (!root || !root->activeInHierarchy()) return false;
    // A graphic on the popup root itself counts as shown, without looking at the children.
    bool anyShown = root->GetComponent<Engine::UiGraphic>() != nullptr;
    for (size_t i = 0; i < root->childCount() && !anyShown; ++i) anyShown = root->GetChild(i)->activeInHierarchy();
    if (!anyShown) return false;
    std::vector<Engine::RaycastHit> hits;
    Engine::Raycaster::RaycastAll(target.screenCenter(), hits);
    // Only the first hit at the target's centre decides; a popup beside that point does not count.
    return !hits.empty() && IsUnder(hits.front().sceneObject, layer->sceneObject());
}

size_t Step(const std::vector<const Engine::RectTransform*>& targets, size_t from, Move move) {
    if (from >= targets.size() || !targets[from]) return from;
    if (move == Move::Left || move == Move::Right) {
        const int step = move == Move::Left ? -1 : 1;
        // Left and right follow list order, not position, skip null entries and stop at the ends
        // without wrapping.
        for (long i = static_cast<long>(from) + step; i >= 0 && i < static_cast<long>(targets.size()); i += step)
            if (targets[static_cast<size_t>(i)]) return static_cast<size_t>(i);
        return from;
    }
    // A row is what lies within half the focused control's height; the next
    // row is the nearest one beyond that, and in it the nearest control by x.
    const Engine::Vec3 at = Centre(*targets[from]);
    Engine::Vec3 corners[4];
    targets[from]->WorldCorners(corners);
    const float rowGap = Length(corners[0], corners[1]) / 2;
    // The sign makes dy positive in the direction of the move, so one comparison serves both up
    // and down.
    const float sign = move == Move::Up ? 1.0f : -1.0f;
    float nearestRow = std::numeric_limits<float>::infinity();
    for (const Engine::RectTransform* t : targets) {
        if (!t) continue;
        const float dy = (Centre(*t).y - at.y) * sign;
        if (dy > rowGap && dy < nearestRow) nearestRow = dy;
    }
    // No row lies that way, so the focus stays.
    if (!std::isfinite(nearestRow)) return from;
    size_t best = from;
    float bestDx = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < targets.size(); ++i) {
        if (!targets[i]) continue;
        const Engine::Vec3 c = Centre(*targets[i]);
        const float dy = (c.y - at.y) * sign;
        // With a control 100 high, rowGap is 50. If others lie at dy 120, 130 and 250, nearestRow
        // is 120, and those from 70 to 170 form the row: 120 and 130 stay, 250 is skipped.
        if (std::abs(dy - nearestRow) > rowGap) continue;
        const float dx = std::abs(c.x - at.x);
        // On equal distance the earlier entry wins.
        if (dx < bestDx) {
            bestDx = dx;
            best = i;
        }
    }
    return best;
}

}  // namespace KeyFocus
