#include "game/HandTut.h"

#include <vector>

#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/ui/UiGraphic.h"
#include "tween/Ease.h"
#include "tween/Options.h"
#include "tween/TransformTweens.h"

void HandTut::Show(const Engine::Handle<Engine::Sprite>& sprite, Engine::Vec2 posStart, Engine::Vec2 posEnd) {
    if (Engine::Image* item = _item.get()) {
        item->sprite = sprite;
        item->SetNativeSize();
        item->transform()->SetLocalScale({ITEM_SCALE, ITEM_SCALE, ITEM_SCALE});
    }
    Engine::Transform* hand = transformCached();
    hand->SetPosition({posStart.x, posStart.y, 0});
    // Each tray build aims the hand again; two endless loops would fight over
    // the same position.
    _twMove.Kill();
    _twMove = Tween::Move(Engine::Handle<Engine::Transform>(hand), {posEnd.x, posEnd.y, 0}, MOVE_SECONDS)
                  .SetEasing(Tween::Ease::Linear)
                  .SetLoopCount(-1, Tween::LoopStyle::Restart);
}

void HandTut::OnCreated() {
    // The hand starts its loop right over the first tray button: were its
    // pictures hit by the pointer, the press it asks for would never reach
    // the button.
    std::vector<Engine::UiGraphic*> graphics;
    sceneObject()->GetComponentsInChildren(graphics, true);
    for (Engine::UiGraphic* graphic : graphics) graphic->raycastTarget = false;
}

void HandTut::OnDestroying() {
    // The endless loop would otherwise outlive the hand.
    _twMove.Kill();
}

void HandTut::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("_item", _item);
}
