#pragma once

#include <string>
#include <vector>

#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Sprite.h"
#include "game/CharacterType.h"

// One sound of a mode, as authored with the content. CharacterManager owns
// every one for the whole run and never changes them; everyone else keeps a
// pointer to the same object and compares by identity, so a tray button and a
// performer agree on a sound only when they hold the very same record.
struct CharacterConfig {
    // The key by which the sound is looked up within its mode.
    CharacterType characterType = CharacterType::None;
    // What the player is told the sound is ("Kick"): shown by its tray
    // button and its performer's panel, since within a family the sounds
    // differ only by colour.
    std::string name;
    // The picture on the sound's tray button.
    Engine::Handle<Engine::Sprite> icon;
    // Skeletal animations by name: the idle loop until the first beat, and the
    // dance started on every beat played.
    std::string animIdle;
    std::string animDance;
    // The performers' skin for this sound; also the sound's key in the item
    // lock table.
    std::string skin;
    // Seconds after a beat before the clip and dance start.
    float timeDelay = 0;
    // Played one per beat, in order, then from the start again.
    std::vector<Engine::Handle<Engine::AudioClip>> clips;

    void BindFields(Engine::FieldVisitor& v);
};

// The name to show for `config`: its own, else its kind's (content made
// before sounds had names).
std::string SoundName(const CharacterConfig& config);
