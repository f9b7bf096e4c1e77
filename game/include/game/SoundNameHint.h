#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/Input.h"
#include "engine/ui/PointerEvents.h"
#include "framework/core/MonoCached.h"

// Beside a tray button's ButtonCharacter: names its sound in the stage's
// SoundNameLabel while the mouse rests on the button, or once a finger has
// held it HOLD_SECONDS without moving (a finger has no hover; it enters only
// as it lands). Moving the finger away (a drag) or lifting it hides the name.
class SoundNameHint : public Korvel::Framework::MonoCached,
                      public Engine::PointerEnterHandler,
                      public Engine::PointerExitHandler,
                      public Engine::PointerDownHandler,
                      public Engine::PointerUpHandler {
    ENGINE_COMPONENT(SoundNameHint)

public:
    static constexpr double HOLD_SECONDS = 0.4;
    // Screen pixels a holding finger may wander and still count as still.
    static constexpr float STILL_PIXELS = 10;

    void OnPointerEnter(const Engine::PointerEventData& event) override;
    void OnPointerExit(const Engine::PointerEventData& event) override;
    void OnPointerDown(const Engine::PointerEventData& event) override;
    void OnPointerUp(const Engine::PointerEventData& event) override;

protected:
    void OnFrame() override;
    void OnDisabled() override;

private:
    void ShowName();
    void HideName();

    bool _hovered = false;
    bool _holding = false;
    bool _moved = false;
    int _finger = 0;
    double _pressTime = 0;
    Engine::ScreenPoint _pressAt;
};
