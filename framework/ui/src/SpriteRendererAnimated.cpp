/*
 * Plays a list of sprites as a flip-book. BuildSequence turns the frames into one sequence of
 * calls and pauses, and each call hands its index to SetFrame. Enabling restarts that sequence
 * from its start, disabling pauses it and destruction kills it.
 */
#include "framework/ui/SpriteRendererAnimated.h"

#include "engine/FieldVisitor.h"
#include "engine/SceneObject.h"

namespace Korvel::Framework {

namespace {
constexpr Engine::EnumName<Tween::LoopStyle> LOOP_NAMES[] = {
    {"Restart", Tween::LoopStyle::Restart},
    {"Yoyo", Tween::LoopStyle::Yoyo},
    {"Incremental", Tween::LoopStyle::Incremental},
};
}  // namespace

void SpriteRendererAnimated::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("_sprFrames", _sprFrames);
    v.Field("_fps", _fps);
    v.Field("_loopCount", _loopCount);
    v.Field("_loopType", _loopType, LOOP_NAMES);
}

void SpriteRendererAnimated::OnCreated() {
    _spriteRenderer = gameObjectCached()->GetComponentInChildren<Engine::SpriteRenderer>(true);
    BuildSequence();
}

Tween::Sequence SpriteRendererAnimated::Sequence() {
    BuildSequence();
    return _sequence;
}

// Does nothing while a sequence is active, so a later change of _fps leaves its pauses alone. With
// 4 frames at 10 fps each pause is 0.1 s and a loop lasts 0.4 s.
void SpriteRendererAnimated::BuildSequence() {
    if (_sequence.isActive()) return;
    _sequence = Tween::NewSequence();
    // A frame rate of 0 or less would make every pause endless; such a
    // flip-book shows its frames all at once instead.
    const float period = _fps > 0 ? 1.0f / static_cast<float>(_fps) : 0.0f;
    Engine::Handle<SpriteRendererAnimated> self(this);
    for (int i = 0; i < static_cast<int>(_sprFrames.size()); ++i) {
        _sequence.AddCall([self, i] {
            if (self) self->SetFrame(i);
        });
        _sequence.AddPause(period);
    }
    _sequence.SetLoopCount(_loopCount, _loopType).SetKillOnCompletion(false).StopWith(this);
}

void SpriteRendererAnimated::SetFrame(int frameIndex) {
    // Indexes are fixed when the sequence is built, so one that no longer fits a shortened list
    // leaves the sprite as it is.
    if (!_spriteRenderer || frameIndex < 0 || frameIndex >= static_cast<int>(_sprFrames.size())) return;
    _spriteRenderer->sprite = _sprFrames[static_cast<size_t>(frameIndex)];
}

void SpriteRendererAnimated::OnEnabled() {
    Tween::Sequence seq = Sequence();
    seq.Restart(true);
    seq.Play();
}

void SpriteRendererAnimated::OnDisabled() {
    _sequence.Pause();
}

void SpriteRendererAnimated::OnDestroying() {
    _sequence.Kill();
}

}  // namespace Korvel::Framework
