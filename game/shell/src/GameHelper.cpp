#include "game/shell/GameHelper.h"

#include <cstdint>
#include <limits>

#include "engine/Log.h"
#include "sdk/KorvelAdsSdk.h"
#include "sdk/KorvelSdk.h"

namespace Game {

void GameHelper::ShowBanner() { Korvel::KorvelAdsSdk::ShowBanner(); }

void GameHelper::ShowInterstitial(const std::string& placement) {
    Korvel::KorvelAdsSdk::ShowInterstitial(placement, {});
}

void GameHelper::ShowMREC(const std::string&) {}

void GameHelper::HideMREC() {}

void GameHelper::ShowRewarded(std::function<void(bool)> onRewarded, const std::string& placement,
                              const Korvel::KeyValues& parameters) {
    // Free ads and blocked placements are granted by the facade without an ad;
    // telling those players that no ad is available would keep them locked out.
    if (Korvel::KorvelAdsSdk::IsRewardedReady() || Korvel::KorvelAdsSdk::GrantsRewardWithoutAd(placement)) {
        Korvel::KorvelAdsSdk::ShowRewarded(std::move(onRewarded), placement, parameters);
        return;
    }
    PushToast(NO_ADS_MESSAGE);
    if (onRewarded) onRewarded(false);
}

void GameHelper::LogPlayMode(const std::string& mode) {
    Korvel::KorvelSdk::LogEvent("game_mode", {std::string("location"), mode});
}

void GameHelper::LogPlay(Korvel::GameLoggerLevelPlayState state, int levelIndex) {
    // The last index has no 32-bit successor: it goes out as a 64-bit number
    // instead of overflowing.
    Korvel::LogValue level = levelIndex < std::numeric_limits<int32_t>::max()
                                 ? Korvel::LogValue(static_cast<int32_t>(levelIndex + 1))
                                 : Korvel::LogValue(static_cast<int64_t>(levelIndex) + 1);
    Korvel::KorvelSdk::LogPlay(state, {std::string("level"), level});
}

void GameHelper::PushToast(const std::string& msg) {
    if (s_pushToast) s_pushToast(msg);
    else Engine::Log::Debug("Toast: " + msg);
}

}  // namespace Game
