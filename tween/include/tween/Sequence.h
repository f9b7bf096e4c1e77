#pragma once

#include <functional>

#include "tween/Handle.h"

namespace Tween {

namespace Detail {
void SequenceAdd(Ref seq, Ref tween, int how, float time);
void SequenceInterval(Ref seq, float seconds);
void SequenceCall(Ref seq, bool inserted, float time, std::function<void()> call);
}  // namespace Detail

// A timeline of tweens, delayed calls, nested sequences, pauses and calls.
// Tweens added to it belong to it from then on (see Tween.h for what that means).
class Sequence : public Controls<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(Detail::Ref r) : Controls(r) {}
    operator Handle() const { return Handle(_ref); }
    bool operator==(const Sequence& o) const { return _ref == o._ref; }

    // After everything already on the timeline.
    Sequence& Add(const Handle& tween) { Detail::SequenceAdd(_ref, tween.ref(), 0, 0); return *this; }
    // In parallel with the tween added last (by any of the three), starting when
    // it starts; at 0 when none was added yet. Pauses and calls do not count.
    Sequence& AddAlongside(const Handle& tween) { Detail::SequenceAdd(_ref, tween.ref(), 1, 0); return *this; }
    // At `seconds` from the start of the timeline, whatever else lies there.
    Sequence& AddAt(float seconds, const Handle& tween) { Detail::SequenceAdd(_ref, tween.ref(), 2, seconds); return *this; }
    // An empty pause after everything already on the timeline.
    Sequence& AddPause(float seconds) { Detail::SequenceInterval(_ref, seconds); return *this; }
    // A call at the current end of the timeline.
    Sequence& AddCall(std::function<void()> call) { Detail::SequenceCall(_ref, false, 0, std::move(call)); return *this; }
    // A call at `seconds` from the start (lengthening the timeline when beyond its end).
    Sequence& AddCallAt(float seconds, std::function<void()> call) { Detail::SequenceCall(_ref, true, seconds, std::move(call)); return *this; }
};

// A new, empty sequence; it plays as soon as it has something to play (an empty
// one completes on its first update).
Sequence NewSequence();

}  // namespace Tween
