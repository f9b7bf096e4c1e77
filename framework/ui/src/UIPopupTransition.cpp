/*
 * Builds the parts of a popup's opening animation, which the popup also plays backwards to close.
 * Each ConstructTransition puts its target in the start state at once and returns a tween to the
 * end state; an empty handle means the part is left out. UIPopupBehaviour::BuildSequence calls
 * them during creation, when both durations are above 0, and adds the tweens alongside each other
 * in its sequence. Each tween lasts the opening duration times the part's ratio, so 0.4 s at a
 * ratio of 0.5 gives 0.2 s.
 */
#include "framework/ui/UIPopupTransition.h"

#include "engine/Listener.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "framework/ui/TweenSettingNames.h"
#include "framework/ui/UIPopupBehaviour.h"
#include "tween/TransformTweens.h"
#include "tween/UiTweens.h"

namespace Korvel::Framework {

// Background.
Tween::Handle UIPopupTransitionBackground::ConstructTransition(UIPopupBehaviour& popup) {
    _popup = &popup;
    // The background is a sibling of the popup, not a child, so it would outlive the popup without
    // this listener.
    _popupClosed = popup.onClosed().Listen(Engine::Listener<>::Bind(this, &UIPopupTransitionBackground::DestroyBackground));

    Engine::SceneObject* popupObject = popup.sceneObject();
    Engine::SceneObject* bg = Engine::SceneObject::Create("BG", popupObject->parent());
    bg->SetSiblingIndex(popupObject->GetSiblingIndex());  // drawn right behind the popup
    _objBG = bg;
    Engine::RectTransform* rt = Engine::RectTransform::Ensure(bg);
    rt->SetAnchoredPositionAndZ({0, 0, 0});
    // Twice the screen in pixels covers the screen whatever the canvas scale.
    rt->SetSizeKeepingAnchors(Engine::RectTransform::Axis::Horizontal, 2.0f * static_cast<float>(Engine::Screen::width()));
    rt->SetSizeKeepingAnchors(Engine::RectTransform::Axis::Vertical, 2.0f * static_cast<float>(Engine::Screen::height()));

    auto* image = bg->AddComponent<Engine::Image>();
    // Same colour as _color but clear, so the tween changes only the alpha.
    image->color = {_color.r, _color.g, _color.b, 0};
    auto* button = bg->AddComponent<Engine::Button>();
    button->feedback = Engine::Button::Feedback::None;
    _backgroundClick = button->onClick.Listen(this, &UIPopupTransitionBackground::BackgroundClicked);

    return Tween::Recolor(Engine::Handle<Engine::UiGraphic>(image), _color, popup.openDuration() * _durationRatio)
        .SetEasing(Tween::Ease::Linear);
}

// A click while the popup is opening has no effect, because HandleClose returns while the sequence
// plays.
void UIPopupTransitionBackground::BackgroundClicked() {
    if (!_closeOnClick) return;
    if (UIPopupBehaviour* popup = _popup.get(); popup && popup->allowClose()) popup->Close();
}

void UIPopupTransitionBackground::DestroyBackground() {
    if (Engine::SceneObject* bg = _objBG.get()) Engine::Destroy(bg);
}

void UIPopupTransitionBackground::BindFields(Engine::FieldVisitor& v) {
    v.Field("_closeOnClick", _closeOnClick);
    v.Field("_color", _color);
    v.Field("_durationRatio", _durationRatio);
}

// Fade.
Tween::Handle UIPopupTransitionFade::ConstructTransition(UIPopupBehaviour& popup) {
    Engine::CanvasGroup* group = popup.canvasGroup();
    // The popup looks up its canvas group before it builds the sequence; without one there is
    // nothing to fade.
    if (!group) return {};
    group->alpha = 0;
    return Tween::Fade(Engine::Handle<Engine::CanvasGroup>(group), 1, popup.openDuration() * _durationRatio);
}

void UIPopupTransitionFade::BindFields(Engine::FieldVisitor& v) { v.Field("_durationRatio", _durationRatio); }

// Move.
Tween::Handle UIPopupTransitionMove::ConstructTransition(UIPopupBehaviour& popup) {
    Engine::RectTransform* target = _target ? _target.get() : Engine::RectTransform::Of(sceneObject());
    if (!target) return {};
    // Set before the tween is made, as the tween starts from the position it finds; closing brings
    // the target back here.
    target->SetAnchoredPosition(_startPos);
    return Tween::MoveAnchored(Engine::Handle<Engine::RectTransform>(target), _endPos, popup.openDuration() * _durationRatio)
        .SetEasing(_ease)
        .SetSnapping(false);
}

void UIPopupTransitionMove::BindFields(Engine::FieldVisitor& v) {
    v.Field("_target", _target);
    v.Field("_startPos", _startPos);
    v.Field("_endPos", _endPos);
    v.Field("_ease", _ease, EASE_NAMES);
    v.Field("_durationRatio", _durationRatio);
}

// Scale.
Tween::Handle UIPopupTransitionScale::ConstructTransition(UIPopupBehaviour& popup) {
    Engine::Transform* target = _target ? _target.get() : popup.transform();
    if (!target) return {};
    Engine::Vec3 s = target->localScale();
    // Only x and y take the start scale while z keeps its own value, and all three end at 1
    // whatever scale the template had.
    target->SetLocalScale({_startScale, _startScale, s.z});
    return Tween::Scale(Engine::Handle<Engine::Transform>(target), Engine::Vec3{1, 1, 1},
                        popup.openDuration() * _scaleDurationRatio)
        .SetEasing(_ease);
}

void UIPopupTransitionScale::BindFields(Engine::FieldVisitor& v) {
    v.Field("_target", _target);
    v.Field("_startScale", _startScale);
    v.Field("_ease", _ease, EASE_NAMES);
    v.Field("_scaleDurationRatio", _scaleDurationRatio);
}

}  // namespace Korvel::Framework
