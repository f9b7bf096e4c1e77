/*
 * Holds the playing state of one skeleton and keeps its pose in step with it. Each change to a
 * track, and each Update, ends in PoseNow, which rebuilds the pose from the authored one, so
 * nothing accumulates from frame to frame. Changing the skin only replaces the slots' attachment
 * indices and needs no new pose, because attachments do not move bones.
 */
#include "skeleton/SkeletonInstance.h"

#include <cmath>
#include <limits>

namespace Skeleton {

int TrackEntry::completedLoops() const {
    if (!_loop || !(_animation->duration > 0)) return 0;
    // A time of 5 s over a duration of 2 s gives 2 passes. The result is clamped before the cast
    // because converting a double beyond int's range is undefined.
    const double passes = std::floor(static_cast<double>(_time) / _animation->duration);
    return passes >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(passes);
}

SkeletonInstance::SkeletonInstance(const SkeletonData& data, std::string_view skin) : _data(&data) {
    // Checked before anything else because later code, such as SlotCorners, uses the data's
    // indices without testing them.
    data.Check();
    // The fallback cannot fail, since SetSkin accepts the default name even when the data has no
    // such skin. The attachment list is therefore filled either way.
    if (!SetSkin(skin)) SetSkin(SkeletonData::DEFAULT_SKIN);
    PoseNow();
}

bool SkeletonInstance::SetSkin(std::string_view name) {
    const SkinData* skin = _data->FindSkin(name);
    // Data built in code may leave the default skin out; it is empty then.
    if (!skin && name != SkeletonData::DEFAULT_SKIN) return false;
    _skinName = std::string(name);
    _attachments.resize(_data->slots.size());
    for (size_t i = 0; i < _attachments.size(); ++i) _attachments[i] = _data->ResolveAttachment(skin, static_cast<int>(i));
    return true;
}

const AttachmentData* SkeletonInstance::slotAttachment(size_t slot) const {
    if (slot >= _attachments.size() || _attachments[slot] < 0) return nullptr;
    return &_data->attachments[static_cast<size_t>(_attachments[slot])];
}

const TrackEntry* SkeletonInstance::SetAnimation(int track, std::string_view animation, bool loop) {
    if (track < 0 || track >= TRACK_COUNT) return nullptr;
    const Animation* found = _data->FindAnimation(animation);
    if (!found) return nullptr;
    TrackEntry& entry = _tracks[static_cast<size_t>(track)];
    // The track points into the data's animation list, so that list must not change while the
    // track is in use.
    entry._animation = found;
    entry._time = 0;
    entry._loop = loop;
    PoseNow();
    return &entry;
}

const TrackEntry* SkeletonInstance::track(int track) const {
    if (track < 0 || track >= TRACK_COUNT) return nullptr;
    const TrackEntry& entry = _tracks[static_cast<size_t>(track)];
    return entry._animation ? &entry : nullptr;
}

void SkeletonInstance::ClearTrack(int track) {
    if (track < 0 || track >= TRACK_COUNT) return;
    _tracks[static_cast<size_t>(track)] = TrackEntry{};
    PoseNow();
}

void SkeletonInstance::ClearTracks() {
    _tracks.fill(TrackEntry{});
    PoseNow();
}

void SkeletonInstance::Update(float deltaTime) {
    if (!(deltaTime > 0)) deltaTime = 0;
    for (TrackEntry& entry : _tracks)
        if (entry._animation) entry._time += deltaTime;
    // Runs even for a step of 0, so the pose is rebuilt on every call.
    PoseNow();
}

void SkeletonInstance::PoseNow() {
    _pose.SetToAuthored(*_data);
    // Tracks 0 and 2 keying the same bone's rotation leave track 2's value, because Apply
    // overwrites the channel. Channels that only track 0 keys keep its values.
    for (const TrackEntry& entry : _tracks)
        if (entry._animation) _pose.Apply(*_data, *entry._animation, entry.animationTime());
    _pose.UpdateWorld(*_data);
}

}  // namespace Skeleton
