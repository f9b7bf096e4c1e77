#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"

namespace Engine {

// Where 3D audio sources are heard from: the position of its scene object.
// With several enabled listeners the one enabled first is used.
class AudioListener : public Component {
    ENGINE_COMPONENT(Engine.AudioListener)

    AudioListener() : Component(false) {}
    ~AudioListener() override;

    // The listener in use, or nullptr.
    static AudioListener* current();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace Engine
