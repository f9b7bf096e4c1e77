#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Listener.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class FieldVisitor;
class UiGraphic;

// A pressable UI control. The event system clicks it when a press that began
// on it is released over it; Click() does the same from code. Either way
// onClick runs only for a button that is interactable, enabled on an active
// object and in no canvas group that is not interactable.
//
// With the Tint feedback, while the button is enabled, the `tinted` graphic
// (by default the first graphic on the button's object) is tinted by
// its state: pressedTint while a press that began on it is held over it,
// disabledTint while it is not interactable (itself or through a canvas
// group), restTint otherwise. A switched-off button tints nothing.
//
// Authored fields: "onClick" (calls, see UiEvent.h), "interactable", "feedback" (None, Tint),
// "tinted" (a reference), "restTint", "pressedTint", "disabledTint".
class Button : public Component,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerEnterHandler,
               public PointerExitHandler,
               public PointerClickHandler {
    ENGINE_COMPONENT(Engine.Button)

    enum class Feedback { None, Tint };

    Button() : Component(false) {}

    bool interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    // interactable, enabled on an active object, and no canvas group above says otherwise.
    bool isClickable() const;

    // Invokes onClick when the button is clickable; a listener's exception
    // reaches the caller.
    void Click();

    ListenerList<> onClick;
    // Runs when a press begins on the button while it is clickable, before
    // any click: a screen can get ready for what the click will start.
    ListenerList<> onPress;
    // Calls authored in content ("onClick": [{"target": ..., "call": ...}]),
    // run after the run-time listeners of onClick.
    UiEvent onClickAuthored;

    Feedback feedback = Feedback::Tint;
    Handle<UiGraphic> tinted;
    Color restTint = Color::White();
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    // Whether a press that began on it is held over it.
    bool isPressed() const { return _pressed && _inside; }
    // The tint for its state (white with the None feedback or switched off).
    Color stateTint() const;

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnPointerEnter(const PointerEventData& event) override;
    void OnPointerExit(const PointerEventData& event) override;
    void OnPointerClick(const PointerEventData& event) override;

    void BindFields(FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    UiGraphic* Target() const;

    bool _interactable = true;
    bool _pressed = false;
    bool _inside = false;
};

// Registers the UI types for content files (Engine.RectTransform,
// Engine.Canvas, Engine.CanvasGroup, Engine.Image, Engine.UiMaterial,
// Engine.RichText, Engine.Button, Engine.Raycaster, Engine.EventSystem,
// Engine.RectClip, Engine.ScrollView, Engine.GridLayout), installs the UI's
// frame system and lets input scripts find UI elements by path (the centre of
// their rectangle on the screen). The program calls it once at start-up,
// beside RegisterBuiltInComponents; calling it again does nothing more.
void RegisterUiComponents();

}  // namespace Engine
