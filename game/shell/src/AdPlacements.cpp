#include "game/shell/AdPlacements.h"

namespace Game {

namespace {

template <class E, size_t N>
std::string NameOf(E value, const Engine::EnumName<E> (&names)[N]) {
    for (const auto& entry : names)
        if (entry.value == value) return entry.name;
    return std::to_string(static_cast<int32_t>(value));
}

}  // namespace

std::string ToString(InterstitialPlacement placement) { return NameOf(placement, INTERSTITIAL_PLACEMENT_NAMES); }
std::string ToString(RewardPlacement placement) { return NameOf(placement, REWARD_PLACEMENT_NAMES); }

}  // namespace Game
