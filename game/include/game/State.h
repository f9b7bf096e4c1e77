#pragma once

#include <cstdint>

#include "engine/FieldVisitor.h"

// The conductor's state.
enum class State : int32_t {
    None = 0,
    Home = 1,
    Gameplay = 2,
};

inline constexpr Engine::EnumName<State> STATE_NAMES[] = {
    {"None", State::None},
    {"Home", State::Home},
    {"Gameplay", State::Gameplay},
};
