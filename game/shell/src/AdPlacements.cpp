/*
 * Turns both kinds of ad placement into text, looking each value up in its own name table.
 */
#include "game/shell/AdPlacements.h"

namespace Game {

std::string ToString(InterstitialPlacement placement) { return Engine::NameOf(placement, INTERSTITIAL_PLACEMENT_NAMES); }
std::string ToString(RewardPlacement placement) { return Engine::NameOf(placement, REWARD_PLACEMENT_NAMES); }

}  // namespace Game
