#pragma once

#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Object.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/core/MonoCached.h"
#include "tween/Options.h"
#include "tween/Sequence.h"

namespace Korvel::Framework {

// A flip-book: shows its frames one after the other on the first sprite
// renderer of its object or children, each for 1 / fps seconds, as a
// timeline that restarts from frame 0 each time the component is enabled.
//
// Authored fields: "_sprFrames" (sprites in order), "_fps" (default 30),
// "_loopCount" (passes; negative: without end), "_loopType" ("Restart",
// "Yoyo", "Incremental").
class SpriteRendererAnimated : public MonoCached {
    ENGINE_COMPONENT(Korvel.Framework.SpriteRendererAnimated)

    std::vector<Engine::Handle<Engine::Sprite>> _sprFrames;
    int _fps = 30;
    int _loopCount = 0;
    Tween::LoopStyle _loopType = Tween::LoopStyle::Restart;

    // The flip-book timeline, built on first read if missing.
    Tween::Sequence Sequence();
    void SetFrame(int frameIndex);
    Engine::SpriteRenderer* spriteRenderer() const { return _spriteRenderer.get(); }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroying() override;

private:
    void BuildSequence();

    Engine::Handle<Engine::SpriteRenderer> _spriteRenderer;
    Tween::Sequence _sequence;
};

}  // namespace Korvel::Framework
