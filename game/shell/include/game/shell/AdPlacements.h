#pragma once

#include <cstdint>
#include <string>

#include "engine/FieldVisitor.h"

namespace Game {

// Where in the game an interstitial is asked for.
enum class InterstitialPlacement : int32_t {
    Unset = 0,
    Home_Button_Normal = 1,
    Home_Button_Horror = 2,
    Home_Button_Setting = 3,
    Gameplay_Button_Back = 100,
    Gameplay_Button_Item = 101,
};

inline constexpr Engine::EnumName<InterstitialPlacement> INTERSTITIAL_PLACEMENT_NAMES[] = {
    {"Unset", InterstitialPlacement::Unset},
    {"Home_Button_Normal", InterstitialPlacement::Home_Button_Normal},
    {"Home_Button_Horror", InterstitialPlacement::Home_Button_Horror},
    {"Home_Button_Setting", InterstitialPlacement::Home_Button_Setting},
    {"Gameplay_Button_Back", InterstitialPlacement::Gameplay_Button_Back},
    {"Gameplay_Button_Item", InterstitialPlacement::Gameplay_Button_Item},
};

// Where in the game a rewarded ad is asked for.
enum class RewardPlacement : int32_t {
    Unset = 0,
    Home_Button_Reward = 1,
    Home_Shop_Button_Gold = 2,
    Gameplay_Button_Revive = 200,
    EndGame_Button_Spin = 300,
    EndGame_Button_ReawardLose = 301,
};

inline constexpr Engine::EnumName<RewardPlacement> REWARD_PLACEMENT_NAMES[] = {
    {"Unset", RewardPlacement::Unset},
    {"Home_Button_Reward", RewardPlacement::Home_Button_Reward},
    {"Home_Shop_Button_Gold", RewardPlacement::Home_Shop_Button_Gold},
    {"Gameplay_Button_Revive", RewardPlacement::Gameplay_Button_Revive},
    {"EndGame_Button_Spin", RewardPlacement::EndGame_Button_Spin},
    {"EndGame_Button_ReawardLose", RewardPlacement::EndGame_Button_ReawardLose},
};

// The placement's name as written ("Gameplay_Button_Item"); a value outside
// the enumeration comes out as its number, so it still shows in the ad logs.
std::string ToString(InterstitialPlacement placement);
std::string ToString(RewardPlacement placement);

}  // namespace Game
