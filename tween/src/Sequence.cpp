// Building sequences: where each tween, pause and call lands on the timeline.

#include <algorithm>
#include <memory>

#include "Internal.h"
#include "tween/Sequence.h"

namespace Tween {

namespace Detail {

namespace {

Table& T() { return Table::instance(); }

Node* SequenceNode(Ref r) {
    // Callers return on nullptr, so a dead handle or one naming another kind of entry makes the
    // call do nothing.
    Node* s = T().Find(r);
    return s && s->kind == Kind::Sequence ? s : nullptr;
}

// A sequence grew: its place in the sequence holding it (if any) grows too.
void Grew(uint32_t slot, Node& grown) {
    // Stamps go up through each holder to the root, whose stamp a running movement checks. A
    // callback that adds to its own sequence therefore ends that movement before it goes on
    // through the changed lists.
    ++grown.stamp;
    for (Node* s = &grown; s->parent != NO_SLOT;) {
        Node& holder = T().at(s->parent);
        for (Placement& p : holder.children) {
            if (p.slot != slot) continue;
            // A child at 1 with delay 0.5 and two passes of 2 spans 4.5, so its holder lasts at
            // least 5.5. Going from the inside out lets each holder use the length just updated.
            p.span = s->delay + FullLength(*s);
            holder.duration = std::max(holder.duration, p.start + p.span);
        }
        ++holder.stamp;
        slot = s->parent;
        s = &holder;
    }
}

}  // namespace

void SequenceAdd(Ref seq, Ref tween, int how, float time) {
    Node* s = SequenceNode(seq);
    Node* c = T().Find(tween);
    if (!s || !c || seq.slot == tween.slot || c->parent != NO_SLOT) return;
    // Adding a sequence that already holds this one would close a loop of parents, and climbing to
    // the root would never end.
    for (uint32_t up = s->parent; up != NO_SLOT; up = T().at(up).parent)
        if (up == tween.slot) return;

    // The child starts over under the sequence's control.
    c->delayElapsed = 0;
    c->position = 0;
    c->complete = false;
    c->leftStart = false;
    c->backwards = false;
    // An endless child would make the span, and with it the sequence's duration, infinite.
    if (c->loops < 0) c->loops = 1;
    c->parent = seq.slot;
    ++c->stamp;  // an update of it that is running now (from its own callback) stops here
    T().RootLeft();

    const double span = c->delay + FullLength(*c);
    // By default the child goes at the current end; 1 shares the start of the child added last, 2
    // takes the given time. After a 3 second sequence, a default add starts at 3, and a following
    // 1 also starts at 3.
    double start = s->duration;
    if (how == 1) start = s->joinAt;
    if (how == 2) start = time > 0 ? time : 0.0;
    // Equal starts go after those already there, so the later addition is written last going
    // forwards and its value wins.
    auto at = std::upper_bound(s->children.begin(), s->children.end(), start,
                               [](double t, const Placement& p) { return t < p.start; });
    s->children.insert(at, Placement{tween.slot, start, span});
    s->joinAt = start;
    s->duration = std::max(s->duration, start + span);
    Grew(seq.slot, *s);
}

void SequenceInterval(Ref seq, float seconds) {
    Node* s = SequenceNode(seq);
    if (!s) return;
    // Only the length grows, so the next child added at the end starts after the gap.
    if (seconds > 0) s->duration += seconds;
    Grew(seq.slot, *s);
}

void SequenceCall(Ref seq, bool inserted, float time, std::function<void()> call) {
    Node* s = SequenceNode(seq);
    if (!s) return;
    const double at = inserted ? (time > 0 ? time : 0.0) : s->duration;
    // Calls at the same time keep the order they were added in.
    auto where = std::upper_bound(s->cues.begin(), s->cues.end(), at,
                                  [](double t, const Cue& c) { return t < c.time; });
    Callback shared = MakeCallback(std::move(call));
    s->cues.insert(where, Cue{at, std::move(shared)});
    s->duration = std::max(s->duration, at);
    Grew(seq.slot, *s);
}

}  // namespace Detail

Sequence NewSequence() {
    Detail::Table& table = Detail::Table::instance();
    const uint32_t slot = table.Create(Detail::Kind::Sequence);
    return Sequence(table.RefOf(slot));
}

}  // namespace Tween
