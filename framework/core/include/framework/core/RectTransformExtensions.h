#pragma once

#include <concepts>
#include <stdexcept>

#include "engine/Math.h"

namespace Engine {
class RectTransform;
}

namespace Korvel::Framework {

// A UI rectangle as far as these operations need one: its anchored position
// as an accessor and a setter.
template <class R>
concept AnchoredRect = requires(R& r, Engine::Vec2 v) {
    { r.anchoredPosition() } -> std::convertible_to<Engine::Vec2>;
    r.SetAnchoredPosition(v);
};

// Operations on UI rectangles (see ArrayExtensions.h for how extensions are
// written). The anchored-position ones take any rectangle type with an
// anchored position; sizing and anchoring need the engine's rectangle
// transform. A null rectangle throws std::invalid_argument.
class RectTransformExtensions {
public:
    template <AnchoredRect R>
    static void SetAnchoredPositionX(R* r, float x) {
        Engine::Vec2 p = Require(r)->anchoredPosition();
        r->SetAnchoredPosition({x, p.y});
    }
    template <AnchoredRect R>
    static void SetAnchoredPositionY(R* r, float y) {
        Engine::Vec2 p = Require(r)->anchoredPosition();
        r->SetAnchoredPosition({p.x, y});
    }

    template <AnchoredRect R>
    static void TranslateX(R* r, float x) { TranslateXY(r, x, 0.0f); }
    template <AnchoredRect R>
    static void TranslateY(R* r, float y) { TranslateXY(r, 0.0f, y); }
    template <AnchoredRect R>
    static void TranslateXY(R* r, float x, float y) {
        Engine::Vec2 p = Require(r)->anchoredPosition();
        r->SetAnchoredPosition(p + Engine::Vec2{x, y});
    }

    // Makes `r` `width` wide (or `height` high) measured with its anchors as
    // they are: the anchors, the pivot's anchored position and the other
    // side stay.
    static void SetWidth(Engine::RectTransform* r, float width);
    static void SetHeight(Engine::RectTransform* r, float height);

    // Moves the anchors onto the rectangle's corners and zeroes both offsets,
    // so that it stays where it is and from then on stretches with its
    // parent. Without a parent rectangle nothing happens; on an axis where
    // the parent has no size the anchors cannot be found and that axis is
    // left as it is.
    static void AnchorToCorners(Engine::RectTransform* r);

private:
    template <class R>
    static R* Require(R* r) {
        if (!r) throw std::invalid_argument("RectTransformExtensions: no rectangle");
        return r;
    }
};

}  // namespace Korvel::Framework
