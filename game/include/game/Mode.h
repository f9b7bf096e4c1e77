#pragma once

#include <cstdint>
#include <string>

#include "engine/FieldVisitor.h"

// The game's modes; each has its own sound list in CharacterManager.
enum class Mode : int32_t {
    None = 0,
    Normal = 1,
    Horror = 2,
    Vesko = 3,
};

// Content files name modes as these.
inline constexpr Engine::EnumName<Mode> MODE_NAMES[] = {
    {"None", Mode::None},
    {"Normal", Mode::Normal},
    {"Horror", Mode::Horror},
    {"Vesko", Mode::Vesko},
};

// The text the log service receives for a mode. A value outside the
// enumeration comes out as its number, so a bad value still shows in the log.
std::string ToString(Mode mode);
