#pragma once

#include <cstdint>
#include <functional>

#include "engine/Object.h"
#include "tween/Ease.h"
#include "tween/Options.h"

namespace Tween {

namespace Detail {
// A slot in the package's tween table and the generation the slot had when the
// tween was made; a killed tween's slot gets a new generation, so stale
// references never reach a newcomer.
struct Ref {
    uint32_t slot = UINT32_MAX;
    uint32_t generation = 0;
    constexpr bool operator==(const Ref&) const = default;
};

enum class CallbackKind : uint8_t { Complete, Rewind, Kill };

bool IsActive(Ref r);
bool IsPlaying(Ref r);
bool IsComplete(Ref r);
float Elapsed(Ref r);
float Duration(Ref r);
int LoopsDone(Ref r);
float SpeedOf(Ref r);

void SetEasing(Ref r, Ease ease);
void SetEaseCurve(Ref r, EaseCurve curve);
void SetLoopCount(Ref r, int count, LoopStyle style);
void SetStartDelay(Ref r, float seconds);
void UseDurationAsSpeed(Ref r);
void SetPlaybackSpeed(Ref r, float speed);
void SetClock(Ref r, Clock clock);
void SetUpdateStage(Ref r, UpdateStage stage);
void SetKillOnCompletion(Ref r, bool autoKill);
void SetSnapping(Ref r, bool snapping);
void SetCallback(Ref r, CallbackKind kind, std::function<void()> callback);
void StopWith(Ref r, Engine::ObjectId owner);

void Play(Ref r);
void Pause(Ref r);
void PlayForwards(Ref r);
void PlayReversed(Ref r);
void Restart(Ref r, bool includeDelay);
void Rewind(Ref r, bool includeDelay);
void Complete(Ref r);
void JumpTo(Ref r, float seconds, bool andPlay);
void Kill(Ref r, bool complete);
}  // namespace Detail

// What a tween handle and a sequence handle share: queries, settings (which
// return the handle, so they chain after the call that made the tween) and
// play controls. Every operation is safe on an empty or dead handle and then
// does nothing (queries answer false or 0).
template <class Self>
class Controls {
public:
    // Alive: made and neither killed nor auto-killed after completing.
    bool isActive() const { return Detail::IsActive(_ref); }
    explicit operator bool() const { return isActive(); }
    // Alive and moving (or waiting out its delay) rather than paused, complete
    // or rewound. A tween inside a sequence answers for its sequence.
    bool isPlaying() const { return Detail::IsPlaying(_ref); }
    // Stands at its end after playing forwards (or being completed or sent there).
    bool isComplete() const { return Detail::IsComplete(_ref); }
    // Seconds into its passes (all of them, without the delay), in its own time.
    float elapsedTime() const { return Detail::Elapsed(_ref); }
    // Length of one pass in seconds (a sequence's length, a delayed call's wait).
    float duration() const { return Detail::Duration(_ref); }
    // Passes finished so far.
    int loopsDone() const { return Detail::LoopsDone(_ref); }
    // Multiplier on the clock (see SetPlaybackSpeed).
    float playbackSpeed() const { return Detail::SpeedOf(_ref); }

    // Ignored on sequences, whose time runs linearly.
    Self& SetEasing(Ease ease) { Detail::SetEasing(_ref, ease); return self(); }
    Self& SetEasing(EaseCurve curve) { Detail::SetEaseCurve(_ref, curve); return self(); }
    // count: number of passes; 0 and 1 both mean one pass, any negative count
    // means without end. Timing settings (loops, delay, speed) of a tween that
    // is already inside a sequence are ignored.
    Self& SetLoopCount(int count, LoopStyle style = LoopStyle::Restart) { Detail::SetLoopCount(_ref, count, style); return self(); }
    // Seconds to wait before the first pass, in the tween's own time.
    Self& SetStartDelay(float seconds) { Detail::SetStartDelay(_ref, seconds); return self(); }
    // Reads the duration the tween was made with as a speed (units per second):
    // the pass then lasts distance / speed, the distance being the Euclidean
    // length of the change (in degrees for rotations). A speed of 0 or less, or
    // no distance, gives a pass of 0 s. Call it right after making the tween;
    // ignored on sequences and delayed calls, and when called again.
    Self& UseDurationAsSpeed() { Detail::UseDurationAsSpeed(_ref); return self(); }
    // Multiplies the clock for this tween (negative values become 0); may change
    // while it plays, e.g. to play a sequence back in a different time.
    Self& SetPlaybackSpeed(float speed) { Detail::SetPlaybackSpeed(_ref, speed); return self(); }
    Self& SetClock(Clock clock) { Detail::SetClock(_ref, clock); return self(); }
    Self& SetUpdateStage(UpdateStage stage) { Detail::SetUpdateStage(_ref, stage); return self(); }
    // true (the default): killed right after completing. false: kept at its end
    // for replaying, until killed.
    Self& SetKillOnCompletion(bool autoKill) { Detail::SetKillOnCompletion(_ref, autoKill); return self(); }
    // Rounds every written value to whole units.
    Self& SetSnapping(bool snapping) { Detail::SetSnapping(_ref, snapping); return self(); }
    // One callback of each kind; setting one again replaces it.
    Self& WhenCompleted(std::function<void()> fn) { Detail::SetCallback(_ref, Detail::CallbackKind::Complete, std::move(fn)); return self(); }
    Self& WhenRewound(std::function<void()> fn) { Detail::SetCallback(_ref, Detail::CallbackKind::Rewind, std::move(fn)); return self(); }
    Self& WhenKilled(std::function<void()> fn) { Detail::SetCallback(_ref, Detail::CallbackKind::Kill, std::move(fn)); return self(); }
    // Drops the tween silently (no callback at all) once `owner` is destroyed,
    // for callbacks that reach into an object that may go first.
    Self& StopWith(const Engine::Object* owner) {
        Detail::StopWith(_ref, owner ? owner->id() : Engine::ObjectId{});
        return self();
    }
    template <class T>
    Self& StopWith(const Engine::Handle<T>& owner) { Detail::StopWith(_ref, owner.id()); return self(); }

    // Resumes in the current direction. The three play controls do nothing
    // more than turn the tween when there is nothing left to play that way
    // (forwards from its end, backwards from its start).
    void Play() const { Detail::Play(_ref); }
    void Pause() const { Detail::Pause(_ref); }
    void PlayForwards() const { Detail::PlayForwards(_ref); }
    // Plays back towards the start from where it stands (a reversal midway
    // continues from the current point).
    void PlayReversed() const { Detail::PlayReversed(_ref); }
    // Back to the start (values written at once) and playing forwards.
    void Restart(bool includeDelay = true) const { Detail::Restart(_ref, includeDelay); }
    // Back to the start (values written at once), paused, facing forwards.
    void Rewind(bool includeDelay = true) const { Detail::Rewind(_ref, includeDelay); }
    // Runs to the end at once, with the callbacks on the way and the completion callback.
    void Complete() const { Detail::Complete(_ref); }
    // Jumps to `seconds` into the passes (clamped; the delay counts as done),
    // writing values but running no callback, and pauses unless `andPlay`.
    // Sent to the end it stands complete, without completion callback or auto-kill.
    void JumpTo(float seconds, bool andPlay = false) const { Detail::JumpTo(_ref, seconds, andPlay); }
    void Kill(bool complete = false) const { Detail::Kill(_ref, complete); }

    Detail::Ref ref() const { return _ref; }

protected:
    Controls() = default;
    explicit Controls(Detail::Ref r) : _ref(r) {}
    Self& self() { return static_cast<Self&>(*this); }

    Detail::Ref _ref;
};

// A caller's reference to a tween or delayed call (or, converted, a sequence).
// The package owns the tween; the handle is two integers, cheap to copy.
class Handle : public Controls<Handle> {
public:
    Handle() = default;
    explicit Handle(Detail::Ref r) : Controls(r) {}
    bool operator==(const Handle& o) const { return _ref == o._ref; }
};

}  // namespace Tween
