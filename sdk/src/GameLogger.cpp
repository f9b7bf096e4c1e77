/*
 * Gives the logging enums the texts that KorvelSdk sends as "type" and "state" values, so changing
 * a text here changes the logged data.
 */
#include "sdk/GameLogger.h"

namespace Korvel {

std::string ToString(GameLoggerLevelPlayState state) {
    switch (state) {
        case GameLoggerLevelPlayState::PLAY: return "PLAY";
        case GameLoggerLevelPlayState::WIN: return "WIN";
        case GameLoggerLevelPlayState::LOSE: return "LOSE";
    }
    // Reached only by a number cast to the enum without a matching name, which is logged as its
    // digits. With no default case, compilers can warn about a new enumerator left out above.
    return std::to_string(static_cast<int>(state));
}

std::string ToString(GameLoggerAdsType type) {
    switch (type) {
        case GameLoggerAdsType::INTERSTITIAL: return "INTERSTITIAL";
        case GameLoggerAdsType::REWARDED: return "REWARDED";
        case GameLoggerAdsType::REWARDED_INTER: return "REWARDED_INTER";
        case GameLoggerAdsType::OPEN_ADS: return "OPEN_ADS";
    }
    return std::to_string(static_cast<int>(type));
}

std::string ToString(GameLoggerAdsState state) {
    switch (state) {
        case GameLoggerAdsState::SHOW: return "SHOW";
        case GameLoggerAdsState::COMPLETE: return "COMPLETE";
        case GameLoggerAdsState::FAIL: return "FAIL";
    }
    return std::to_string(static_cast<int>(state));
}

}  // namespace Korvel
