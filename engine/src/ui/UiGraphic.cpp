/*
 * Gives canvas graphics their drawing colour: their own, multiplied by a button's state tint and
 * the group alpha. The button is held by id and looked up at each use, so no pointer to it is
 * kept.
 */
#include "engine/ui/UiGraphic.h"

#include "engine/FieldVisitor.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

RectTransform* UiGraphic::rectTransform() const { return RectTransform::Of(sceneObject()); }

const Button* UiGraphic::tintSource() const { return dynamic_cast<const Button*>(Object::Find(_tintSource)); }

void UiGraphic::SetTintSource(Button* button) { _tintSource = button ? button->id() : ObjectId{}; }

Color UiGraphic::DrawColor(float groupAlpha) const {
    Color c = color;
    if (const Button* b = tintSource()) {
        const Color t = b->stateTint();
        c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
    }
    // Alphas multiply: 0.5 with a tint of 0.8 in a group at 0.5 ends at 0.2.
    c.a *= groupAlpha;
    return c;
}

void UiGraphic::OnEnabled() {
    // A source that still resolves is kept; otherwise the first button on this object that tints
    // nothing else is taken.
    if (tintSource()) return;
    for (auto& c : sceneObject()->components())
        if (auto* b = dynamic_cast<Button*>(c.get()); b && (!b->tinted || b->tinted.get() == this)) {
            SetTintSource(b);
            return;
        }
}

void UiGraphic::BindFields(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
}

}  // namespace Engine
