#pragma once

#include <string>

namespace Korvel {

// Kinds of play, advertisement and outcome sent with the SDK's logs; their
// names travel as text.
enum class GameLoggerLevelPlayState { PLAY = 0, WIN = 1, LOSE = 2 };
enum class GameLoggerAdsType { INTERSTITIAL = 0, REWARDED = 1, REWARDED_INTER = 2, OPEN_ADS = 3 };
enum class GameLoggerAdsState { SHOW = 0, COMPLETE = 1, FAIL = 2 };

std::string ToString(GameLoggerLevelPlayState state);
std::string ToString(GameLoggerAdsType type);
std::string ToString(GameLoggerAdsState state);

}  // namespace Korvel
