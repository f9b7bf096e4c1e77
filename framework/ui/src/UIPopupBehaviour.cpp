#include "framework/ui/UIPopupBehaviour.h"

#include <algorithm>

#include "engine/FieldVisitor.h"
#include "engine/Input.h"
#include "engine/Key.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "framework/ui/UIPopupTransition.h"

namespace Korvel::Framework {

namespace {
// Every popup created and not yet destroyed, newest last.
std::vector<UIPopupBehaviour*> s_popupStack;
}  // namespace

int UIPopupBehaviour::popupCount() { return static_cast<int>(s_popupStack.size()); }

UIPopupBehaviour* UIPopupBehaviour::top() { return s_popupStack.empty() ? nullptr : s_popupStack.back(); }

void UIPopupBehaviour::SetEnabled(bool enabled) {
    Engine::Component::SetEnabled(enabled);
    if (_canvasGroup) _canvasGroup->interactable = enabled;
}

void UIPopupBehaviour::OnCreated() {
    _canvasGroup = sceneObject()->GetComponent<Engine::CanvasGroup>();
    if (_canvasGroup) _canvasGroup->interactable = false;

    SetEnabled(true);
    if (UIPopupBehaviour* below = top()) below->SetEnabled(false);
    s_popupStack.push_back(this);
    _stacked = true;

    BuildSequence();
    OnPopupCreated();
}

void UIPopupBehaviour::BuildSequence() {
    _sequence = Tween::NewSequence();
    _sequence.SetKillOnCompletion(false)  // played backwards to close
        .SetClock(Tween::Clock::Real)     // popups work while the game is paused
        .WhenCompleted([this] { OnOpenFinished(); })
        .WhenRewound([this] { OnRewound(); })
        .StopWith(this);

    if (_openDuration > 0 && _closeDuration > 0) {
        std::vector<UIPopupTransition*> parts;
        sceneObject()->GetComponents(parts);
        for (UIPopupTransition* part : parts)
            if (Tween::Handle animation = part->ConstructTransition(*this)) _sequence.AddAlongside(animation);
        return;
    }
    // Without a length on both sides the transitions are left out: the popup
    // just waits out its opening, or opens at once.
    _sequence.AddPause(1);
    if (_openDuration > 0) _sequence.SetPlaybackSpeed(1 / _openDuration);
    else _sequence.Complete();
}

void UIPopupBehaviour::OnOpenFinished() {
    // A popup covered while it was still opening stays disabled until the one
    // above it is gone: only the top takes input.
    if (top() == this && !_closing) SetEnabled(true);
    _onShow.Invoke();
}

void UIPopupBehaviour::OnFrame() {
    bool interactable = !_canvasGroup || _canvasGroup->interactable;
    if (interactable && Engine::Input::KeyWentDown(Engine::Key::Escape) && _allowClose) HandleClose();
    OnPopupFrame();
}

void UIPopupBehaviour::Close() {
    if (_allowClose) HandleClose();
}

void UIPopupBehaviour::ForceClose() { HandleClose(); }

void UIPopupBehaviour::HandleClose() {
    // Still opening or already closing: one close per popup.
    if (_sequence.isPlaying()) return;
    if (sceneObject()->isDestroyPending()) return;
    _closing = true;
    SetEnabled(false);
    _onClose.Invoke();

    if (!_sequence.isActive() || _sequence.duration() <= 0) {
        // Nothing to play back (no transition parts): gone at once.
        OnRewound();
    } else if (_openDuration > 0 && _closeDuration > 0) {
        _sequence.SetPlaybackSpeed(_openDuration / _closeDuration);
        _sequence.PlayReversed();
    } else if (_closeDuration <= 0) {
        _sequence.Rewind();
        if (!sceneObject()->isDestroyPending()) OnRewound();
    } else {
        _sequence.SetPlaybackSpeed(1 / _closeDuration);
        _sequence.PlayReversed();
    }
}

void UIPopupBehaviour::OnRewound() {
    if (sceneObject() && !sceneObject()->isDestroyPending()) Engine::Destroy(sceneObject());
}

void UIPopupBehaviour::OnDestroying() {
    SetEnabled(false);
    if (_stacked) {
        _stacked = false;
        // This popup's own entry, not the top one: a popup below another can be
        // destroyed first (a scene change, or code closing it), and the top
        // must keep its place and its input.
        auto it = std::find(s_popupStack.begin(), s_popupStack.end(), this);
        bool wasTop = it != s_popupStack.end() && it + 1 == s_popupStack.end();
        if (it != s_popupStack.end()) s_popupStack.erase(it);
        // One that is closing itself stays without input.
        if (wasTop && !s_popupStack.empty() && !s_popupStack.back()->_closing) s_popupStack.back()->SetEnabled(true);
    }
    _sequence.Kill();
    _onClosed.Invoke();
    OnPopupDestroying();
}

void UIPopupBehaviour::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("_openDuration", _openDuration);
    v.Field("_closeDuration", _closeDuration);
    v.Field("_allowClose", _allowClose);
    v.Field("_onShow", _onShow);
    v.Field("_onClose", _onClose);
    v.Field("_onClosed", _onClosed);
}

}  // namespace Korvel::Framework
