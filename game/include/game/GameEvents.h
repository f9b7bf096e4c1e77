#pragma once

#include "engine/Object.h"
#include "framework/core/IEvent.h"
#include "game/CharacterConfig.h"
#include "game/CharacterType.h"
#include "game/Mode.h"
#include "game/shell/EventSettings.h"

// The records the game's components exchange over Korvel::Framework::StaticBus.
// Each lives for one post; a listener may keep the Character and
// CharacterConfig references it reads, never the record. The records without
// fields are posted as nullptr.

class Character;

// A mode button started play. The conductor must hear it before the gameplay
// screen, which reads the mode the conductor stored.
class EventStartGame : public Korvel::Framework::IEvent {
public:
    explicit EventStartGame(Mode mode) : _mode(mode) {}
    Mode mode() const { return _mode; }

private:
    Mode _mode;
};

// A press began on a mode button: play in `mode` may start when it is
// released. What that mode shows can be made ready meanwhile.
class EventModeAhead : public Korvel::Framework::IEvent {
public:
    explicit EventModeAhead(Mode mode) : _mode(mode) {}
    Mode mode() const { return _mode; }

private:
    Mode _mode;
};

// Give the current mode's sound of kind `type` to the performer `character`.
class EventEquipCharacter : public Korvel::Framework::IEvent {
public:
    EventEquipCharacter(Engine::Handle<Character> character, CharacterType type)
        : _character(character), _type(type) {}
    const Engine::Handle<Character>& character() const { return _character; }
    CharacterType type() const { return _type; }

private:
    Engine::Handle<Character> _character;
    CharacterType _type;
};

// The tray button holding `characterConfig` (by identity) shows its equipped
// look when `isEquip`, its default look otherwise.
class EventCheckSelectUI : public Korvel::Framework::IEvent {
public:
    EventCheckSelectUI(const CharacterConfig* characterConfig, bool isEquip)
        : _characterConfig(characterConfig), _isEquip(isEquip) {}
    const CharacterConfig* characterConfig() const { return _characterConfig; }
    bool isEquip() const { return _isEquip; }

private:
    const CharacterConfig* _characterConfig;
    bool _isEquip;
};

class EventShowGroupButton : public Korvel::Framework::IEvent {
public:
    explicit EventShowGroupButton(Engine::Handle<Character> character) : _character(character) {}
    const Engine::Handle<Character>& character() const { return _character; }

private:
    Engine::Handle<Character> _character;
};

class EventHideTut : public Korvel::Framework::IEvent {};

class EventBack : public Korvel::Framework::IEvent {};

