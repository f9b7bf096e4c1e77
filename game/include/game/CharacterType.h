#pragma once

#include <cstdint>
#include <string>

#include "engine/FieldVisitor.h"

// The kind of a sound; a mode has at most one sound of each kind.
enum class CharacterType : int32_t {
    None = 0,
    Black = 1,
    Blue = 2,
    Brown = 3,
    Computer = 4,
    Tikko = 5,
    Gold = 6,
    Gray = 7,
    Green = 8,
    Lime = 9,
    Orange = 10,
    Pink = 11,
    Purple = 12,
    Red = 13,
    Silver = 14,
    Skyblue = 15,
    Sun = 16,
    Tan = 17,
    Tree = 18,
    White = 19,
    Yellow = 20,
};

// Content files name kinds as these.
inline constexpr Engine::EnumName<CharacterType> CHARACTER_TYPE_NAMES[] = {
    {"None", CharacterType::None},       {"Black", CharacterType::Black},   {"Blue", CharacterType::Blue},
    {"Brown", CharacterType::Brown},     {"Computer", CharacterType::Computer}, {"Tikko", CharacterType::Tikko},
    {"Gold", CharacterType::Gold},       {"Gray", CharacterType::Gray},     {"Green", CharacterType::Green},
    {"Lime", CharacterType::Lime},       {"Orange", CharacterType::Orange}, {"Pink", CharacterType::Pink},
    {"Purple", CharacterType::Purple},   {"Red", CharacterType::Red},       {"Silver", CharacterType::Silver},
    {"Skyblue", CharacterType::Skyblue}, {"Sun", CharacterType::Sun},       {"Tan", CharacterType::Tan},
    {"Tree", CharacterType::Tree},       {"White", CharacterType::White},   {"Yellow", CharacterType::Yellow},
};

// The kind's name; a value outside the enumeration comes out as its number.
std::string ToString(CharacterType type);
