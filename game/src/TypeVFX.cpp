/*
 * Names an effect type from TYPE_VFX_NAMES, or gives its number when unlisted.
 */
#include "game/TypeVFX.h"

std::string ToString(TypeVFX type) {
    for (const auto& entry : TYPE_VFX_NAMES)
        if (entry.value == type) return entry.name;
    return std::to_string(static_cast<int32_t>(type));
}
