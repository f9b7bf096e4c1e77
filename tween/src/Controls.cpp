// The operations behind tween and sequence handles.

#include <algorithm>
#include <cmath>
#include <memory>

#include "Internal.h"
#include "engine/Time.h"

namespace Tween::Detail {

namespace {

Table& T() { return Table::instance(); }

// Keeps slots from being recycled while user code (setters, callbacks) may run.
class Busy {
public:
    // Scopes nest by adding to the table's depth, and the destructor's Leave also covers the early
    // returns in the controls below.
    Busy() { T().Enter(); }
    ~Busy() { T().Leave(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

// The entry a handle names when it may be controlled on its own (not inside a
// sequence). One whose target or owner object is gone is dropped here.
Node* Controllable(Ref r) {
    Node* n = T().Find(r);
    // A child's time is driven by its sequence, so a control aimed at one is ignored, not passed
    // on to the sequence.
    if (!n || n->parent != NO_SLOT) return nullptr;
    if (!OwnersAlive(*n)) {
        T().Kill(r.slot, false);
        return nullptr;
    }
    return n;
}

Node& RootOf(Node& n) {
    Node* r = &n;
    while (r->parent != NO_SLOT) r = &T().at(r->parent);
    return *r;
}

// An entry without length finishes at position 0, so the position alone would miss that it can
// still go back.
bool CanMoveBackwards(const Node& n) { return n.position > 0 || n.complete; }

}  // namespace

bool IsActive(Ref r) { return T().Find(r) != nullptr; }

bool IsPlaying(Ref r) {
    Node* n = T().Find(r);
    // A child moves only with its outermost sequence, so that one's flag decides.
    return n && RootOf(*n).playing;
}

bool IsComplete(Ref r) {
    Node* n = T().Find(r);
    return n && n->complete;
}

float Elapsed(Ref r) {
    Node* n = T().Find(r);
    return n ? static_cast<float>(n->position) : 0.0f;
}

float Duration(Ref r) {
    Node* n = T().Find(r);
    return n ? static_cast<float>(n->duration) : 0.0f;
}

int LoopsDone(Ref r) {
    Node* n = T().Find(r);
    if (!n) return 0;
    // An endless entry without length can finish with loops at -1; the max reports 1 for it.
    // Unfinished entries count whole passes: position 2.5 with duration 1 gives 2.
    if (n->complete) return std::max(1, n->loops);
    if (n->duration <= 0) return 0;
    return static_cast<int>(std::floor(n->position / n->duration));
}

float SpeedOf(Ref r) {
    Node* n = T().Find(r);
    return n ? n->timeScale : 0.0f;
}

void SetEasing(Ref r, Ease ease) {
    if (Node* n = T().Find(r)) {
        n->ease = ease;
        // EaseAt prefers a curve over the ease, so one left in place would hide the new setting.
        n->curve = nullptr;
    }
}

void SetEaseCurve(Ref r, EaseCurve curve) {
    if (Node* n = T().Find(r)) n->curve = curve;
}

void SetLoopCount(Ref r, int count, LoopStyle style) {
    Node* n = T().Find(r);
    if (!n || n->parent != NO_SLOT) return;
    // Zero turns into one pass, and negative counts collapse to -1, the endless marker FullLength
    // tests for.
    n->loops = count < 0 ? -1 : std::max(1, count);
    n->loopType = style;
}

void SetStartDelay(Ref r, float seconds) {
    Node* n = T().Find(r);
    if (!n || n->parent != NO_SLOT) return;
    n->delay = seconds > 0 ? seconds : 0.0;
}

void UseDurationAsSpeed(Ref r) {
    Node* n = T().Find(r);
    // Reads the duration set so far as units per second: a change of 10 at 5 becomes 2 seconds.
    // The flag stops a second call from converting that result again, and children are left out
    // because their span is already placed.
    if (!n || n->parent != NO_SLOT || n->kind != Kind::Value || n->speedBased) return;
    n->speedBased = true;
    n->duration = SpeedBasedDuration(*n, n->duration);
}

void SetPlaybackSpeed(Ref r, float speed) {
    if (Node* n = T().Find(r)) n->timeScale = speed > 0 ? speed : 0.0f;
}

void SetClock(Ref r, Clock clock) {
    if (Node* n = T().Find(r)) n->clock = clock;
}

void SetUpdateStage(Ref r, UpdateStage stage) {
    if (Node* n = T().Find(r)) n->stage = stage;
}

void SetKillOnCompletion(Ref r, bool autoKill) {
    if (Node* n = T().Find(r)) n->autoKill = autoKill;
}

void SetSnapping(Ref r, bool snapping) {
    if (Node* n = T().Find(r)) n->snapping = snapping;
}

void SetCallback(Ref r, CallbackKind kind, std::function<void()> callback) {
    Node* n = T().Find(r);
    if (!n) return;
    // An empty function becomes nullptr, so passing one removes the callback.
    Callback call = MakeCallback(std::move(callback));
    switch (kind) {
        case CallbackKind::Complete: n->onComplete = std::move(call); break;
        case CallbackKind::Rewind: n->onRewind = std::move(call); break;
        case CallbackKind::Kill: n->onKill = std::move(call); break;
    }
}

void StopWith(Ref r, Engine::ObjectId owner) {
    if (Node* n = T().Find(r)) n->guard = owner;
}

void Play(Ref r) {
    Node* n = Controllable(r);
    if (!n) return;
    // A movement of this entry that is running now compares stamps after each callback and stops
    // on a mismatch, so it cannot carry on past this control.
    ++n->stamp;
    n->playing = n->backwards ? CanMoveBackwards(*n) : !n->complete;
}

void Pause(Ref r) {
    Node* n = Controllable(r);
    if (!n) return;
    ++n->stamp;
    n->playing = false;
}

void PlayForwards(Ref r) {
    Node* n = Controllable(r);
    if (!n) return;
    ++n->stamp;
    n->backwards = false;
    n->playing = !n->complete;
}

void PlayReversed(Ref r) {
    Node* n = Controllable(r);
    if (!n) return;
    ++n->stamp;
    n->backwards = true;
    n->playing = CanMoveBackwards(*n);
}

void Restart(Ref r, bool includeDelay) {
    Busy busy;
    Node* n = Controllable(r);
    if (!n) return;
    ++n->stamp;
    // The jump comes before the resets because a sequence works out its children's changes from
    // the old position. It can also drop the entry or run a setter that kills it; false then
    // leaves the fields alone.
    if (!JumpRoot(r.slot, 0, false, false)) return;
    n->delayElapsed = includeDelay ? 0 : n->delay;
    n->complete = false;
    n->leftStart = false;
    n->backwards = false;
    n->playing = true;
    n->skipFrame = Engine::Time::frameCount();
}

void Rewind(Ref r, bool includeDelay) {
    Busy busy;
    Node* n = Controllable(r);
    if (!n) return;
    ++n->stamp;
    // Taken before the jump overwrites the position. An entry already at its start skips both the
    // value write and onRewind, and only its delay, direction and flags are reset.
    const bool atStart = n->position == 0 && !n->complete;
    if (!atStart && !JumpRoot(r.slot, 0, false, false)) return;
    n->delayElapsed = includeDelay ? 0 : n->delay;
    n->complete = false;
    n->leftStart = false;
    n->backwards = false;
    n->playing = false;
    // Runs last, so controls made inside the callback are not overwritten by the resets above.
    if (!atStart) T().Invoke(n->onRewind, T().dueTime());
}

void Complete(Ref r) {
    Busy busy;
    Node* n = Controllable(r);
    // An endless entry has no end to move to, and a finished one must not run its completion
    // callbacks again.
    if (!n || n->complete || std::isinf(FullLength(*n))) return;
    ++n->stamp;
    CompleteRoot(r.slot);
}

void JumpTo(Ref r, float seconds, bool andPlay) {
    Busy busy;
    Node* n = Controllable(r);
    if (!n) return;
    ++n->stamp;
    const double full = FullLength(*n);
    // With duration 2 and 3 loops, full is 6, so a request for 7 lands on 6 and counts as the end.
    // For an endless entry full is infinite and only the lower bound applies.
    const double p = std::clamp(static_cast<double>(seconds), 0.0, full);
    const bool atEnd = !std::isinf(full) && p >= full;
    if (!JumpRoot(r.slot, p, atEnd, p >= n->position)) return;
    // A jump counts the delay as spent, so play goes on from p without waiting.
    n->delayElapsed = n->delay;
    n->complete = atEnd;
    n->leftStart = p > 0 || atEnd;
    n->playing = andPlay && (n->backwards ? CanMoveBackwards(*n) : !atEnd);
}

void Kill(Ref r, bool complete) {
    Busy busy;
    Node* n = Controllable(r);
    if (!n) return;
    if (complete && !n->complete && !std::isinf(FullLength(*n))) {
        ++n->stamp;
        CompleteRoot(r.slot);
    }
    // Completing may already have killed the entry, through autoKill or a callback, so it is
    // looked up again to keep it from being killed twice.
    if (T().Find(r)) T().Kill(r.slot, true);
}

}  // namespace Tween::Detail
