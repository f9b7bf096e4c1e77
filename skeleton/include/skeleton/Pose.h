#pragma once

#include <vector>

#include "engine/Math.h"
#include "skeleton/Affine2.h"

namespace Skeleton {

struct Animation;
class SkeletonData;

// A bone's placement relative to its parent.
struct BonePose {
    Engine::Vec2 position;
    float rotation = 0;  // degrees, counter-clockwise
    Engine::Vec2 scale{1, 1};
    constexpr bool operator==(const BonePose&) const = default;
};

// Where every bone of a skeleton stands: local placements and, once
// UpdateWorld ran, each bone's map from its own space to skeleton space. A pose
// is a function of the animations applied to it and their times alone, so the
// same inputs always give the same pose.
class Pose {
public:
    std::vector<BonePose> local;
    std::vector<Affine2> world;

    // Every bone back to its authored placement.
    void SetToAuthored(const SkeletonData& data);
    // The channels `animation` keys, at `time` seconds into it, written over
    // the local placements (from the authored values, so applying twice is the
    // same as once); channels without keys are left alone.
    void Apply(const SkeletonData& data, const Animation& animation, float time);
    // World maps from the local placements: parent's world after own local
    // (scale, then rotation, then position).
    void UpdateWorld(const SkeletonData& data);
};

}  // namespace Skeleton
