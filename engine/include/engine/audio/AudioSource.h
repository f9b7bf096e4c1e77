#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"

namespace Engine {

// How a 3D source fades between its minimum and maximum distance.
// Linear: full up to the minimum, silent from the maximum, a straight line
// between. Logarithmic: minimum / distance beyond the minimum, held at its
// value at the maximum from there on.
enum class AudioRolloff { Linear, Logarithmic };

// Plays clips from a scene object. Play starts the source's clip from its
// beginning and replaces whatever an earlier Play started; PlayOneShot adds a
// clip over what plays, and any number of those overlap. Stop ends both.
//
// Volume, mute and the 3D settings reach what is already playing at once
// (through a 5 ms glide, against clicks). Every start, stop and change lands on
// the output sample of the moment it is asked for (see AudioSystem), so two
// sources started in the same frame start together.
//
// Changing the clip does not touch what plays; the next Play uses it.
// Disabling the source or deactivating its object stops it; a disabled source
// does not play. Without an AudioListener, 3D settings have no effect.
class AudioSource : public Component {
    ENGINE_COMPONENT(Engine.AudioSource)

    AudioSource() : Component(false) {}

    AudioClip* clip() const { return _clip.get(); }
    void SetClip(AudioClip* clip) { _clip = clip; }
    float volume() const { return _volume; }
    void SetVolume(float volume);  // clamped to [0, 1]
    bool mute() const { return _mute; }
    void SetMute(bool mute);
    bool loop() const { return _loop; }
    void SetLoop(bool loop);  // also for the clip that plays: off lets it run to its end
    bool playOnEnable() const { return _playOnEnable; }
    void SetPlayOnEnable(bool play) { _playOnEnable = play; }

    // 0: heard the same everywhere; 1: fully by distance to the listener.
    float spatialBlend() const { return _spatialBlend; }
    void SetSpatialBlend(float blend);  // clamped to [0, 1]
    float minDistance() const { return _minDistance; }
    void SetMinDistance(float distance);  // at least 0
    float maxDistance() const { return _maxDistance; }
    void SetMaxDistance(float distance);
    AudioRolloff rolloffMode() const { return _rolloff; }
    void SetRolloffMode(AudioRolloff mode);

    // From the clip's beginning at the current moment (the frame's, or an open
    // AudioMomentScope's), or at `unscaledSeconds` on Time::unscaledTime's clock.
    void Play();
    void PlayAt(double unscaledSeconds);
    void Stop();
    // The clip started by Play is still sounding (one-shots do not count).
    bool isPlaying() const;
    // `clip` once over what plays, at volume() times `volumeScale`.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);

    // The gain the source's voices get now: volume, mute and the distance to the listener.
    float effectiveGain() const;
    // The distance factor alone (1 at or inside the minimum distance).
    float DistanceGain(float distance) const;

    void BindFields(FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Refresh();
    // Starts the clip on output sample `due` (latency included).
    void PlayOnSample(int64_t due);
    bool CanPlay(const char* what) const;

    Handle<AudioClip> _clip;
    float _volume = 1;
    bool _mute = false;
    bool _loop = false;
    bool _playOnEnable = false;
    float _spatialBlend = 0;
    float _minDistance = 1;
    float _maxDistance = 500;
    AudioRolloff _rolloff = AudioRolloff::Linear;

    // The clip started by Play, in output samples.
    AudioVoice _voice;
    bool _playing = false;
    int64_t _startSample = 0;
    int64_t _endSample = 0;
    uint32_t _frames = 0;
};

}  // namespace Engine
