/*
 * Makes a screen appear by switching its object on and growing it from nothing to full size on the
 * real-time clock.
 */
#include "game/shell/ScreenPopIn.h"

#include "engine/SceneObject.h"
#include "tween/Ease.h"
#include "tween/Options.h"
#include "tween/TransformTweens.h"

namespace Game {

void PopIn(Engine::Transform* root, Tween::Handle& tween) {
    if (!root) return;
    root->sceneObject()->SetActive(true);
    root->SetLocalScale({0, 0, 0});
    // Ends the earlier run first, so two tweens never drive one scale.
    tween.Kill();
    tween = Tween::Scale(Engine::Handle<Engine::Transform>(root), 1.0f, POP_IN_SECONDS)
                .SetEasing(Tween::Ease::OutBack)
                .SetClock(Tween::Clock::Real);
}

}  // namespace Game
