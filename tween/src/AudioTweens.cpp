/*
 * Builds a volume fade by giving To the audio source's own volume getter and setter.
 */
#include "tween/AudioTweens.h"

#include "tween/ValueTween.h"

namespace Tween {

Handle FadeVolume(const Engine::Handle<Engine::AudioSource>& source, float endVolume, float duration) {
    return To(source, &Engine::AudioSource::volume, &Engine::AudioSource::SetVolume, endVolume, duration);
}

}  // namespace Tween
