/*
 * Highlights a spot on the screen with a tutorial frame and a pulsing marker. ShowTutorial moves
 * the frame into the popup layer, then places and sizes it and restarts the marker's pulse;
 * HideTutorial takes it back under this object and deactivates it. `_skipTutorial` turns
 * ShowTutorial into a no-op.
 */
#include "game/TutorialManager.h"

#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/UIPopupHelper.h"
#include "tween/Ease.h"
#include "tween/TransformTweens.h"

void TutorialManager::OnSingletonCreated() {
    if (Engine::SceneObject* frame = _tutorial.get()) frame->SetActive(false);
}

void TutorialManager::OnSingletonDestroying() {
    // The endless pulse would otherwise outlive the marker's owner.
    _twScale.Kill();
}

void TutorialManager::ShowTutorial(Engine::Vec3 pos, float width, float height, bool deviated, float y) {
    if (_skipTutorial) return;
    Engine::SceneObject* frame = _tutorial.get();
    if (!frame) {
        Engine::Log::Warning("TutorialManager: no tutorial frame to show");
        return;
    }
    frame->SetActive(true);
    // Without a popup layer the frame stays where it is, still shown.
    if (Engine::Transform* root = Korvel::Framework::UIPopupHelper::popupRoot()) frame->transform()->SetParent(root);
    Engine::Transform* frameTransform = frame->transform();
    // Position and scale are set after the change of parent, so they hold under the popup root
    // whatever its own transform is.
    frameTransform->SetPosition(pos);
    frameTransform->SetLocalScale(Engine::Vec3::One());
    if (Engine::RectTransform* rect = Engine::RectTransform::Of(frame)) {
        rect->SetSizeKeepingAnchors(Engine::RectTransform::Axis::Horizontal, width);
        rect->SetSizeKeepingAnchors(Engine::RectTransform::Axis::Vertical, height);
        if (deviated) {
            Engine::Vec2 anchored = rect->anchoredPosition();
            // Shifts the frame down in anchored units, after the world position is set: an
            // anchored y of 300 with `y` 40 becomes 260.
            anchored.y -= y;
            rect->SetAnchoredPosition(anchored);
        }
    }
    if (frame->childCount() <= MARKER_INDEX) return;  // an authored frame without a marker
    Engine::Transform* marker = frame->GetChild(MARKER_INDEX)->transform();
    // Read back after the shift, so the marker follows a deviated frame.
    Engine::Vec3 framePos = frameTransform->position();
    // A frame 200 wide and 90 high puts the marker 50 to the right of the frame's position and 30
    // above it.
    marker->SetPosition({framePos.x + width * 0.25f, framePos.y + height / 3, 0});
    marker->SetLocalScale(Engine::Vec3::One());
    // The previous pulse never ends by itself, so it is stopped before another one drives the same
    // scale.
    _twScale.Kill();
    _twScale = Tween::Scale(Engine::Handle<Engine::Transform>(marker), MARKER_SCALE, MARKER_PULSE_SECONDS)
                   .SetEasing(Tween::Ease::Linear)
                   .SetLoopCount(-1, Tween::LoopStyle::Yoyo);
}

void TutorialManager::HideTutorial() {
    Engine::SceneObject* frame = _tutorial.get();
    if (!frame) return;
    // Back under this object, the hidden frame no longer depends on the popup layer's lifetime.
    frame->transform()->SetParent(transform());
    frame->SetActive(false);
}

void TutorialManager::BindFields(Engine::FieldVisitor& v) {
    MonoSingleton::BindFields(v);
    v.Field("_tutorial", _tutorial);
    v.Field("_skipTutorial", _skipTutorial);
}

void RegisterTutorialTypes() { Engine::ComponentRegistry::Register<TutorialManager>(); }
