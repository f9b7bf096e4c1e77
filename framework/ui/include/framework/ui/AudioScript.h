#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/Object.h"
#include "engine/Subscription.h"
#include "engine/audio/AudioSource.h"
#include "framework/core/MonoCached.h"
#include "framework/ui/AudioConfig.h"
#include "tween/Handle.h"

namespace Korvel::Framework {

// One pooled audio player beside an audio source. It sounds one config at a
// time and goes back to the audio manager's pool when its clip has run out,
// when a fade-out ends or when it is stopped. Its volume is the config's scale
// times the shared value of the config's type, followed live. Every timer and
// fade runs on real time, so sounds end on time while the game is paused.
//
// A caller that keeps the player must drop it once it has stopped: the pool
// lends the same object for the next sound.
class AudioScript : public MonoCached {
    ENGINE_COMPONENT(Korvel.Framework.AudioScript)

    void Play(AudioConfig* config, bool loop);
    void PlayFadeIn(AudioConfig* config, float fadeDuration, bool loop);
    void FadeOut(float duration);
    void Stop();

    Engine::AudioSource* audioSource();
    AudioConfig* config() const { return _config.get(); }
    const Tween::Handle& pendingTween() const { return _tween; }

protected:
    void OnCreated() override;
    void OnDestroying() override;

private:
    void Construct(AudioConfig* config, bool loop);
    float GetVolume() const;
    void UpdateVolume();
    void VolumeSound_EventValueChanged(float);
    void VolumeMusic_EventValueChanged(float);
    void KillTween();

    Engine::Handle<AudioConfig> _config;
    Engine::Handle<Engine::AudioSource> _audioSource;
    Tween::Handle _tween;
    Engine::Subscription _onVolumeSound, _onVolumeMusic;
};

}  // namespace Korvel::Framework
