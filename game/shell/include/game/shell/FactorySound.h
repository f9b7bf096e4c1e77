#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/audio/AudioClip.h"
#include "framework/core/ScriptableObjectSingleton.h"

namespace Game {

// The game's own clips, authored as the built-in resource
// "SingletonScriptableObjects/Game.FactorySound". Only sfxClick is played
// (the press sound of UIButtonSfx); the rest are kept for screens to come.
class FactorySound : public Korvel::Framework::ScriptableObjectSingleton<FactorySound> {
    ENGINE_SETTINGS_ASSET(Game.FactorySound)

    Engine::Handle<Engine::AudioClip> bgmHome;
    Engine::Handle<Engine::AudioClip> bgmStage;
    Engine::Handle<Engine::AudioClip> sfxWin;
    Engine::Handle<Engine::AudioClip> sfxLose;
    Engine::Handle<Engine::AudioClip> sfxClick;
    Engine::Handle<Engine::AudioClip> sfxBomb;
    Engine::Handle<Engine::AudioClip> sfxDropChest;

    void BindFields(Engine::FieldVisitor& v) override;
};

}  // namespace Game
