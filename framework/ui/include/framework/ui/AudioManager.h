#pragma once

#include <memory>

#include "engine/ComponentRegistry.h"
#include "engine/Math.h"
#include "framework/core/ComponentPool.h"
#include "framework/core/KValue.h"
#include "framework/core/MonoSingleton.h"
#include "framework/ui/AudioConfig.h"
#include "framework/ui/AudioScript.h"

namespace Korvel::Framework {

// Plays sounds from AudioConfig assets through a pool of AudioScript players
// kept under the manager. Made on first use when no scene holds one, and kept
// across scene changes. Any number of sounds can play at once: the pool makes
// a new player whenever none is resting.
class AudioManager : public MonoSingleton<AudioManager> {
    ENGINE_COMPONENT(Korvel.Framework.AudioManager)

    // The shared volume values (1 at start; 0 is silent). Every player
    // follows them at once, also while it sounds.
    static KValue<float>& volumeMusic();
    static KValue<float>& volumeSound();

    // A player sounding `config` at `position`, or nullptr (and no player
    // taken) when the config has no clip.
    static AudioScript* Play(AudioConfig* config, Engine::Vec3 position, bool loop);
    static AudioScript* Play(AudioConfig* config, bool loop);
    static void ReturnPool(AudioScript* player);

    // The inactive player every pooled one is copied from.
    AudioScript* poolTemplate() const { return _template.get(); }
    // Players resting in the pool.
    int restingCount() const;

protected:
    void OnSingletonCreated() override;

private:
    void InitPool();

    Engine::Handle<AudioScript> _template;
    std::unique_ptr<ComponentPool<AudioScript>> _pool;
};

}  // namespace Korvel::Framework
