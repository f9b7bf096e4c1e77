// Moving entries along their time: value writes, sequence passes, and the
// calls met on the way.

#include <algorithm>
#include <climits>
#include <cmath>

#include "Internal.h"
#include "engine/Time.h"

namespace Tween::Detail {

namespace {

Table& T() { return Table::instance(); }

// Maps a position of some entry to its root's total time (delay + position).
struct Mapping {
    double base;
    double sign;
    double At(double p) const { return base + sign * p; }
};

// One movement of a root entry. Callbacks met on the way may control the root;
// the movement stops as soon as one has.
struct Run {
    uint32_t root;
    uint32_t generation;
    uint32_t stamp;
    bool firing;         // false for jumps, which run no callback
    double target;       // root total time the movement aims at, before clamping
    double realPerUnit;  // real seconds per unit of the root's time

    Node& node() const { return T().at(root); }
    bool Aborted() const {
        const Node& n = node();
        return !n.alive || n.generation != generation || n.stamp != stamp;
    }
    double Due(double total) const { return Engine::Time::unscaledTime() - std::fabs(target - total) * realPerUnit; }
    // Runs a callback met at root time `total`, with the root standing there; false
    // when the callback has taken control of the root.
    bool Call(const Callback& call, double total) {
        if (!call) return true;
        Node& r = node();
        r.delayElapsed = r.delay;
        r.position = std::clamp(total - r.delay, 0.0, FullLength(r));
        T().Invoke(call, Due(total));
        return !Aborted();
    }
};

float EaseAt(const Node& n, float t) {
    if (!n.curve) return Evaluate(n.ease, t);
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return n.curve(t);
}

// Writes the value a tween has at its position; false when its target is gone.
bool WriteValue(const Node& n) {
    const bool finite = n.loops >= 0;
    long pass = 0;
    double t = 0;
    if (n.complete && finite) {
        pass = n.loops - 1;
        t = 1;
    } else if (n.duration > 0) {
        // Positions are never negative, so truncation is the floor.
        const double passes = n.position / n.duration;
        pass = static_cast<long>(passes);
        if (finite && pass >= n.loops) {
            pass = n.loops - 1;
            t = 1;
        } else {
            t = std::clamp(passes - static_cast<double>(pass), 0.0, 1.0);
        }
    }
    if (n.loopType == LoopStyle::Yoyo && (pass & 1)) t = 1 - t;
    const double e = EaseAt(n, static_cast<float>(t));
    const double extra = n.loopType == LoopStyle::Incremental ? static_cast<double>(pass) : 0.0;
    float v[4];
    for (int i = 0; i < n.components; ++i) {
        const double from = n.from[i], to = n.to[i];
        // Weighted this way the ends come out as the exact start and end values.
        double x = from * (1 - e) + to * e + (to - from) * extra;
        if (n.snapping) x = std::round(x);
        v[i] = static_cast<float>(x);
    }
    if (n.write) return n.write(n.binding, n.target, v);
    if (n.freeWrite) n.freeWrite(v);
    return true;
}

bool MoveSequence(Node& s, double p0, double p1, bool forward, const Mapping& m, Run& run);

bool Mirrored(const Node& s, long pass) { return s.loopType == LoopStyle::Yoyo && (pass & 1); }

// Time within pass `pass` of a sequence at position `g`.
double PassTime(const Node& s, long pass, double g) {
    const double local = g - static_cast<double>(pass) * s.duration;
    return Mirrored(s, pass) ? s.duration - local : local;
}

// Maps a sequence's time within pass `pass` to its root's total time.
Mapping PassMapping(const Node& s, long pass, const Mapping& m) {
    const double d = s.duration;
    if (Mirrored(s, pass)) return {m.base + m.sign * static_cast<double>(pass + 1) * d, -m.sign};
    return {m.base + m.sign * static_cast<double>(pass) * d, m.sign};
}

long LastPass(const Node& s) { return s.loops >= 0 ? s.loops - 1 : LONG_MAX; }

// Brings every child of a sequence to pass time `time`, writing only those whose
// state changes, in placement order going forwards and the reverse going back,
// so that overlapping tweens leave the right one's value.
bool EvaluateChildren(Node& s, double time, bool forward, const Mapping& pass, Run& run) {
    const size_t count = s.children.size();
    for (size_t i = 0; i < count; ++i) {
        const size_t index = forward ? i : count - 1 - i;
        if (index >= s.children.size()) break;
        const Placement p = s.children[index];
        Node& c = T().at(p.slot);
        if (!c.alive) continue;
        const double end = p.start + p.span;
        const double tau = std::clamp(time - p.start, 0.0, p.span);
        const bool done = forward ? time >= end : time > end;
        const double prevTau = c.delayElapsed + c.position;
        const bool prevDone = c.complete;
        if (tau == prevTau && done == prevDone) continue;

        const bool involved = tau > c.delay || done || prevTau > c.delay || prevDone;
        const double oldPos = c.position;
        const double newPos = std::clamp(tau - c.delay, 0.0, FullLength(c));
        c.delayElapsed = std::min(tau, c.delay);
        if (involved && c.kind == Kind::Sequence) {
            const Mapping inner{pass.At(p.start + c.delay), pass.sign};
            if (!MoveSequence(c, oldPos, newPos, forward, inner, run)) return false;
        }
        c.position = newPos;
        c.complete = done;
        if (c.kind == Kind::Sequence) c.leftStart = newPos > 0 || done;
        const bool live = OwnersAlive(c);
        if (involved && c.kind == Kind::Value && live) WriteValue(c);

        if (run.firing && live) {
            if (forward && done && !prevDone) {
                if (!run.Call(c.action, pass.At(end))) return false;
                if (!run.Call(c.onComplete, pass.At(end))) return false;
            } else if (!forward && !done && tau <= 0 && (prevTau > 0 || prevDone)) {
                if (!run.Call(c.onRewind, pass.At(p.start))) return false;
            }
        }
    }
    return true;
}

// Moves a sequence within one pass from pass time a to b, running the calls
// placed in between (b included, a only when `include`).
bool Span(Node& s, long pass, double a, double b, bool forward, bool include, const Mapping& pm, Run& run) {
    if (run.firing) {
        if (forward) {
            for (size_t i = 0; i < s.cues.size(); ++i) {
                const double c = s.cues[i].time;
                if (c > b) break;
                if (c < a || (c == a && !include)) continue;
                if (!EvaluateChildren(s, c, true, pm, run)) return false;
                s.position = static_cast<double>(pass) * s.duration + (Mirrored(s, pass) ? s.duration - c : c);
                if (!run.Call(s.cues[i].call, pm.At(c))) return false;
            }
        } else {
            for (size_t i = s.cues.size(); i-- > 0;) {
                const double c = s.cues[i].time;
                if (c < b) break;
                if (c > a || (c == a && !include)) continue;
                if (!EvaluateChildren(s, c, false, pm, run)) return false;
                s.position = static_cast<double>(pass) * s.duration + (Mirrored(s, pass) ? s.duration - c : c);
                if (!run.Call(s.cues[i].call, pm.At(c))) return false;
            }
        }
    }
    return EvaluateChildren(s, b, forward, pm, run);
}

// Moves a sequence from position p0 to p1 (across passes), `m` mapping its
// positions to root time.
bool MoveSequence(Node& s, double p0, double p1, bool forward, const Mapping& m, Run& run) {
    const double d = s.duration;
    if (d <= 0) {
        // A sequence without length has one instant; its calls run on the way forwards.
        return Span(s, 0, 0, 0, forward, forward && !s.leftStart, m, run);
    }
    const long last = LastPass(s);
    const bool yoyo = s.loopType == LoopStyle::Yoyo;
    auto passOf = [&](double p, bool arrivingForwards) {
        // A position on a pass boundary belongs to the pass it was reached in.
        double k = arrivingForwards ? std::ceil(p / d) - 1 : std::floor(p / d);
        return static_cast<long>(std::clamp(k, 0.0, static_cast<double>(last)));
    };

    if (!run.firing) {
        const long k0 = passOf(p0, true), k1 = passOf(p1, forward);
        const double t0 = PassTime(s, k0, p0), t1 = PassTime(s, k1, p1);
        const bool ahead = t1 == t0 ? forward : t1 > t0;
        if (!EvaluateChildren(s, t1, ahead, PassMapping(s, k1, m), run)) return false;
        s.position = p1;
        return true;
    }

    if (forward) {
        long k = static_cast<long>(std::min(std::floor(p0 / d), static_cast<double>(last)));
        double g = p0;
        bool include = g == static_cast<double>(k) * d && (k == 0 ? !s.leftStart : !yoyo);
        for (;;) {
            const double end = static_cast<double>(k + 1) * d;
            const double to = std::min(p1, end);
            const Mapping pm = PassMapping(s, k, m);
            if (include && k > 0 && !yoyo) {
                // A restarting pass begins from the start values, without calls.
                run.firing = false;
                const bool ok = EvaluateChildren(s, 0, false, pm, run);
                run.firing = true;
                if (!ok) return false;
            }
            const bool mirrored = Mirrored(s, k);
            if (!Span(s, k, PassTime(s, k, g), PassTime(s, k, to), !mirrored, include, pm, run)) return false;
            s.position = to;
            if (to >= p1 || k >= last) break;
            ++k;
            g = static_cast<double>(k) * d;
            include = !yoyo;
        }
    } else {
        long k = p0 <= 0 ? 0 : passOf(p0, true);
        double g = p0;
        bool include = false;
        for (;;) {
            const double start = static_cast<double>(k) * d;
            const double to = std::max(p1, start);
            const Mapping pm = PassMapping(s, k, m);
            if (include && !yoyo) {
                run.firing = false;
                const bool ok = EvaluateChildren(s, d, true, pm, run);
                run.firing = true;
                if (!ok) return false;
            }
            const bool mirrored = Mirrored(s, k);
            if (!Span(s, k, PassTime(s, k, g), PassTime(s, k, to), mirrored, include, pm, run)) return false;
            s.position = to;
            if (to <= p1 || k == 0) break;
            g = start;
            --k;
            include = !yoyo;
        }
    }
    return true;
}

// Moves a root entry to `to`; false when the movement was cut short (a callback
// took control, or the target is gone and the entry was dropped).
bool MoveRoot(uint32_t slot, double to, bool forward, bool atEnd, Run& run) {
    Node& n = T().at(slot);
    switch (n.kind) {
        case Kind::Value:
            n.position = to;
            n.complete = atEnd;
            if (!WriteValue(n)) {
                T().Kill(slot, false);
                return false;
            }
            return true;
        case Kind::Call:
            n.position = to;
            n.complete = atEnd;
            return true;
        case Kind::Sequence:
            if (!MoveSequence(n, n.position, to, forward, Mapping{n.delay, 1}, run)) return false;
            n.position = to;
            n.complete = atEnd;
            return true;
    }
    return true;
}

// Stops a root entry at its end and runs what follows completion.
void Finish(uint32_t slot, Run& run) {
    Node& n = T().at(slot);
    n.complete = true;
    n.playing = false;
    n.leftStart = true;
    const double total = n.delay + FullLength(n);
    if (!run.Call(n.action, total)) return;
    if (!run.Call(n.onComplete, total)) return;
    if (n.autoKill) T().Kill(slot, true);
}

}  // namespace

double FullLength(const Node& n) {
    if (n.duration <= 0) return 0;
    if (n.loops < 0) return INFINITE_TIME;
    return n.duration * n.loops;
}

double SpeedBasedDuration(const Node& n, double speed) {
    double sum = 0;
    for (int i = 0; i < n.components; ++i) {
        const double change = static_cast<double>(n.to[i]) - n.from[i];
        sum += change * change;
    }
    const double distance = std::sqrt(sum);
    if (!(speed > 0) || distance <= 0) return 0;
    return distance / speed;
}

void AdvanceRoot(uint32_t slot, double dt, double realPerUnit) {
    Node& n = T().at(slot);
    Run run{slot, n.generation, n.stamp, true, 0, realPerUnit};
    if (!n.backwards) {
        run.target = n.delayElapsed + n.position + dt;
        if (n.delayElapsed < n.delay) {
            const double wait = n.delay - n.delayElapsed;
            if (dt < wait - END_TOLERANCE) {
                n.delayElapsed += dt;
                return;
            }
            dt = std::max(0.0, dt - wait);
            n.delayElapsed = n.delay;
        }
        const double full = FullLength(n);
        double to = n.position + dt;
        const bool reached = to >= full - END_TOLERANCE;
        if (reached) to = full;
        if (!MoveRoot(slot, to, true, reached, run)) return;
        n.leftStart = true;
        if (reached) Finish(slot, run);
    } else {
        run.target = n.delay + n.position - dt;
        double to = n.position - dt;
        const bool reached = to <= END_TOLERANCE;
        if (reached) to = 0;
        if (!MoveRoot(slot, to, false, false, run)) return;
        if (reached) {
            n.playing = false;
            n.leftStart = false;
            run.Call(n.onRewind, n.delay);
        }
    }
}

bool JumpRoot(uint32_t slot, double position, bool atEnd, bool forward) {
    Node& n = T().at(slot);
    Run run{slot, n.generation, n.stamp, false, 0, 0};
    const uint32_t generation = n.generation;
    MoveRoot(slot, position, forward, atEnd, run);
    return n.alive && n.generation == generation;
}

void CompleteRoot(uint32_t slot) {
    Node& n = T().at(slot);
    Run run{slot, n.generation, n.stamp, true, 0, 0};
    n.delayElapsed = n.delay;
    if (!MoveRoot(slot, FullLength(n), true, true, run)) return;
    Finish(slot, run);
}

}  // namespace Tween::Detail
