/*
 * Hands out pooled audio players and takes them back, and holds the two shared volumes they
 * follow. The pool is built when the singleton is created; Play takes a player from it, and the
 * player returns itself through ReturnPool.
 */
#include "framework/ui/AudioManager.h"

#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"

namespace Korvel::Framework {

// Made on first use and shared by the whole program, so the volume can be read or set with no
// manager present. It starts at 1.
KValue<float>& AudioManager::volumeMusic() {
    static KValue<float> value(1.0f);
    return value;
}

KValue<float>& AudioManager::volumeSound() {
    static KValue<float> value(1.0f);
    return value;
}

void AudioManager::OnSingletonCreated() {
    // A duplicate that the base is about to destroy makes no pool of its own.
    if (hasInstance() && instance() != this) return;
    InitPool();
}

void AudioManager::InitPool() {
    Engine::SceneObject* object = Engine::SceneObject::Create(AudioScript::TYPE_NAME);
    object->AddComponent<Engine::AudioSource>();
    _template = object->AddComponent<AudioScript>();
    _pool = std::make_unique<ComponentPool<AudioScript>>(PoolTemplate(object), 10);
    object->SetActive(false);
}

int AudioManager::restingCount() const { return _pool ? _pool->CountInactive() : 0; }

// Returns null when the config, its clip, the manager, its pool or a player is missing, so callers
// must check before using the result.
AudioScript* AudioManager::Play(AudioConfig* config, Engine::Vec3 position, bool loop) {
    if (!config || !config->clip()) return nullptr;
    AudioManager* manager = instance();
    if (!manager || !manager->_pool) return nullptr;
    AudioScript* player = manager->_pool->Get().get();
    if (!player) return nullptr;
    player->SetEnabled(true);
    player->Play(config, loop);
    player->transformCached()->SetPosition(position);
    return player;
}

AudioScript* AudioManager::Play(AudioConfig* config, bool loop) { return Play(config, Engine::Vec3{0, 0, 0}, loop); }

void AudioManager::ReturnPool(AudioScript* player) {
    AudioManager* manager = instance();
    if (!manager || !manager->_pool || !player) return;
    manager->_pool->Release(Engine::Handle<AudioScript>(player));
}

}  // namespace Korvel::Framework
