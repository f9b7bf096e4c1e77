/*
 * Fits canvases to the screen and lays out the rectangles below them. Enabled canvases register by
 * id in one shared state; a layout pass collects the topmost ones in drawing order, sizes each to
 * the screen and then walks its tree from parent to child. The screen size of the latest pass is
 * kept, and the conversions between screen and world points use it.
 */
#include "engine/ui/Canvas.h"
#include "../ComponentRoles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "UiInternal.h"
#include "engine/FieldVisitor.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutController.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {

struct CanvasState {
    // Canvases whose enabled hook ran and whose disabled hook has not; dead or
    // inactive ones are weeded out when the list is read.
    std::vector<ObjectId> enabled;
    std::vector<Canvas*> roots;  // reused by every pass
    // Negative until the first pass, which ScreenSize takes as a sign to ask Screen instead.
    Vec2 screen{-1, -1};
};

CanvasState& State() {
    static CanvasState s;
    return s;
}

// Where an object stands in the drawing order of the whole world: its scene,
// then the sibling indices from the scene root down.
struct OrderKey {
    static constexpr size_t MAX_DEPTH = 32;
    size_t scene = 0;
    size_t depth = 0;
    std::array<size_t, MAX_DEPTH> path{};
};

OrderKey KeyOf(const SceneObject* o) {
    OrderKey key;
    const Scene scene = o->scene();
    key.scene = Scenes::loadedCount();  // the kept scene is drawn last
    for (size_t i = 0; i < Scenes::loadedCount(); ++i)
        if (Scenes::GetLoadedAt(i) == scene) key.scene = i;
    size_t depth = 0;
    for (const SceneObject* p = o; p; p = p->parent()) ++depth;
    key.depth = std::min(depth, OrderKey::MAX_DEPTH);
    // Deeper than the key holds: the topmost levels decide.
    size_t level = depth;
    // Climbs from the object to the root while filling the path from the far end, so path[0] is
    // the root's sibling index. At depth 3 the object itself goes into path[2].
    for (const SceneObject* p = o; p; p = p->parent()) {
        --level;
        if (level < OrderKey::MAX_DEPTH) key.path[level] = p->GetSiblingIndex();
    }
    return key;
}

// Compares level by level like words in a dictionary. If one path begins with the other, the
// shorter comes first, so a parent precedes its descendants.
bool Before(const OrderKey& a, const OrderKey& b) {
    if (a.scene != b.scene) return a.scene < b.scene;
    const size_t n = std::min(a.depth, b.depth);
    for (size_t i = 0; i < n; ++i)
        if (a.path[i] != b.path[i]) return a.path[i] < b.path[i];
    return a.depth < b.depth;
}

// Only active canvases count, so a canvas below a disabled one becomes a root itself.
bool HasCanvasAbove(const SceneObject* o) {
    for (const SceneObject* p = o->parent(); p; p = p->parent())
        if (const Canvas* c = p->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return true;
    return false;
}

void CollectRoots(std::vector<Canvas*>& out) {
    CanvasState& s = State();
    out.clear();
    for (size_t i = 0; i < s.enabled.size();) {
        // Looked up by id, so a canvas destroyed in the meantime gives null here instead of a
        // stale pointer.
        auto* c = dynamic_cast<Canvas*>(Object::Find(s.enabled[i]));
        if (!c) {
            s.enabled.erase(s.enabled.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
        // Inactive and nested canvases stay registered and are only left out of this pass.
        if (c->isActiveAndEnabled() && !HasCanvasAbove(c->sceneObject())) out.push_back(c);
    }
    // Few canvases: an insertion sort, stable and without a buffer.
    for (size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        const OrderKey key = KeyOf(c->sceneObject());
        size_t j = i;
        while (j > 0) {
            Canvas* prev = out[j - 1];
            // sortingOrder decides first and the place in the hierarchy breaks ties. Equal
            // canvases do not swap, which keeps the sort stable.
            const bool later = prev->sortingOrder > c->sortingOrder ||
                               (prev->sortingOrder == c->sortingOrder && Before(key, KeyOf(prev->sceneObject())));
            if (!later) break;
            out[j] = prev;
            --j;
        }
        out[j] = c;
    }
}

// Places an object within its parent's rectangle, then its children within its own. An object
// without a rectangle transform passes an empty rectangle down.
void LayoutTree(SceneObject* o, const Rect& parentRect) {
    if (!o->activeInHierarchy() || o->isDestroyPending()) return;
    Rect own;
    if (RectTransform* rt = RectTransform::Of(o)) {
        const auto& components = o->components();
        bool after = false;
        // Picks out usable layout controllers by their role, which is what the static_cast relies
        // on. It is asked again for the second loop, so one disabled in between is skipped.
        const auto controller = [&](size_t i) -> LayoutController* {
            Component* c = components[i].get();
            if (!ComponentRoles::Is(*c, ComponentRoles::LAYOUT_CONTROLLER) || !c->enabled() || c->isDestroyPending())
                return nullptr;
            return static_cast<LayoutController*>(c);
        };
        for (size_t i = 1; i < components.size(); ++i)  // past the transform
            if (LayoutController* c = controller(i)) {
                // All controllers run before the rectangle is placed, and again after it, so they
                // can first influence the placing and then react to it.
                c->BeforePlacing(*rt, parentRect);
                after = true;
            }
        rt->ApplyLayout(parentRect);
        if (after)
            for (size_t i = 1; i < components.size(); ++i)
                if (LayoutController* c = controller(i)) c->AfterPlacing(*rt, parentRect);
        // Read after AfterPlacing, so the children see what the controllers changed there.
        own = rt->RectIn(parentRect);
    }
    for (size_t i = 0; i < o->childCount(); ++i) LayoutTree(o->GetChild(i), own);
}

Rect ParentRectOf(const SceneObject* o) {
    const RectTransform* p = o->parent() ? RectTransform::Of(o->parent()) : nullptr;
    return p ? p->rect() : Rect{};
}

}  // namespace

namespace UiDetail {

Vec2 ScreenSize() {
    const Vec2 s = State().screen;
    if (s.x < 0) return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    return s;
}

// Returns the shared list, which the next pass clears and fills again. The screen size is stored
// first, so ScreenSize already answers with it during the pass.
const std::vector<Canvas*>& LayoutAll(int screenWidth, int screenHeight) {
    CanvasState& s = State();
    s.screen = {static_cast<float>(std::max(screenWidth, 0)), static_cast<float>(std::max(screenHeight, 0))};
    CollectRoots(s.roots);
    for (Canvas* c : s.roots) {
        c->FitToScreen(s.screen);
        LayoutTree(c->sceneObject(), ParentRectOf(c->sceneObject()));
    }
    return s.roots;
}

const std::vector<Canvas*>& LayoutAll() { return LayoutAll(Screen::width(), Screen::height()); }

// Gives the roots of the latest pass without starting another.
const std::vector<Canvas*>& LaidOutCanvases() { return State().roots; }

}  // namespace UiDetail

// Blends the width and height ratios by their logarithms, so doubling and halving cancel out. For
// a reference of 800x600 on a screen of 1600x600 the ratios are 2 and 1: match 0 gives 2, match 1
// gives 1 and match 0.5 gives about 1.41. Sizes that are not positive give 1.
float Canvas::ScaleFor(Vec2 reference, float match, Vec2 screen) {
    if (!(screen.x > 0) || !(screen.y > 0) || !(reference.x > 0) || !(reference.y > 0)) return 1;
    const float t = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 1.0f;
    const float byWidth = std::log2(screen.x / reference.x);
    const float byHeight = std::log2(screen.y / reference.y);
    return std::exp2(byWidth + (byHeight - byWidth) * t);
}

// Climbs all the way up and keeps the last active canvas found, which is the topmost. Without one
// above, the canvas is its own root.
Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (const SceneObject* p = sceneObject() ? sceneObject()->parent() : nullptr; p; p = p->parent())
        if (Canvas* c = p->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
    return root;
}

// Cuts the screen down to the allowed aspect range and centres what is left. A 1000x2000 screen
// has aspect 0.5; with a minimum of 0.625 the height becomes 1600, starting at y 200. Limits that
// are not finite and positive are ignored.
Rect Canvas::AreaFor(Vec2 screen, float minAspect, float maxAspect) {
    Rect area{0, 0, screen.x, screen.y};
    if (!(screen.x > 0) || !(screen.y > 0)) return area;
    const float aspect = screen.x / screen.y;
    if (std::isfinite(minAspect) && minAspect > 0 && aspect < minAspect) {
        area.h = screen.x / minAspect;
        area.y = (screen.y - area.h) * 0.5f;
    } else if (std::isfinite(maxAspect) && maxAspect > 0 && aspect > maxAspect) {
        area.w = screen.y * maxAspect;
        area.x = (screen.x - area.w) * 0.5f;
    }
    return area;
}

void Canvas::FitToScreen(Vec2 screen) {
    _area = AreaFor(screen, minAspect, maxAspect);
    _boxed = _area.w != screen.x || _area.h != screen.y;
    // Measured against the area left by the aspect limits, not the whole screen.
    _scale = ScaleFor(referenceSize, heightWeight, {_area.w, _area.h});
    // In canvas units: an area of 1600x900 at scale 2 is 800x450.
    _size = {_area.w / _scale, _area.h / _scale};
    Transform* t = transform();
    if (!t) return;
    const Transform* parent = t->parent();
    // Upright, scaled to the screen, centred on it: only what changed is set,
    // so that an unchanged canvas costs a few comparisons.
    const Vec3 parentScale = parent ? parent->lossyScale() : Vec3::One();
    // Dividing by the parent's scale cancels it, so the canvas ends up at _scale in the world.
    const Vec3 scale = Vec3{_scale, _scale, 1}.DividedBy(parentScale);
    if (t->localScale() != scale) t->SetLocalScale(scale);
    if (parent) {
        if (!(t->rotation() == Quat::Identity())) t->SetRotation(Quat::Identity());
    } else if (!(t->localRotation() == Quat::Identity())) {
        t->SetLocalRotation(Quat::Identity());
    }
    if (auto* rt = dynamic_cast<RectTransform*>(t)) {
        // Only anchors that are apart are reset; anchors that already coincide stay where they
        // are.
        if (rt->anchorMin() != rt->anchorMax()) rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        if (rt->pivot() != Vec2{0.5f, 0.5f}) rt->SetPivot({0.5f, 0.5f});
        if (rt->sizeDelta() != _size) rt->SetSizeDelta(_size);
    }
    // The centre of the screen is also that of the area, since AreaFor centres it.
    const Vec3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
    if (parent) {
        if (t->position() != centre) t->SetPosition(centre);
    } else if (t->localPosition() != centre) {
        t->SetLocalPosition(centre);
    }
}

void Canvas::UpdateLayouts() { UiDetail::LayoutAll(); }

// The given size stays in force for point conversions until the next pass.
void Canvas::UpdateLayouts(int screenWidth, int screenHeight) { UiDetail::LayoutAll(screenWidth, screenHeight); }

// Screen points count y down from the top and the world counts it up: on a screen 600 high, y 100
// becomes 500. WorldToScreen is the same flip in reverse.
Vec3 Canvas::ScreenToWorld(ScreenPoint point) { return {point.x, UiDetail::ScreenSize().y - point.y, 0}; }

ScreenPoint Canvas::WorldToScreen(Vec3 world) { return {world.x, UiDetail::ScreenSize().y - world.y}; }

void Canvas::OnCreated() {
    if (!RectTransform::Of(sceneObject()))
        Log::Warning("canvas '" + sceneObject()->path() +
                     "' has no rectangle transform: its children are laid out against an empty rectangle");
}

void Canvas::OnEnabled() {
    InstallUiSystem();
    CanvasState& s = State();
    // Registered once at most, so a canvas cannot appear twice among the roots.
    if (std::find(s.enabled.begin(), s.enabled.end(), id()) == s.enabled.end()) s.enabled.push_back(id());
    // Placed at once, so that hooks running after this one see the layout.
    UiDetail::LayoutAll();
}

void Canvas::OnDisabled() {
    CanvasState& s = State();
    s.enabled.erase(std::remove(s.enabled.begin(), s.enabled.end(), id()), s.enabled.end());
}

void Canvas::BindFields(FieldVisitor& v) {
    v.Field("referenceSize", referenceSize);
    v.Field("heightWeight", heightWeight);
    v.Field("sortingOrder", sortingOrder);
    v.Field("minAspect", minAspect);
    v.Field("maxAspect", maxAspect);
}

}  // namespace Engine
