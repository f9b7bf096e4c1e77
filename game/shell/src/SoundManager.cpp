/*
 * Plays music and sound effects through two separate sources, so stopping or changing one leaves
 * the other alone. Sources that are already set are kept and missing ones are made when the
 * singleton is created. Volumes come from the stored settings at the moment of each play call.
 */
#include "game/shell/SoundManager.h"

#include "engine/SceneObject.h"
#include "game/shell/DataSettings.h"

namespace Game {

namespace {

// A singleton made on first use has no authored sources: it gets one child
// object per source, so the two never share a component slot.
Engine::AudioSource* MakeSource(Engine::SceneObject* parent, const char* name) {
    Engine::SceneObject* object = Engine::SceneObject::Create(name, parent);
    return object->AddComponent<Engine::AudioSource>();
}

}  // namespace

void SoundManager::OnSingletonCreated() {
    // Tested one by one, so an object with only one source set gets just the other.
    if (!_bgMusicSource) _bgMusicSource = MakeSource(sceneObject(), "Music");
    if (!_sfxSource) _sfxSource = MakeSource(sceneObject(), "Sfx");
}

void SoundManager::PlayBackgroundMusic(Engine::AudioClip* music, bool volumeStage) {
    Engine::AudioSource* source = _bgMusicSource.get();
    if (!music || !source) return;
    float volume = DataSettings::musicVolume().value();
    // The stage level replaces any volume above zero but never wakes muted music: 1.0 becomes
    // STAGE_MUSIC_VOLUME, 0 stays 0.
    if (volumeStage && volume > 0) volume = STAGE_MUSIC_VOLUME;
    source->SetVolume(volume);
    source->SetClip(music);
    source->SetLoop(true);
    source->Play();
}

void SoundManager::PlaySFX(Engine::AudioClip* sound) {
    Engine::AudioSource* source = _sfxSource.get();
    if (!sound || !source) return;
    // Read on each play, so a changed setting reaches the next sound without a notice.
    source->SetVolume(DataSettings::soundVolume().value());
    source->SetLoop(false);
    source->PlayOneShot(sound);
}

void SoundManager::StopBackgroundMusic() {
    if (Engine::AudioSource* source = _bgMusicSource.get()) source->Stop();
}

void SoundManager::StopSFX() {
    if (Engine::AudioSource* source = _sfxSource.get()) source->Stop();
}

void SoundManager::BindFields(Engine::FieldVisitor& v) {
    MonoSingleton::BindFields(v);
    v.Field("_bgMusicSource", _bgMusicSource);
    v.Field("_sfxSource", _sfxSource);
}

}  // namespace Game
