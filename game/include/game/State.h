/*
 * One value list supplies both the int32_t enumeration and its name table.
 */
#pragma once

#include <cstdint>

#include "engine/NamedEnum.h"

// The conductor's state.
#define STATE_VALUES(X) X(None, 0) X(Home, 1) X(Gameplay, 2)
ENGINE_NAMED_ENUM(State, int32_t, STATE_NAMES, STATE_VALUES)
