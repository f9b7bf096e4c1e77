#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/PointerEvents.h"
#include "tween/Handle.h"

namespace Korvel::Framework {

// Shrinks a control while a finger holds it. The press plays one real-time
// scale animation forwards, the release plays it backwards from wherever it
// stands, so a quick tap shrinks only partly before growing back. A finger
// that slides off while held lets the control grow back and shrinks it again
// when it slides back on.
//
// Authored fields: "_tfTarget" (what is scaled; the own transform when left
// empty), "_scaleValue" ([rest, pressed], default [1, 0.9]), "_scaleSpeed"
// (scale units per second, default 1: 0.1 s for the default change).
class UIGraphicScale : public Engine::Component,
                       public Engine::PointerDownHandler,
                       public Engine::PointerUpHandler,
                       public Engine::PointerEnterHandler,
                       public Engine::PointerExitHandler,
                       public Engine::PointerClickHandler {
    ENGINE_COMPONENT(Korvel.Framework.UIGraphicScale)

    Engine::Handle<Engine::Transform> _tfTarget;
    Engine::Vec2 _scaleValue{1, 0.9f};
    float _scaleSpeed = 1;

    bool isDown() const { return _isDown; }
    const Tween::Handle& tween() const { return _tween; }

    void OnPointerDown(const Engine::PointerEventData& event) override;
    void OnPointerUp(const Engine::PointerEventData& event) override;
    void OnPointerEnter(const Engine::PointerEventData& event) override;
    void OnPointerExit(const Engine::PointerEventData& event) override;
    void OnPointerClick(const Engine::PointerEventData& event) override;

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnDisabled() override;
    void OnDestroying() override;

private:
    void MakeTweenIfNeeded();

    bool _isDown = false;
    Tween::Handle _tween;
};

}  // namespace Korvel::Framework
