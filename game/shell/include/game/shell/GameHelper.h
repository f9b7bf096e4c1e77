#pragma once

#include <functional>
#include <string>

#include "sdk/GameLogger.h"
#include "sdk/server/LogValue.h"

namespace Game {

// The game's shared advertisement and logging calls, in front of the SDK
// facades. Main thread only.
class GameHelper {
public:
    // Shown when a rewarded ad is asked for and none is ready.
    static constexpr const char* NO_ADS_MESSAGE = "No ads available at the moment, try again later";

    static void ShowBanner();
    // Whether an ad was shown is not passed on.
    static void ShowInterstitial(const std::string& placement);
    // MRECs are not used by this game: both do nothing.
    static void ShowMREC(const std::string& placement);
    static void HideMREC();
    // With no rewarded ad ready: the toast NO_ADS_MESSAGE, then `onRewarded`
    // (when given) with false. Otherwise, and whenever the facade grants the
    // reward without an ad (free ads, blocked placement), the facade answers.
    static void ShowRewarded(std::function<void(bool)> onRewarded, const std::string& placement,
                             const Korvel::KeyValues& parameters = {});
    // "game_mode" with the mode's text as "location" (callers in the game pass
    // ToString(mode); the mode type lives in the library above this one).
    static void LogPlayMode(const std::string& mode);
    // The level goes out counted from 1.
    static void LogPlay(Korvel::GameLoggerLevelPlayState state, int levelIndex);

    // Shows a toast. Set by the screen that owns the toast; until then a toast
    // only reaches the debug log.
    using ToastPusher = std::function<void(const std::string& msg)>;
    static void SetToastPusher(ToastPusher push) { s_pushToast = std::move(push); }

    // Tests only: forgets the toast pusher.
    static void ResetForTests() { s_pushToast = nullptr; }

private:
    static void PushToast(const std::string& msg);

    static inline ToastPusher s_pushToast;
};

}  // namespace Game
