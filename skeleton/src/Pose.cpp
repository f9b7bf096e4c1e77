/*
 * Computes a pose in three stages: local transforms are reset to the authored ones, animations
 * overwrite the channels they key, and the locals are then combined down the bone hierarchy. World
 * transforms do not follow a change to the locals until UpdateWorld runs, so it has to come last.
 */
#include "skeleton/Pose.h"

#include "skeleton/Animation.h"
#include "skeleton/SkeletonData.h"

namespace Skeleton {

void Pose::SetToAuthored(const SkeletonData& data) {
    local.resize(data.bones.size());
    for (size_t i = 0; i < data.bones.size(); ++i) {
        const BoneData& b = data.bones[i];
        local[i] = {b.position, b.rotation, b.scale};
    }
}

void Pose::Apply(const SkeletonData& data, const Animation& animation, float time) {
    for (const BoneTimelines& t : animation.bones) {
        if (t.bone < 0 || static_cast<size_t>(t.bone) >= local.size() || static_cast<size_t>(t.bone) >= data.bones.size())
            continue;
        const BoneData& authored = data.bones[static_cast<size_t>(t.bone)];
        BonePose& p = local[static_cast<size_t>(t.bone)];
        // Keys are relative to the authored pose, not to the current local one, so applying a
        // second animation replaces this channel instead of adding to it. Channels without keys
        // keep what was there.
        if (!t.translation.empty()) p.position = authored.position + Sample(t.translation, time);
        if (!t.rotation.empty()) p.rotation = authored.rotation + Sample(t.rotation, time);
        if (!t.scale.empty()) {
            const Engine::Vec2 s = Sample(t.scale, time);
            // Scale keys are factors: an authored 2 with a key of 1.5 gives 3, and a key of 1
            // changes nothing.
            p.scale = {authored.scale.x * s.x, authored.scale.y * s.y};
        }
    }
}

void Pose::UpdateWorld(const SkeletonData& data) {
    if (local.size() != data.bones.size()) SetToAuthored(data);
    world.resize(local.size());
    for (size_t i = 0; i < local.size(); ++i) {
        const BonePose& p = local[i];
        const Affine2 own = Affine2::FromParts(p.position, p.rotation, p.scale);
        const int parent = data.bones[i].parent;
        // Parents come first, so theirs is ready; anything else counts as a root.
        world[i] = parent >= 0 && static_cast<size_t>(parent) < i ? world[static_cast<size_t>(parent)] * own : own;
    }
}

}  // namespace Skeleton
