#pragma once

#include <concepts>
#include <stdexcept>

#include "engine/Math.h"

namespace Korvel::Framework {

// Something drawn in one colour: a public `color` field (as Engine::ColorRect
// has) or a `color()` accessor with `SetColor`.
template <class R>
concept TintedRenderer = requires(R& r) {
    { r.color } -> std::convertible_to<Engine::Color>;
} || requires(R& r, Engine::Color c) {
    { r.color() } -> std::convertible_to<Engine::Color>;
    r.SetColor(c);
};

// Operations on renderers (see ArrayExtensions.h for how extensions are written).
class SpriteRendererExtensions {
public:
    // Keeps the colour, replaces its alpha. A null renderer throws std::invalid_argument.
    template <TintedRenderer R>
    static void SetAlpha(R* renderer, float alpha) {
        if (!renderer) throw std::invalid_argument("SpriteRendererExtensions::SetAlpha: no renderer");
        if constexpr (requires { renderer->SetColor(Engine::Color{}); }) {
            Engine::Color c = renderer->color();
            c.a = alpha;
            renderer->SetColor(c);
        } else {
            renderer->color.a = alpha;
        }
    }
};

}  // namespace Korvel::Framework
