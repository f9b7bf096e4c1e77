#pragma once

#include "engine/FieldVisitor.h"
#include "engine/Math.h"
#include "game/CharacterType.h"

// The tray colours of one kind of sound.
struct UICharacterConfig {
    CharacterType characterType = CharacterType::None;
    // Background of tray buttons of this kind.
    Engine::Color colorNormal;
    // Carried with the content; nothing reads it.
    Engine::Color colorDark;

    void BindFields(Engine::FieldVisitor& v);
};
