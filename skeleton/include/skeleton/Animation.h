#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

namespace Skeleton {

// How a key's value moves on to the next key's.
enum class Curve {
    Linear,   // straight interpolation between the two keys
    Stepped,  // holds this key's value until the next key's time
};

template <class V>
struct Key {
    float time = 0;  // seconds from the animation's start
    V value{};
    Curve curve = Curve::Linear;
};

// One channel of one bone: keys in strictly increasing time.
//   before the first key: the first key's value
//   after the last key:   the last key's value
//   between two keys:     by the earlier key's curve
// An empty timeline is never sampled (the channel keeps the authored pose).
template <class V>
using Timeline = std::vector<Key<V>>;

float Sample(const Timeline<float>& keys, float time);
Engine::Vec2 Sample(const Timeline<Engine::Vec2>& keys, float time);

// What an animation does to one bone. Translation and rotation keys are
// offsets from the bone's authored values; scale keys multiply its authored
// scale. So an animation written for a pose fits a skeleton whose bones were
// placed differently, and a channel without keys leaves the bone as authored.
struct BoneTimelines {
    int bone = -1;  // index into the skeleton's bones
    Timeline<Engine::Vec2> translation;
    Timeline<float> rotation;  // degrees, counter-clockwise
    Timeline<Engine::Vec2> scale;
};

struct Animation {
    std::string name;
    float duration = 0;  // seconds; every key lies within 0..duration
    std::vector<BoneTimelines> bones;
};

// Where a track that has run `elapsed` seconds stands in an animation of
// `duration`: wrapped into [0, duration) when looping, else held at the end.
float AnimationTime(float elapsed, float duration, bool loop);

}  // namespace Skeleton
