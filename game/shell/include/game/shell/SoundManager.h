#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "framework/core/MonoSingleton.h"

namespace Game {

// The shell's small sound player: one looping music source and one effect
// source, at the volumes of the player's switches (DataSettings). Kept across
// scene changes. The stage's performers do not play through it.
class SoundManager : public Korvel::Framework::MonoSingleton<SoundManager> {
    ENGINE_COMPONENT(Game.SoundManager)

public:
    static constexpr float STAGE_MUSIC_VOLUME = 0.5f;

    Engine::AudioSource* bgMusicSource() const { return _bgMusicSource.get(); }
    Engine::AudioSource* sfxSource() const { return _sfxSource.get(); }

    // Loops `music` at the music switch's volume; with `volumeStage` and the
    // switch on, at STAGE_MUSIC_VOLUME instead. Nothing for a missing clip.
    void PlayBackgroundMusic(Engine::AudioClip* music, bool volumeStage);
    // `sound` once, over whatever the effect source plays, at the sound
    // switch's volume. Nothing for a missing clip.
    void PlaySFX(Engine::AudioClip* sound);
    void StopBackgroundMusic();
    void StopSFX();

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnSingletonCreated() override;

private:
    Engine::Handle<Engine::AudioSource> _bgMusicSource;
    Engine::Handle<Engine::AudioSource> _sfxSource;
};

}  // namespace Game
