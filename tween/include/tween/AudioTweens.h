#pragma once

#include "engine/Object.h"
#include "engine/audio/AudioSource.h"
#include "tween/Handle.h"

namespace Tween {

// The volume of an audio source, from its volume now. The source clamps what
// it is given to [0, 1], so an end outside that range holds at the bound for
// the rest of the tween. Each write reaches what already plays through the
// source's own short glide.
Handle FadeVolume(const Engine::Handle<Engine::AudioSource>& source, float endVolume, float duration);

}  // namespace Tween
