#pragma once

#include <cstdint>
#include <string>

#include "engine/FieldVisitor.h"

// The kinds of visual effect that PoolController keeps copies of.
enum class TypeVFX : int32_t {
    None = 0,
    TakeDamage = 1,
};

// Content files name effect kinds as these.
inline constexpr Engine::EnumName<TypeVFX> TYPE_VFX_NAMES[] = {
    {"None", TypeVFX::None},
    {"TakeDamage", TypeVFX::TakeDamage},
};

// The kind's name; a value outside the enumeration comes out as its number.
std::string ToString(TypeVFX type);
