#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/ui/UiMaterial.h"
#include "framework/core/MonoSingleton.h"
#include "game/CharacterConfig.h"
#include "game/CharacterType.h"
#include "game/Mode.h"
#include "game/UICharacterConfig.h"

// Holds the sound lists of every mode and the per-kind tray colours, authored
// with the scene, for the whole run (kept across scene changes). The lists are
// never changed after loading: the records' addresses are their identity.
class CharacterManager : public Korvel::Framework::MonoSingleton<CharacterManager> {
    ENGINE_COMPONENT(CharacterManager)

    // Greyscale material for the icon of a tray button whose sound is on stage
    // or hidden.
    Engine::Handle<Engine::UiMaterial> matGray;
    // Skin of an empty performer in Normal and Vesko mode, and in Horror mode.
    std::string skinDefaultNormal;
    std::string skinDefaultHorror;
    // Carried with the content; nothing reads it.
    std::string animDefault;
    std::vector<UICharacterConfig> uiCharacterConfigs;
    // The sound sets of Normal, Horror and Vesko, in tray order.
    std::vector<CharacterConfig> tunloConfigs;
    std::vector<CharacterConfig> monsterConfigs;
    std::vector<CharacterConfig> veskoConfigs;

    // The mode's list, or nullptr for None and any value outside the modes.
    const std::vector<CharacterConfig>* GetCharacterConfigs(Mode mode) const;
    // The first entry of the mode's list with that kind, or nullptr when the
    // mode has no list or no such entry.
    const CharacterConfig* GetCharacterConfig(CharacterType characterType, Mode mode) const;
    // The first entry of uiCharacterConfigs with that kind, or nullptr.
    const UICharacterConfig* GetUICharacterConfig(CharacterType characterType) const;

    // Only one mode's sounds are ever played at a time, and all three take
    // several times the memory of one: reads every clip of `mode`'s sounds
    // into memory now (so no beat waits on the disk) and lets the other modes'
    // clips go, apart from those `mode` uses too. None lets every mode's go.
    // The records and their clip handles stay as they are.
    void KeepSoundsOf(Mode mode);
    // Unloads every clip `mode` does not use; the ones it uses.
    std::unordered_set<Engine::AudioClip*> LetGoOfSoundsBut(Mode mode);
    // A press on `mode`'s button (at home), or play starting: the other modes'
    // clips go, `mode`'s clips not in memory begin to be read, and its tray
    // icons to be decoded, on worker threads, so that KeepSoundsOf and the
    // tray's first frame find them ready.
    void GetModeReady(Mode mode);
    // The press did not become play, or play's first frames are drawn: gives
    // up what GetModeReady began for `mode` and nothing has taken. Clips and
    // pictures in memory stay.
    void ForgetModeAhead(Mode mode);

    void BindFields(Engine::FieldVisitor& v) override;
};
