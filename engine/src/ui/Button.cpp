/*
 * Turns pointer events into presses and clicks and supplies the tint that shows the button's
 * state. The button registers itself as the tint source of its target graphic, and stateTint works
 * the colour out from the current state when asked.
 */
#include "engine/ui/Button.h"

#include "engine/FieldVisitor.h"
#include "engine/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiGraphic.h"

namespace Engine {

namespace {
constexpr EnumName<Button::Feedback> FEEDBACK_NAMES[] = {{"None", Button::Feedback::None},
                                                             {"Tint", Button::Feedback::Tint}};
}  // namespace

bool Button::isClickable() const {
    return _interactable && isActiveAndEnabled() && CanvasGroup::InteractableAt(sceneObject());
}

// Tests isClickable again, as the button may have been switched off since the press. Listeners in
// onClick run before those in onClickAuthored.
void Button::Click() {
    if (!isClickable()) return;
    onClick.Invoke();
    onClickAuthored.Invoke();
}

Color Button::stateTint() const {
    // A button switched off (or on an inactive object) drives nothing.
    if (feedback == Feedback::None || !isActiveAndEnabled()) return Color::White();
    if (!isClickable()) return disabledTint;
    return isPressed() ? pressedTint : restTint;
}

// An explicitly set graphic wins over the one on the button's own object; the result may be null.
UiGraphic* Button::Target() const {
    if (UiGraphic* g = tinted.get()) return g;
    return sceneObject() ? sceneObject()->GetComponent<UiGraphic>() : nullptr;
}

void Button::OnEnabled() {
    if (UiGraphic* g = Target()) g->SetTintSource(this);
}

// Forgets a press in progress, so the button does not come back pressed.
void Button::OnDisabled() { _pressed = false; }

void Button::OnPointerDown(const PointerEventData&) {
    // Catches a graphic that had no tint source yet, such as one added after OnEnabled; another
    // source is left in place.
    if (UiGraphic* g = Target(); g && !g->tintSource()) g->SetTintSource(this);
    _pressed = isClickable();
    _inside = true;
    if (_pressed) onPress.Invoke();
}

void Button::OnPointerUp(const PointerEventData&) { _pressed = false; }

void Button::OnPointerEnter(const PointerEventData&) { _inside = true; }

void Button::OnPointerExit(const PointerEventData&) { _inside = false; }

void Button::OnPointerClick(const PointerEventData&) { Click(); }

void Button::BindFields(FieldVisitor& v) {
    v.Field("interactable", _interactable);
    v.Field("onClick", onClickAuthored);
    v.Field("feedback", feedback, FEEDBACK_NAMES);
    v.Field("tinted", tinted);
    v.Field("restTint", restTint);
    v.Field("pressedTint", pressedTint);
    v.Field("disabledTint", disabledTint);
}

}  // namespace Engine
