#include "game/CharacterType.h"

std::string ToString(CharacterType type) {
    for (const auto& entry : CHARACTER_TYPE_NAMES)
        if (entry.value == type) return entry.name;
    return std::to_string(static_cast<int32_t>(type));
}
