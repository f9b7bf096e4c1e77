/*
 * Shows short messages as toasts taken in turn from a fixed pool. Push picks a slot, fills it on
 * first need, brings the toast to the front and calls Show, which sets the text and restarts the
 * animation. That animation is built once per toast and ends by switching the object off, so the
 * toast is ready for reuse. With more messages than slots, the oldest toast is taken over even if
 * it is still visible.
 */
#include "game/shell/UINotificationText.h"

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/UIPopupHelper.h"
#include "game/shell/FactoryPrefab.h"
#include "game/shell/GameHelper.h"
#include "tween/Options.h"
#include "tween/TransformTweens.h"
#include "tween/UiTweens.h"
#include "tween/ValueTween.h"

namespace Game {

namespace {

// Maps the names used for the easing fields in BindFields to their values; a curve absent here has
// no name to be bound by.
constexpr Engine::EnumName<Tween::Ease> EASE_NAMES[] = {
    {"Linear", Tween::Ease::Linear},       {"InSine", Tween::Ease::InSine},
    {"OutSine", Tween::Ease::OutSine},     {"InOutSine", Tween::Ease::InOutSine},
    {"InQuad", Tween::Ease::InQuad},       {"OutQuad", Tween::Ease::OutQuad},
    {"InOutQuad", Tween::Ease::InOutQuad}, {"InCubic", Tween::Ease::InCubic},
    {"OutCubic", Tween::Ease::OutCubic},   {"InOutCubic", Tween::Ease::InOutCubic},
    {"InQuart", Tween::Ease::InQuart},     {"OutQuart", Tween::Ease::OutQuart},
    {"InOutQuart", Tween::Ease::InOutQuart}, {"InBack", Tween::Ease::InBack},
    {"OutBack", Tween::Ease::OutBack},     {"InOutBack", Tween::Ease::InOutBack},
};

void SetGroupAlpha(Engine::CanvasGroup& group, float alpha) { group.alpha = alpha; }

}  // namespace

void UINotificationText::Push(const std::string& msg) {
    // Wraps just before use. With a pool of 3, the slots run 0, 1, 2, and the fourth message finds
    // index 3 and returns to 0.
    if (_poolIndex >= static_cast<int>(_pool.size())) _poolIndex = 0;
    Engine::Handle<UINotificationText>& slot = _pool[_poolIndex];
    Engine::Transform* layer = Korvel::Framework::UIPopupHelper::popupRoot();
    // True before a slot's first use and again once its toast has been destroyed, so the pool
    // refills itself.
    if (!slot) {
        const Engine::ObjectTemplate* toast = FactoryPrefab::uiNotificationText();
        if (!toast || !layer) {
            Engine::Log::Warning("toast not shown (no toast template or popup layer): " + msg);
            return;
        }
        Engine::SceneObject* copy = Engine::Instantiate(toast, layer->sceneObject());
        slot = copy->GetComponent<UINotificationText>();
        if (!slot) {
            Engine::Log::Warning("toast template has no UINotificationText: " + msg);
            // The slot stayed empty, so nothing else would hold on to this copy.
            Engine::Destroy(copy);
            return;
        }
    }
    UINotificationText* toast = slot.get();
    Engine::SceneObject* object = toast->sceneObject();
    // The popup layer may differ from the one the toast was made under. Without a layer, an
    // existing toast stays where it is.
    if (layer) object->SetParent(layer->sceneObject(), false);
    // Later siblings draw on top, so the newest toast covers the older ones.
    object->transform()->SetAsLastSibling();
    // The previous run ended by switching the object off.
    object->SetActive(true);
    toast->Show(msg);
    // Reached only after a toast was shown; the early returns leave the index alone, so the next
    // message tries the same slot.
    _poolIndex += 1;
}

void UINotificationText::InstallAsToastPusher() { GameHelper::SetToastPusher(&UINotificationText::Push); }

void UINotificationText::Show(const std::string& msg) {
    if (Engine::RichText* text = _txtMain.get()) text->SetText(msg);
    // Also true after a build that found parts missing, so such a toast tries again on its next
    // message.
    if (!_sequence) BuildSequence();
    _sequence.Restart(true);
}

void UINotificationText::BuildSequence() {
    auto* own = dynamic_cast<Engine::RectTransform*>(transformCached());
    Engine::SceneObject* object = sceneObject();
    auto* content = object->childCount() > 0
                        ? dynamic_cast<Engine::RectTransform*>(object->GetChild(0)->transform())
                        : nullptr;
    Engine::CanvasGroup* group = object->GetComponent<Engine::CanvasGroup>();
    if (!own || !content || !group) {
        Engine::Log::Warning("toast template lacks its rectangle, content or canvas group; shown without animation");
        return;
    }
    // The _anchorY values are fractions of the toast's own height: at height 100, x = -0.5 and y =
    // 0.2 move the content from -50 to 20.
    const float h = own->rect().h;
    Engine::Handle<Engine::RectTransform> contentHandle(content);
    Engine::Handle<Engine::CanvasGroup> groupHandle(group);
    // The scale and move tweens below name only their end values, so the starting pose has to be
    // set by hand before they are made.
    content->SetAnchoredPosition({content->anchoredPosition().x, h * _anchorY.x});
    content->SetLocalScale({0, 0, 0});
    group->alpha = 0;

    _sequence = Tween::NewSequence();
    // The sequence must survive its own end, because Show restarts it for every later message.
    _sequence.SetKillOnCompletion(false).SetClock(Tween::Clock::Real);
    _sequence.Add(Tween::Scale(contentHandle, 1.0f, _scaleDuration).SetEasing(_scaleEase));
    // Scaling, fading in and moving run side by side; the pause, the fade-out and the closing call
    // then follow one after another.
    _sequence.AddAlongside(Tween::FromTo(groupHandle, &SetGroupAlpha, 0.0f, 1.0f, _fadeInDuration));
    _sequence.AddAlongside(Tween::MoveAnchoredY(contentHandle, h * _anchorY.y, _moveDuration).SetEasing(_moveEase));
    _sequence.AddPause(_fadeOutDelay);
    _sequence.Add(Tween::FromTo(groupHandle, &SetGroupAlpha, 1.0f, 0.0f, _fadeOutDuration));
    // A handle and not a raw pointer, so the call finds nothing if the object is gone by then.
    Engine::Handle<Engine::SceneObject> self(object);
    _sequence.AddCall([self] {
        if (Engine::SceneObject* o = self.get()) o->SetActive(false);
    });
}

void UINotificationText::OnDestroying() {
    _sequence.Kill();
}

void UINotificationText::ResetForTests() {
    // Empties the handles only; toasts already made are not destroyed here.
    _pool.fill({});
    _poolIndex = 0;
}

void UINotificationText::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("_txtMain", _txtMain);
    v.Field("_fadeInDuration", _fadeInDuration);
    v.Field("_scaleDuration", _scaleDuration);
    v.Field("_scaleEase", _scaleEase, EASE_NAMES);
    v.Field("_anchorY", _anchorY);
    v.Field("_moveDuration", _moveDuration);
    v.Field("_moveEase", _moveEase, EASE_NAMES);
    v.Field("_fadeOutDelay", _fadeOutDelay);
    v.Field("_fadeOutDuration", _fadeOutDuration);
}

}  // namespace Game
