#include "game/Mode.h"

std::string ToString(Mode mode) {
    for (const auto& entry : MODE_NAMES)
        if (entry.value == mode) return entry.name;
    return std::to_string(static_cast<int32_t>(mode));
}
