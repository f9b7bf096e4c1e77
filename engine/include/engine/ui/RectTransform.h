#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Transform.h"
#include "engine/render/DrawTypes.h"

namespace Engine {

class SceneObject;

// The transform of a UI element: a rectangle placed relative to its parent's
// rectangle. Units are canvas units (see Canvas), x right and y up.
//
// Anchors are shares of the parent's rectangle ((0, 0) its bottom-left corner,
// (1, 1) its top-right one). With both anchors at one point the rectangle has a
// fixed size (sizeDelta) and sits at anchoredPosition from that point; with the
// anchors apart on an axis the rectangle stretches with the parent on that axis
// and sizeDelta is what it adds to the anchors' span (negative: smaller). The
// pivot, a share of the rectangle itself, is the point that anchoredPosition
// places, and the point the rectangle turns and scales about.
//
//   width  = parent width  * (anchorMax.x - anchorMin.x) + sizeDelta.x
//   local position = parent's rectangle corner + parent size * lerp(anchorMin, anchorMax, pivot)
//                    + anchoredPosition
//
// The local position of the underlying transform follows from these and is
// kept up to date: setters here apply at once (to the whole subtree when the
// size can change), and a layout pass runs every frame before the frame hooks,
// before drawing and before each raycast (Canvas::UpdateLayouts), picking up
// parents that changed size, window resizes and layout groups. A move through
// the plain transform API (SetPosition, SetLocalPosition, a copy placed in the
// world) is taken over: anchoredPosition becomes whatever puts the rectangle
// there. After SetParent without keeping the world placement the rectangle
// keeps its anchored values and moves on the next layout pass.
//
// Authored fields, besides the transform's: "anchorMin", "anchorMax", "pivot",
// "anchoredPosition", "sizeDelta" (all [x, y]). An object's "position" key is
// taken as the local position only when "anchoredPosition" is not given; its z
// is kept either way.
class RectTransform : public Transform {
    ENGINE_COMPONENT(Engine.RectTransform)

    enum class Axis { Horizontal, Vertical };

    RectTransform() = default;

    // The object's rectangle transform, replacing a plain transform first when
    // the object has no other component yet. Throws std::logic_error when it
    // has a plain transform and other components (too late to replace it).
    static RectTransform* Ensure(SceneObject* object);
    // The object's transform as a rectangle transform, or nullptr.
    static RectTransform* Of(const SceneObject* object);

    Vec2 anchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vec2 value);
    Vec2 anchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vec2 value);
    void SetAnchors(Vec2 min, Vec2 max);
    Vec2 pivot() const { return _pivot; }
    void SetPivot(Vec2 value);
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 value);
    // The anchored position with the local z.
    Vec3 anchoredPositionAndZ() const;
    void SetAnchoredPositionAndZ(Vec3 value);
    Vec2 sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vec2 value);

    // A displacement in the parent's units that layout controllers add to the
    // placement from the anchored values (ScreenEdgeClearance keeps a
    // rectangle off the screen's edges with it). It is not authored and not
    // part of anchoredPosition, so the authored placement is what the next
    // pass starts from. Takes effect with the next placement (ApplyLayout).
    Vec2 layoutOffset() const { return _layoutOffset; }
    void SetLayoutOffset(Vec2 value) { _layoutOffset = value; }

    // Edges relative to the anchors: the lower-left corner's distance from
    // anchorMin's point and the upper-right corner's from anchorMax's.
    // Setting one moves that edge only.
    Vec2 offsetMin() const;
    void SetOffsetMin(Vec2 value);
    Vec2 offsetMax() const;
    void SetOffsetMax(Vec2 value);

    // The rectangle in its own space: x, y its bottom-left corner relative to
    // the pivot, w, h its size, measured with the current anchors against the
    // parent's rectangle as it is now.
    Rect rect() const;
    // Makes the rectangle `size` wide or high with the anchors as they are.
    void SetSizeKeepingAnchors(Axis axis, float size);

    // Corners in canvas world space: bottom-left, top-left, top-right, bottom-right.
    void WorldCorners(Vec3 (&corners)[4]) const;
    // Corners on the screen (pixels, origin top-left, y down) in the order
    // DrawContext takes a quad: top-left, top-right, bottom-right, bottom-left.
    void ScreenCorners(Vec2 (&corners)[4]) const;
    // The screen box around the corners.
    Rect screenRect() const;
    // The rectangle's centre on the screen.
    ScreenPoint screenCenter() const;
    // Whether a screen point lies inside the rectangle (turned and scaled as it is).
    bool ContainsScreenPoint(ScreenPoint point) const;

    // The layout pass's step for this rectangle, with its parent's rectangle
    // given: takes over a move made through the transform API, then sets the
    // local position from the anchored values.
    void ApplyLayout(const Rect& parentRect);
    // The same against the parent as it is now, for this rectangle and its
    // descendants.
    void RefreshLayout();
    // The rectangle for a given parent rectangle.
    Rect RectIn(const Rect& parentRect) const;

    void BindFields(FieldVisitor& v) override;

private:
    Rect ParentRect() const;
    Vec2 AnchorReference(const Rect& parentRect) const;
    // Folds a move made through the plain transform API into anchoredPosition.
    void Adopt();
    void ApplySelf();
    void ApplySubtree();

    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _anchoredPosition;
    Vec2 _sizeDelta{100, 100};
    Vec2 _layoutOffset;
    // The local x, y this rectangle last set; anything else was set from outside.
    Vec2 _appliedLocal;
};

}  // namespace Engine
