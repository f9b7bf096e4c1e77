/*
 * Plays one AudioConfig at a time on its object's AudioSource and goes back to the AudioManager's
 * pool when done. Play, PlayFadeIn and FadeOut share a single tween slot, which holds either the
 * running fade or the timer that will end the clip. Stop closes the cycle by clearing that slot,
 * silencing the source and releasing the player. A looping player gets no end timer, so it stays
 * out of the pool until Stop is called or a FadeOut completes.
 */
#include "framework/ui/AudioScript.h"

#include <algorithm>

#include "engine/SceneObject.h"
#include "framework/ui/AudioManager.h"
#include "tween/AudioTweens.h"
#include "tween/DelayedCall.h"

namespace Korvel::Framework {

// Looked up again whenever the cached handle is empty, so callers still have to deal with null.
Engine::AudioSource* AudioScript::audioSource() {
    if (!_audioSource) _audioSource = gameObjectCached()->GetComponent<Engine::AudioSource>();
    return _audioSource.get();
}

void AudioScript::OnCreated() {
    if (Engine::AudioSource* source = audioSource()) source->SetRolloffMode(Engine::AudioRolloff::Linear);
    if (AudioManager* manager = AudioManager::instance())
        gameObjectCached()->SetParent(manager->gameObjectCached(), true);
    // Both volumes are followed because a pooled player may carry a sound now and music next. The
    // handlers ignore the passed value and work the level out again from the current config.
    _onVolumeSound = AudioManager::volumeSound().eventValueChanged.Listen(this, &AudioScript::VolumeSound_EventValueChanged);
    _onVolumeMusic = AudioManager::volumeMusic().eventValueChanged.Listen(this, &AudioScript::VolumeMusic_EventValueChanged);
}

void AudioScript::OnDestroying() {
    KillTween();
}

void AudioScript::VolumeSound_EventValueChanged(float) { UpdateVolume(); }
void AudioScript::VolumeMusic_EventValueChanged(float) { UpdateVolume(); }

void AudioScript::KillTween() {
    _tween.Kill();
    _tween = Tween::Handle();
}

float AudioScript::GetVolume() const {
    const AudioConfig* config = _config.get();
    if (!config) return 0;
    const KValue<float>& shared =
        config->type() == AudioType::Music ? AudioManager::volumeMusic() : AudioManager::volumeSound();
    return config->volumeScale() * shared.value();
}

void AudioScript::UpdateVolume() {
    if (!_config) return;
    Engine::AudioSource* source = audioSource();
    if (!source) return;
    const float v = GetVolume();
    source->SetMute(v <= 0);
    source->SetVolume(v);
}

// Loads the config into the source and starts it from a stop. _config is set first because
// UpdateVolume reads it; the x and y of distance serve as the minimum and maximum.
void AudioScript::Construct(AudioConfig* config, bool loop) {
    _config = config;
    Engine::AudioSource* source = audioSource();
    if (!source || !config) return;
    source->SetClip(config->clip());
    source->SetLoop(loop);
    source->SetMinDistance(config->distance().x);
    source->SetMaxDistance(config->distance().y);
    source->SetSpatialBlend(config->is3D() ? 1.0f : 0.0f);
    UpdateVolume();
    source->Stop();
    source->Play();
}

void AudioScript::Play(AudioConfig* config, bool loop) {
    Construct(config, loop);
    // Done before the early return, so that a timer left from an earlier one-shot cannot stop a
    // clip that is now looping.
    KillTween();
    if (loop || !config || !config->clip()) return;
    Engine::Handle<AudioScript> self(this);
    _tween = Tween::DelayedCall(
                 static_cast<float>(config->clip()->length()),
                 [self] {
                     if (self) self->Stop();
                 },
                 Tween::Clock::Real)
                 .StopWith(this);
}

void AudioScript::PlayFadeIn(AudioConfig* config, float fadeDuration, bool loop) {
    Construct(config, loop);
    if (!config || !config->clip()) return;
    const float length = static_cast<float>(config->clip()->length());
    // A fade cannot outlast its clip: 5 seconds asked on a 3 second clip become 3.
    const float fade = std::min(fadeDuration, length);
    KillTween();
    Engine::AudioSource* source = audioSource();
    if (!source) return;
    // Has to follow Construct, which has just set the full level through UpdateVolume.
    source->SetVolume(0);
    Engine::Handle<AudioScript> self(this);
    _tween = Tween::FadeVolume(Engine::Handle<Engine::AudioSource>(source), GetVolume(), fade)
                 .SetClock(Tween::Clock::Real)
                 .StopWith(this)
                 .WhenCompleted([self, loop, length, fade] {
                     AudioScript* me = self.get();
                     if (!me) return;
                     // Empties the slot of the finished fade before the end timer takes it. A 3
                     // second clip with a 1 second fade leaves 2 seconds for that timer; with a 3
                     // second fade nothing is left and the player stops at once.
                     me->KillTween();
                     if (loop) return;
                     // The rest of the clip, so a one-shot stops after exactly its
                     // length; a timer made now would first run next frame.
                     if (length - fade <= 0) {
                         me->Stop();
                         return;
                     }
                     me->_tween = Tween::DelayedCall(
                                      length - fade,
                                      [self] {
                                          if (self) self->Stop();
                                      },
                                      Tween::Clock::Real)
                                      .StopWith(me);
                 });
}

// Replaces a pending end timer or fade-in, so from here on the end of this fade is what releases
// the player.
void AudioScript::FadeOut(float duration) {
    KillTween();
    Engine::AudioSource* source = audioSource();
    if (!source) return;
    // From the configured level, whatever an earlier fade left on the source.
    source->SetVolume(GetVolume());
    Engine::Handle<AudioScript> self(this);
    _tween = Tween::FadeVolume(Engine::Handle<Engine::AudioSource>(source), 0, duration)
                 .SetClock(Tween::Clock::Real)
                 .StopWith(this)
                 .WhenCompleted([self] {
                     if (self) self->Stop();
                 });
}

void AudioScript::Stop() {
    // A manager that is gone (or going, as the app quits) has no pool to take
    // the player back.
    if (AudioManager::isDestroyed()) return;
    // Cleared before the release: a timer left running would call Stop again and return the player
    // a second time, perhaps while it plays for someone else.
    KillTween();
    if (Engine::AudioSource* source = audioSource()) source->Stop();
    AudioManager::ReturnPool(this);
}

}  // namespace Korvel::Framework
