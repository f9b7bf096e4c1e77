#pragma once

#include <cstdint>
#include <string>

#include "engine/NamedEnum.h"

namespace Game {

// Where in the game an interstitial is asked for.
#define INTERSTITIAL_PLACEMENT_VALUES(X)                                                    \
    X(Unset, 0) X(Home_Button_Normal, 1) X(Home_Button_Horror, 2) X(Home_Button_Setting, 3) \
    X(Gameplay_Button_Back, 100) X(Gameplay_Button_Item, 101)
ENGINE_NAMED_ENUM(InterstitialPlacement, int32_t, INTERSTITIAL_PLACEMENT_NAMES, INTERSTITIAL_PLACEMENT_VALUES)

// Where in the game a rewarded ad is asked for.
#define REWARD_PLACEMENT_VALUES(X)                                                               \
    X(Unset, 0) X(Home_Button_Reward, 1) X(Home_Shop_Button_Gold, 2) X(Gameplay_Button_Revive, 200) \
    X(EndGame_Button_Spin, 300) X(EndGame_Button_ReawardLose, 301)
ENGINE_NAMED_ENUM(RewardPlacement, int32_t, REWARD_PLACEMENT_NAMES, REWARD_PLACEMENT_VALUES)

// The placement's name as written ("Gameplay_Button_Item"); a value outside
// the enumeration comes out as its number, so it still shows in the ad logs.
std::string ToString(InterstitialPlacement placement);
std::string ToString(RewardPlacement placement);

}  // namespace Game
