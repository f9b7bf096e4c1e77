/*
 * Turns play time into a position within an animation and reads keyed values there. Nothing is
 * stored between calls.
 */
#include "skeleton/Animation.h"

#include <algorithm>
#include <cmath>

namespace Skeleton {

namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
Engine::Vec2 Lerp(Engine::Vec2 a, Engine::Vec2 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }

template <class V>
V SampleKeys(const Timeline<V>& keys, float time) {
    if (keys.empty()) return V{};
    if (!(time > keys.front().time)) return keys.front().value;  // also NaN
    if (time >= keys.back().time) return keys.back().value;
    // The first key after `time`; the one before it starts the span.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Key<V>& k) { return t < k.time; });
    // The returns above leave `time` strictly between the first and last key, so `next` is neither
    // begin() nor end() and has a key before it.
    const Key<V>& from = *(next - 1);
    if (from.curve == Curve::Stepped) return from.value;
    // Keys at 1 s and 3 s sampled at 1.5 s give a weight of 0.25. Strictly increasing key times
    // keep the divisor above zero.
    return Lerp(from.value, next->value, (time - from.time) / (next->time - from.time));
}

}  // namespace

float Sample(const Timeline<float>& keys, float time) { return SampleKeys(keys, time); }
Engine::Vec2 Sample(const Timeline<Engine::Vec2>& keys, float time) { return SampleKeys(keys, time); }

float AnimationTime(float elapsed, float duration, bool loop) {
    if (!(elapsed > 0) || !(duration > 0)) return 0;
    if (!loop) return std::min(elapsed, duration);
    // With a duration of 2 s, 5 s elapsed gives 1 s and exactly 4 s gives 0, the start of the next
    // pass.
    return std::fmod(elapsed, duration);
}

}  // namespace Skeleton
