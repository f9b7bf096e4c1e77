#pragma once

#include <cstdint>
#include <string>

#include "engine/NamedEnum.h"

// The kind of a sound; a mode has at most one sound of each kind. Content
// files name kinds as these.
#define CHARACTER_TYPE_VALUES(X)                                                                        \
    X(None, 0) X(Black, 1) X(Blue, 2) X(Brown, 3) X(Computer, 4) X(Tikko, 5) X(Gold, 6) X(Gray, 7)      \
    X(Green, 8) X(Lime, 9) X(Orange, 10) X(Pink, 11) X(Purple, 12) X(Red, 13) X(Silver, 14)             \
    X(Skyblue, 15) X(Sun, 16) X(Tan, 17) X(Tree, 18) X(White, 19) X(Yellow, 20)
ENGINE_NAMED_ENUM(CharacterType, int32_t, CHARACTER_TYPE_NAMES, CHARACTER_TYPE_VALUES)

// The kind's name; a value outside the enumeration comes out as its number.
std::string ToString(CharacterType type);
