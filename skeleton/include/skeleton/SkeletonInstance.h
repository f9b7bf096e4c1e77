#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "skeleton/Pose.h"
#include "skeleton/SkeletonData.h"

namespace Skeleton {

// An animation playing on one track of a skeleton instance.
class TrackEntry {
public:
    const Animation& animation() const { return *_animation; }
    const std::string& name() const { return _animation->name; }
    // Seconds since it was set (game time scaled by the view); keeps growing
    // while a looping animation wraps.
    float time() const { return _time; }
    float duration() const { return _animation->duration; }
    bool loop() const { return _loop; }
    // Where in the animation it stands: wrapped when looping, else held at
    // the end.
    float animationTime() const { return AnimationTime(_time, _animation->duration, _loop); }
    // A non-looping animation that has reached its end (and holds its last
    // pose); never for a looping one.
    bool isComplete() const { return !_loop && _time >= _animation->duration; }
    // Whole passes a looping animation has finished.
    int completedLoops() const;

private:
    friend class SkeletonInstance;
    const Animation* _animation = nullptr;
    float _time = 0;
    bool _loop = false;
};

// One live skeleton: its skin, the attachment each slot shows, the animations
// on its tracks and the resulting pose. The data must outlive the instance (the
// views check that for it). Tracks are applied in index order over the
// authored pose, a later track overriding the channels it keys.
class SkeletonInstance {
public:
    static constexpr int TRACK_COUNT = 4;

    // Starts in the authored pose with no animation, in `skin` (the "default"
    // skin when the data has no such skin; see skinName()). Throws
    // std::invalid_argument for data that breaks SkeletonData's rules.
    explicit SkeletonInstance(const SkeletonData& data, std::string_view skin = SkeletonData::DEFAULT_SKIN);

    const SkeletonData& data() const { return *_data; }
    const Pose& pose() const { return _pose; }

    const std::string& skinName() const { return _skinName; }
    // Re-resolves every slot's attachment. False (and nothing changes) for a
    // name the data does not have.
    bool SetSkin(std::string_view name);
    // The attachment slot `slot` shows now, or nullptr.
    const AttachmentData* slotAttachment(size_t slot) const;

    // Starts `animation` from its beginning on `track`, replacing what played
    // there, and poses at once. nullptr (and the track unchanged) for an
    // unknown animation or a track outside 0..TRACK_COUNT-1. The entry lives
    // until the track is set or cleared again or the instance is gone.
    const TrackEntry* SetAnimation(int track, std::string_view animation, bool loop);
    const TrackEntry* track(int track) const;
    // Empties a track; the bones it moved return to what the other tracks and
    // the authored pose say.
    void ClearTrack(int track);
    void ClearTracks();

    // Moves every track on by `deltaTime` seconds (negative or NaN counts as
    // 0) and poses again.
    void Update(float deltaTime);

private:
    void PoseNow();

    const SkeletonData* _data;
    std::string _skinName;
    std::vector<int> _attachments;  // per slot, or -1
    std::array<TrackEntry, TRACK_COUNT> _tracks{};
    Pose _pose;
};

}  // namespace Skeleton
