#pragma once

namespace Korvel::Framework {

// Registers the audio manager's content types (AudioConfig, AudioManager,
// AudioScript, AutoDestructObject).
void RegisterAudioTypes();

}  // namespace Korvel::Framework
