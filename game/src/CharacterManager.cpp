#include "game/CharacterManager.h"

#include <chrono>
#include <string>
#include <unordered_set>

#include "engine/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

const std::vector<CharacterConfig>* CharacterManager::GetCharacterConfigs(Mode mode) const {
    switch (mode) {
        case Mode::Normal: return &tunloConfigs;
        case Mode::Horror: return &monsterConfigs;
        case Mode::Vesko: return &veskoConfigs;
        default: return nullptr;
    }
}

const CharacterConfig* CharacterManager::GetCharacterConfig(CharacterType characterType, Mode mode) const {
    const std::vector<CharacterConfig>* configs = GetCharacterConfigs(mode);
    if (!configs) return nullptr;
    for (const CharacterConfig& config : *configs)
        if (config.characterType == characterType) return &config;
    return nullptr;
}

const UICharacterConfig* CharacterManager::GetUICharacterConfig(CharacterType characterType) const {
    for (const UICharacterConfig& config : uiCharacterConfigs)
        if (config.characterType == characterType) return &config;
    return nullptr;
}

std::unordered_set<Engine::AudioClip*> CharacterManager::LetGoOfSoundsBut(Mode mode) {
    std::unordered_set<Engine::AudioClip*> kept;
    if (const std::vector<CharacterConfig>* configs = GetCharacterConfigs(mode))
        for (const CharacterConfig& config : *configs)
            for (const Engine::Handle<Engine::AudioClip>& clip : config.clips)
                if (Engine::AudioClip* c = clip.get()) kept.insert(c);
    for (const std::vector<CharacterConfig>* configs : {&tunloConfigs, &monsterConfigs, &veskoConfigs})
        for (const CharacterConfig& config : *configs)
            for (const Engine::Handle<Engine::AudioClip>& clip : config.clips)
                if (Engine::AudioClip* c = clip.get(); c && !kept.count(c)) c->Unload();
    return kept;
}

void CharacterManager::KeepSoundsOf(Mode mode) {
    const std::unordered_set<Engine::AudioClip*> kept = LetGoOfSoundsBut(mode);
    const auto start = std::chrono::steady_clock::now();
    size_t read = 0;
    // Read on the workers too, while this thread reads the ones they have not
    // come to (all of them when a press already began them).
    for (Engine::AudioClip* clip : kept) clip->LoadAhead();
    for (Engine::AudioClip* clip : kept) {
        read += clip->isLoaded() ? 0 : 1;
        clip->Load();
    }
    if (read > 0)
        Engine::Log::Debug("CharacterManager: " + std::to_string(read) + " clips of " + ToString(mode) + " read in " +
                           std::to_string(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()) +
                           " ms; " + std::to_string(Engine::AudioClip::residentSampleBytes() >> 20) + " MB of clips in memory");
}

namespace {
const Engine::Texture* IconOf(const CharacterConfig& config) {
    const Engine::Sprite* icon = config.icon.get();
    return icon ? icon->texture() : nullptr;
}
}  // namespace

void CharacterManager::GetModeReady(Mode mode) {
    const std::vector<CharacterConfig>* configs = GetCharacterConfigs(mode);
    if (!configs) return;
    // The icons first: the tray's first frame draws them all, and each is
    // quick, so the workers are soon free for the clips.
    for (const CharacterConfig& config : *configs)
        if (const Engine::Texture* icon = IconOf(config); icon && !icon->hasPixelsInMemory()) icon->DecodeAhead();
    // The mode played last goes first: both sets at once would add a mode's
    // clips to the switch's peak. Nothing plays them at home.
    for (Engine::AudioClip* c : LetGoOfSoundsBut(mode)) c->LoadAhead();
}

void CharacterManager::ForgetModeAhead(Mode mode) {
    const std::vector<CharacterConfig>* configs = GetCharacterConfigs(mode);
    if (!configs) return;
    for (const CharacterConfig& config : *configs) {
        // An icon's upload may still be drawn: only a decode nothing took goes.
        if (const Engine::Texture* icon = IconOf(config); icon && icon->isDecodingAhead()) icon->ReleasePixels();
        for (const Engine::Handle<Engine::AudioClip>& clip : config.clips)
            // A clip in memory is one the mode played last uses too.
            if (Engine::AudioClip* c = clip.get(); c && !c->isLoaded()) c->Unload();
    }
}

void CharacterManager::BindFields(Engine::FieldVisitor& v) {
    MonoSingleton::BindFields(v);
    v.Field("matGray", matGray);
    v.Field("skinDefaultNormal", skinDefaultNormal);
    v.Field("skinDefaultHorror", skinDefaultHorror);
    v.Field("animDefault", animDefault);
    v.Field("uiCharacterConfigs", uiCharacterConfigs);
    v.Field("tunloConfigs", tunloConfigs);
    v.Field("monsterConfigs", monsterConfigs);
    v.Field("veskoConfigs", veskoConfigs);
}
