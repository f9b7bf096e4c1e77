#include "game/AnimHand.h"

#include "engine/Transform.h"
#include "tween/Ease.h"
#include "tween/TransformTweens.h"

void AnimHand::OnFirstFrame() {
    Engine::Transform* own = transformCached();
    if (own->childCount() == 0) return;  // nothing to move
    Engine::Transform* hand = own->GetChild(0);
    _bob = Tween::MoveLocalY(hand, hand->localPosition().y + BOB_HEIGHT, BOB_SECONDS)
               .SetEasing(Tween::Ease::Linear)
               .SetLoopCount(-1, Tween::LoopStyle::Yoyo);
}

void AnimHand::OnDestroying() {
    // The endless bob would otherwise go on moving a hand nobody animates.
    _bob.Kill();
}
