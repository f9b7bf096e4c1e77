#pragma once

namespace Engine {

// Makes ".wav" and ".ogg" files loadable as AudioClip assets through Resources.
void RegisterAudioLoaders();
// Content type names "Engine.AudioSource" and "Engine.AudioListener".
void RegisterAudioComponents();

}  // namespace Engine
