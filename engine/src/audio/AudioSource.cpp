/*
 * Turns a source's fields and play calls into voice commands for AudioSystem. Play and PlayAt both
 * go through PlayOnSample, which replaces the source's main voice and records the sample where it
 * will end; isPlaying compares that record with the schedule clock and does not ask the mixer.
 * One-shots are not tracked here, so a new Play leaves them sounding, while Stop works by owner
 * and ends them too.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <limits>

#include "engine/FieldVisitor.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/audio/AudioListener.h"

namespace Engine {

namespace {
constexpr int64_t NEVER = std::numeric_limits<int64_t>::max();
constexpr EnumName<AudioRolloff> ROLLOFF_NAMES[] = {
    {"Linear", AudioRolloff::Linear},
    {"Logarithmic", AudioRolloff::Logarithmic},
};
}  // namespace

void AudioSource::SetVolume(float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == _volume) return;
    _volume = volume;
    Refresh();
}

void AudioSource::SetMute(bool mute) {
    if (mute == _mute) return;
    _mute = mute;
    Refresh();
}

void AudioSource::SetLoop(bool loop) {
    if (loop == _loop) return;
    _loop = loop;
    // With nothing playing, storing the flag is enough: PlayOnSample reads it at the next start.
    if (!isPlaying()) return;
    const int64_t now = AudioSystem::ScheduleSample();
    AudioSystem::SetVoiceLoop(_voice, loop, now);
    if (loop) {
        _endSample = NEVER;
    } else {
        // The voice finishes the pass it is in when the change reaches it.
        const int64_t passes = (std::max(now, _startSample) - _startSample) / _frames;
        // With a start of 1000, 400 frames and now at 1900, passes is 2 and the end is 1000 + 3 *
        // 400 = 2200. A start still ahead gives 0 passes, so one full pass remains.
        _endSample = _startSample + (passes + 1) * static_cast<int64_t>(_frames);
    }
}

void AudioSource::SetSpatialBlend(float blend) {
    _spatialBlend = std::clamp(blend, 0.0f, 1.0f);
    Refresh();
}

void AudioSource::SetMinDistance(float distance) {
    _minDistance = std::max(0.0f, distance);
    Refresh();
}

void AudioSource::SetMaxDistance(float distance) {
    _maxDistance = std::max(0.0f, distance);
    Refresh();
}

void AudioSource::SetRolloffMode(AudioRolloff mode) {
    _rolloff = mode;
    Refresh();
}

void AudioSource::Refresh() { AudioSystem::RefreshGainsOf(*this, AudioSystem::ScheduleSample()); }

bool AudioSource::CanPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Log::Warning(std::string("audio source on '") + (sceneObject() ? sceneObject()->path() : std::string("?")) +
                 "' is disabled or inactive; " + what + " ignored");
    return false;
}

// The current sample, not the current moment's seconds: a scope named by a
// sample must not be rounded through seconds.
void AudioSource::Play() { PlayOnSample(AudioSystem::ScheduleSample()); }

void AudioSource::PlayAt(double unscaledSeconds) {
    // Adds the same latency as Play, so sounds asked for at different moments keep their spacing.
    PlayOnSample(AudioSystem::SampleOfMoment(unscaledSeconds) + AudioSystem::SchedulingLatency());
}

void AudioSource::PlayOnSample(int64_t due) {
    if (!CanPlay("Play")) return;
    // Comes before the clip check, so a missing clip or a failed load still ends the previous main
    // voice.
    AudioSystem::StopVoice(_voice, due);
    _voice = {};
    _playing = false;
    AudioClip* clip = _clip.get();
    // A clip whose samples were let go reads them back here; a caller who
    // cares about the disk read on this frame loads it ahead.
    if (!clip || !clip->Load()) return;
    const auto& data = clip->mixData();
    _voice = AudioSystem::StartVoice(*this, data, due, effectiveGain(), 1.0f, _loop);
    _playing = true;
    _frames = data->frames;
    _startSample = due;
    _endSample = _loop ? NEVER : due + static_cast<int64_t>(_frames);
}

void AudioSource::Stop() {
    const int64_t now = AudioSystem::ScheduleSample();
    AudioSystem::StopVoicesOf(*this, now);
    _voice = {};
    _playing = false;
}

// Also true while a start placed by PlayAt is still ahead.
bool AudioSource::isPlaying() const { return _playing && AudioSystem::ScheduleSample() < _endSample; }

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
    if (!clip || !CanPlay("PlayOneShot") || !clip->Load()) return;
    volumeScale = std::max(0.0f, volumeScale);
    // volumeScale is in the starting gain and is also passed as the voice's scale, because later
    // updates send effectiveGain times that scale.
    AudioSystem::StartVoice(*this, clip->mixData(), AudioSystem::ScheduleSample(), effectiveGain() * volumeScale,
                            volumeScale, false);
}

// With a minimum of 2 and a maximum of 10, distance 4 gives 2 / 4 = 0.5 in logarithmic mode and
// (10 - 4) / 8 = 0.75 in linear mode. Past the maximum, linear is silent but logarithmic stays at
// 2 / 10 = 0.2.
float AudioSource::DistanceGain(float distance) const {
    const float lo = _minDistance, hi = std::max(_minDistance, _maxDistance);
    if (distance <= lo) return 1.0f;
    if (_rolloff == AudioRolloff::Logarithmic) return lo / std::min(distance, hi);
    if (distance >= hi) return 0.0f;
    return (hi - distance) / (hi - lo);
}

float AudioSource::effectiveGain() const {
    if (_mute) return 0.0f;
    // BindFields hands the raw fields to a visitor, past the setters' clamping, so the range is
    // enforced again here.
    float gain = std::clamp(_volume, 0.0f, 1.0f);
    const float blend = std::clamp(_spatialBlend, 0.0f, 1.0f);
    if (blend > 0) {
        const AudioListener* listener = AudioListener::current();
        if (listener && transform()) {
            const float d = (transform()->position() - listener->transform()->position()).Length();
            // A blend of 0.5 and a distance gain of 0.2 multiply by 1 + 0.5 * (0.2 - 1) = 0.6.
            gain *= 1.0f + blend * (DistanceGain(d) - 1.0f);
        }
    }
    return gain;
}

void AudioSource::BindFields(FieldVisitor& v) {
    Component::BindFields(v);
    v.Field("clip", _clip);
    v.Field("volume", _volume);
    v.Field("mute", _mute);
    v.Field("loop", _loop);
    v.Field("playOnEnable", _playOnEnable);
    v.Field("spatialBlend", _spatialBlend);
    v.Field("minDistance", _minDistance);
    v.Field("maxDistance", _maxDistance);
    v.Field("rolloffMode", _rolloff, ROLLOFF_NAMES);
}

void AudioSource::OnEnabled() {
    if (_playOnEnable) Play();
}

void AudioSource::OnDisabled() {
    Stop();
}

}  // namespace Engine
