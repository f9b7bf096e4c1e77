#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Subscription.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "tween/Ease.h"
#include "tween/Handle.h"

namespace Korvel::Framework {

class UIPopupBehaviour;

// One part of a popup's opening. The popup asks each of its parts, when it is
// created, to set its target to the closed state and to return the animation
// from there to the open state; the parts play together, and backwards to close.
class UIPopupTransition : public Engine::Component {
public:
    virtual Tween::Handle ConstructTransition(UIPopupBehaviour& popup) = 0;

protected:
    UIPopupTransition() : Engine::Component(false) {}
};

// A dimmed full-screen "BG" object drawn right behind the popup; it swallows
// clicks meant for what lies below and, when allowed, closes the popup.
// Authored fields: "_closeOnClick", "_color", "_durationRatio".
class UIPopupTransitionBackground final : public UIPopupTransition {
    ENGINE_COMPONENT(Korvel.Framework.UIPopupTransitionBackground)

    Tween::Handle ConstructTransition(UIPopupBehaviour& popup) override;
    Engine::SceneObject* background() const { return _objBG.get(); }
    void BindFields(Engine::FieldVisitor& v) override;

    bool _closeOnClick = true;
    Engine::Color _color{0, 0, 0, 0.6f};
    float _durationRatio = 0.5f;

private:
    void BackgroundClicked();
    void DestroyBackground();

    Engine::Handle<UIPopupBehaviour> _popup;
    Engine::Handle<Engine::SceneObject> _objBG;
    // The background is a sibling of the popup and may outlive this component.
    Engine::Subscription _backgroundClick;
    Engine::Subscription _popupClosed;
};

// The popup's canvas group alpha from 0 to 1. Authored field: "_durationRatio".
class UIPopupTransitionFade final : public UIPopupTransition {
    ENGINE_COMPONENT(Korvel.Framework.UIPopupTransitionFade)

    Tween::Handle ConstructTransition(UIPopupBehaviour& popup) override;
    void BindFields(Engine::FieldVisitor& v) override;

    float _durationRatio = 1;
};

// An anchored position from `_startPos` to `_endPos`. Authored fields:
// "_target" (own rectangle transform when empty), "_startPos", "_endPos",
// "_ease", "_durationRatio".
class UIPopupTransitionMove final : public UIPopupTransition {
    ENGINE_COMPONENT(Korvel.Framework.UIPopupTransitionMove)

    Tween::Handle ConstructTransition(UIPopupBehaviour& popup) override;
    void BindFields(Engine::FieldVisitor& v) override;

    Engine::Handle<Engine::RectTransform> _target;
    Engine::Vec2 _startPos;
    Engine::Vec2 _endPos;
    Tween::Ease _ease = Tween::Ease::OutBack;
    float _durationRatio = 1;
};

// x and y scale from `_startScale` to 1. Authored fields: "_target" (the
// popup's transform when empty), "_startScale", "_ease", "_scaleDurationRatio".
class UIPopupTransitionScale final : public UIPopupTransition {
    ENGINE_COMPONENT(Korvel.Framework.UIPopupTransitionScale)

    Tween::Handle ConstructTransition(UIPopupBehaviour& popup) override;
    void BindFields(Engine::FieldVisitor& v) override;

    Engine::Handle<Engine::Transform> _target;
    float _startScale = 0.3f;
    Tween::Ease _ease = Tween::Ease::OutBack;
    float _scaleDurationRatio = 1;
};

}  // namespace Korvel::Framework
