#pragma once

#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiEvent.h"
#include "framework/core/MonoCached.h"
#include "tween/Sequence.h"

namespace Korvel::Framework {

// A dialog panel on the popup layer. Popups stack: the newest takes input, the
// ones below it wait disabled until it is gone. Its opening is one real-time
// timeline made of its transition parts (UIPopupTransition on the same object)
// played forwards; its closing is that timeline played backwards, after which
// the object is destroyed. The back key (Escape) closes the topmost popup.
//
// Authored fields: "_openDuration", "_closeDuration", "_allowClose",
// "_onShow", "_onClose", "_onClosed" (UI events, see UiEvent.h).
class UIPopupBehaviour : public MonoCached {
    ENGINE_COMPONENT(Korvel.Framework.UIPopupBehaviour)

    UIPopupBehaviour() = default;

    float openDuration() const { return _openDuration; }
    float closeDuration() const { return _closeDuration; }
    bool allowClose() const { return _allowClose; }
    void SetAllowClose(bool allow) { _allowClose = allow; }
    void SetDurations(float open, float close) { _openDuration = open; _closeDuration = close; }
    Engine::CanvasGroup* canvasGroup() const { return _canvasGroup.get(); }
    // Raised when the opening has finished, when the closing starts, and when
    // the popup object is destroyed.
    Engine::UiEvent& onShow() { return _onShow; }
    Engine::UiEvent& onClose() { return _onClose; }
    Engine::UiEvent& onClosed() { return _onClosed; }
    Tween::Sequence sequence() const { return _sequence; }

    // Closes unless closing is not allowed; ForceClose closes regardless.
    // Either is ignored while the popup is opening or already closing.
    void Close();
    void ForceClose();
    // The component's enabled flag and the canvas group's interactable flag together.
    void SetEnabled(bool enabled);

    // Popups created and not yet destroyed.
    static int popupCount();
    // The popup taking input, or nullptr.
    static UIPopupBehaviour* top();

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    // The popup's own steps (stacking, its open/close sequence, escape to
    // close) run in these sealed hooks; derived popups add theirs through the
    // OnPopup* hooks, which run after them.
    void OnCreated() final;
    void OnFrame() final;
    void OnDestroying() final;
    virtual void OnPopupCreated() {}
    virtual void OnPopupFrame() {}
    // Runs after the popup left the stack and _onClosed was invoked.
    virtual void OnPopupDestroying() {}
    void HandleClose();

    bool _confirmed = false;  // used by the confirm popup

private:
    void BuildSequence();
    void OnOpenFinished();
    void OnRewound();

    float _openDuration = 0.2f;
    float _closeDuration = 0.2f;
    bool _allowClose = true;
    Engine::UiEvent _onShow;
    Engine::UiEvent _onClose;
    Engine::UiEvent _onClosed;
    Tween::Sequence _sequence;
    Engine::Handle<Engine::CanvasGroup> _canvasGroup;
    bool _stacked = false;
    bool _closing = false;
};

}  // namespace Korvel::Framework
