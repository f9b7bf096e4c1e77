#pragma once

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGraphic.h"
#include "tween/Handle.h"

namespace Tween {

// Tweens of canvas elements, from their values now. Any UI graphic (an image,
// a rich text) takes the colour forms.

// The alpha of a graphic's colour alone: red, green and blue are left as they
// are at every write, so a change to them made meanwhile stays.
Handle Fade(const Engine::Handle<Engine::UiGraphic>& g, float endAlpha, float duration);
// The whole colour, alpha included.
Handle Recolor(const Engine::Handle<Engine::UiGraphic>& g, Engine::Color end, float duration);

// The alpha of a canvas group (which multiplies everything drawn below it).
Handle Fade(const Engine::Handle<Engine::CanvasGroup>& group, float endAlpha, float duration);

// The anchored position of a rectangle transform; its local z is kept. The
// one-axis forms read the other axis afresh at every write, so tweens on
// different axes combine.
Handle MoveAnchored(const Engine::Handle<Engine::RectTransform>& rt, Engine::Vec2 end, float duration);
Handle MoveAnchoredX(const Engine::Handle<Engine::RectTransform>& rt, float end, float duration);
Handle MoveAnchoredY(const Engine::Handle<Engine::RectTransform>& rt, float end, float duration);

}  // namespace Tween
