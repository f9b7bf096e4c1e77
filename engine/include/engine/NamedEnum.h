#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "engine/FieldVisitor.h"

// An enumeration whose values carry names (for content files and logs),
// declared from one list so a value and its name cannot drift apart:
//
//     #define MODE_VALUES(X) X(None, 0) X(Normal, 1) X(Horror, 2)
//     ENGINE_NAMED_ENUM(Mode, int32_t, MODE_NAMES, MODE_VALUES)
//
// declares `enum class Mode : int32_t` with those values and MODE_NAMES, the
// table of {"None", Mode::None}, ... in list order, which FieldVisitor::Field
// takes for an enum stored by name and Engine::NameOf turns into text.
#define ENGINE_NAMED_ENUM_VALUE_(name, number) name = number,
#define ENGINE_NAMED_ENUM_ENTRY_(name, number) {#name, number},
#define ENGINE_NAMED_ENUM(Type, Underlying, NAMES, LIST)                 \
    enum class Type : Underlying { LIST(ENGINE_NAMED_ENUM_VALUE_) };     \
    inline constexpr auto NAMES = ::Engine::TypedEnumNames<Type>({LIST(ENGINE_NAMED_ENUM_ENTRY_)});

namespace Engine {

template <class E, size_t N>
constexpr std::array<EnumName<E>, N> TypedEnumNames(const EnumEntry (&entries)[N]) {
    std::array<EnumName<E>, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = {entries[i].name, static_cast<E>(entries[i].value)};
    return out;
}

// The value's name; a value outside the table comes out as its number, so a
// bad value still shows where it is written.
template <class E, size_t N>
std::string NameOf(E value, const std::array<EnumName<E>, N>& names) {
    for (const auto& entry : names)
        if (entry.value == value) return entry.name;
    return std::to_string(static_cast<long long>(value));
}

}  // namespace Engine
