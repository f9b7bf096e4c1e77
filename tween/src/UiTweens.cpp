/*
 * Builds tweens for UI colours, opacity and anchored positions by giving To a reader, a writer and
 * an end value. Colours and alpha are plain fields reached through lambdas, while positions go
 * through the RectTransform's getter and setter.
 */
#include "tween/UiTweens.h"

#include "tween/ValueTween.h"

namespace Tween {

using Engine::CanvasGroup;
using Engine::Color;
using Engine::RectTransform;
using Engine::UiGraphic;
using Engine::Vec2;

Handle Fade(const Engine::Handle<UiGraphic>& g, float endAlpha, float duration) {
    // Touches alpha alone, so the red, green and blue set by other code stay as they are.
    return To(
        g, [](UiGraphic& graphic) { return graphic.color.a; },
        [](UiGraphic& graphic, float a) { graphic.color.a = a; }, endAlpha, duration);
}

Handle Recolor(const Engine::Handle<UiGraphic>& g, Color end, float duration) {
    return To(
        g, [](UiGraphic& graphic) { return graphic.color; },
        [](UiGraphic& graphic, Color c) { graphic.color = c; }, end, duration);
}

Handle Fade(const Engine::Handle<CanvasGroup>& group, float endAlpha, float duration) {
    return To(
        group, [](CanvasGroup& cg) { return cg.alpha; }, [](CanvasGroup& cg, float a) { cg.alpha = a; },
        endAlpha, duration);
}

Handle MoveAnchored(const Engine::Handle<RectTransform>& rt, Vec2 end, float duration) {
    return To(rt, &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition, end, duration);
}

Handle MoveAnchoredX(const Engine::Handle<RectTransform>& rt, float end, float duration) {
    return To(
        rt, [](RectTransform& r) { return r.anchoredPosition().x; },
        [](RectTransform& r, float x) { r.SetAnchoredPosition({x, r.anchoredPosition().y}); }, end, duration);
}

Handle MoveAnchoredY(const Engine::Handle<RectTransform>& rt, float end, float duration) {
    return To(
        rt, [](RectTransform& r) { return r.anchoredPosition().y; },
        [](RectTransform& r, float y) { r.SetAnchoredPosition({r.anchoredPosition().x, y}); }, end, duration);
}

}  // namespace Tween
