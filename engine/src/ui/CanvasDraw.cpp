// The canvas's drawing pass: root canvases in order, each one's tree in
// hierarchy order, with canvas-group alpha carried down and clips limiting
// their subtrees.

#include <cmath>
#include <exception>
#include <numbers>
#include <string>

#include "UiInternal.h"
#include "../ComponentRoles.h"
#include "engine/Drawing.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/StaticLayer.h"
#include "engine/ui/UiGraphic.h"

namespace Engine {

namespace {
using namespace UiDetail;

constexpr float DEGREES = 180.0f / std::numbers::pi_v<float>;

// Holds what stays fixed while one root canvas is walked. Scale and alpha change from object to
// object, so they travel as arguments and a child's values never leak into its siblings.
struct Pass {
    DrawContext& context;
    float canvasScale = 1;
};

// A std::exception from one drawable is logged and goes no further, so the rest of the tree still
// draws and DrawTree still reaches the pops that match its pushes.
void DrawOne(Component& component, CanvasDrawable& drawable, DrawContext& context, const CanvasPlacement& placement) {
    try {
        drawable.DrawOnCanvas(context, placement);
    } catch (const std::exception& e) {
        Log::Error(std::string("drawing ") + component.typeName() + " on '" + component.sceneObject()->path() +
                   "' failed: " + e.what());
    }
}

void DrawTree(Pass& pass, SceneObject* o, const Affine& parentWorld, const Rect& parentRect, Vec2 scale, float alpha) {
    if (!o->activeInHierarchy() || o->isDestroyPending()) return;
    const Parts parts = Scan(o);
    alpha *= parts.alpha;
    // Alpha is only ever multiplied on the way down, so at zero the whole subtree can be skipped.
    // The negated test also stops a NaN.
    if (!(alpha > 0)) return;
    const Affine world = parentWorld * Affine::Local(*o->transform());
    const RectTransform* rt = RectTransform::Of(o);
    // Without a RectTransform the object has an empty rect, and its children are then placed
    // against that empty rect.
    const Rect own = rt ? rt->RectIn(parentRect) : Rect{};

    Vec2 corners[4];
    if (parts.drawable || parts.clip) ScreenCorners(world, own, corners);
    // The key packs the slot into the high 32 bits and the generation into the low ones, so two
    // ids sharing a slot but not a generation get different keys.
    if (parts.staticLayer)
        pass.context.BeginStaticLayer(uint64_t{parts.staticLayer->id().slot} << 32 | parts.staticLayer->id().generation);
    if (parts.drawable) {
        CanvasPlacement placement;
        for (int i = 0; i < 4; ++i) placement.corners[i] = corners[i];
        placement.pivot = ToScreen(world.Apply({0, 0, 0}));
        placement.rect = own;
        placement.canvasScale = pass.canvasScale;
        // The angle is that of the transformed x axis: an axis pointing along (0, 1) gives
        // atan2(1, 0), which is 90 degrees.
        placement.rotation = std::atan2(world.m[1][0], world.m[0][0]) * DEGREES;
        placement.scale = scale;
        placement.alpha = alpha;
        // By index: a drawable may add components while it draws.
        for (size_t i = 0; i < o->components().size(); ++i) {
            Component* c = o->components()[i].get();
            if (!c->enabled() || c->isDestroyPending()) continue;
            if (CanvasDrawable* d = ComponentRoles::AsCanvasDrawable(*c)) DrawOne(*c, *d, pass.context, placement);
        }
    }

    // Pushed after the object's own drawables, so the clip limits the children but not the object
    // itself. The pops below test the same const parts, so they stay matched even if a drawable
    // changes the components meanwhile.
    if (parts.clip) pass.context.PushClipRect(BoxOf(corners));
    for (size_t i = 0; i < o->childCount(); ++i) {
        SceneObject* child = o->GetChild(i);
        const Vec3 s = child->transform()->localScale();
        // Scales multiply per axis: {2, 1} above a child of {0.5, 3} gives {1, 3}. The root starts
        // from {1, 1}, so its own local scale is not part of this value.
        DrawTree(pass, child, world, own, {scale.x * s.x, scale.y * s.y}, alpha);
    }
    if (parts.clip) pass.context.PopClipRect();
    if (parts.staticLayer) pass.context.EndStaticLayer();
}

}  // namespace

void DrawCanvases(DrawContext& context) {
    const std::vector<Canvas*>& roots = LayoutAll(context.width(), context.height());
    // By index: the list is the layout pass's, which a drawable could run again.
    for (size_t i = 0; i < roots.size(); ++i) {
        Canvas* canvas = roots[i];
        SceneObject* o = canvas->sceneObject();
        Pass pass{context, canvas->scale()};
        // A root canvas can sit below another object, whose world transform and rect then start
        // the walk.
        const RectTransform* parent = o->parent() ? RectTransform::Of(o->parent()) : nullptr;
        // A boxed canvas keeps its bars empty: what overhangs its area is cut.
        if (canvas->isBoxed()) context.PushClipRect(canvas->screenArea());
        DrawTree(pass, o, o->parent() ? WorldOf(o->parent()) : Affine{}, parent ? parent->rect() : Rect{}, {1, 1},
                 1.0f);
        if (canvas->isBoxed()) context.PopClipRect();
    }
}

}  // namespace Engine
