#pragma once

#include <cstdint>
#include <string>

#include "engine/NamedEnum.h"

// The game's modes; each has its own sound list in CharacterManager. Content
// files name modes as these.
#define MODE_VALUES(X) X(None, 0) X(Normal, 1) X(Horror, 2) X(Vesko, 3)
ENGINE_NAMED_ENUM(Mode, int32_t, MODE_NAMES, MODE_VALUES)

// The text the log service receives for a mode. A value outside the
// enumeration comes out as its number, so a bad value still shows in the log.
std::string ToString(Mode mode);
