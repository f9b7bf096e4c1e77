/*
 * Makes audio known to the engine: .wav and .ogg files both open as AudioClip objects through one
 * shared loader, and AudioSource and AudioListener are entered in the component registry.
 */
#include "engine/audio/AudioRegistration.h"

#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace Engine {

void RegisterAudioLoaders() {
    auto load = [](const std::filesystem::path& file, std::string_view) -> std::unique_ptr<Object> {
        return AudioClip::OpenFile(file);
    };
    Resources::RegisterLoader(".wav", load);
    Resources::RegisterLoader(".ogg", load);
}

void RegisterAudioComponents() {
    ComponentRegistry::Register<AudioSource>();
    ComponentRegistry::Register<AudioListener>();
}

}  // namespace Engine
