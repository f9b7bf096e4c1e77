#pragma once

#include <memory>
#include <string>
#include <utility>

#include "framework/core/KDataBlock.h"
#include "framework/core/KValue.h"
#include "framework/core/ObjectGraph.h"

namespace Game {

// App-state values kept for features to come; nothing in the game reads them
// yet, so the block is loaded (and then saved) only once something does.
class DataMasterInit : public Korvel::Framework::KDataBlock<DataMasterInit> {
public:
    static constexpr const char* TYPE_NAME = "Game.DataMasterInit";

    // False after every load, whatever was stored.
    static bool loadGameDone() { return instance()._loadGameDone->value(); }
    static void SetLoadGameDone(bool value) { instance()._loadGameDone->SetValue(value); }
    static int RatingCount() { return instance()._ratingCount->value(); }
    static void SetRatingCount(int value) { instance()._ratingCount->SetValue(value); }
    static bool IsTodayRewardClaimed() { return instance()._isTodayRewardClaimed->value(); }
    static void SetIsTodayRewardClaimed(bool value) { instance()._isTodayRewardClaimed->SetValue(value); }
    static bool IsFirstTimeOpenApp() { return instance()._isFirstTimeOpenApp->value(); }
    static void SetIsFirstTimeOpenApp(bool value) { instance()._isFirstTimeOpenApp->SetValue(value); }
    static bool IsFirstWinGame() { return instance()._isFirstWinGame->value(); }
    static void SetIsFirstWinGame(bool value) { instance()._isFirstWinGame->SetValue(value); }
    static const std::string& VersionApp() { return instance()._versionApp->value(); }
    static void SetVersionApp(std::string value) { instance()._versionApp->SetValue(std::move(value)); }
    static Korvel::Framework::DateTime LastTimeClaimReward() { return instance()._lastTimeClaimReward; }
    static void SetLastTimeClaimReward(Korvel::Framework::DateTime value) { instance()._lastTimeClaimReward = value; }

    void BindFields(Korvel::Framework::ObjectGraphVisitor& v);

protected:
    void OnInit() override;

private:
    std::unique_ptr<Korvel::Framework::KValue<bool>> _loadGameDone;
    std::unique_ptr<Korvel::Framework::KValue<int>> _ratingCount;
    std::unique_ptr<Korvel::Framework::KValue<bool>> _isTodayRewardClaimed;
    std::unique_ptr<Korvel::Framework::KValue<bool>> _isFirstTimeOpenApp;
    std::unique_ptr<Korvel::Framework::KValue<bool>> _isFirstWinGame;
    std::unique_ptr<Korvel::Framework::KValue<std::string>> _versionApp;
    // A plain value: a file without it reads as the minimum date.
    Korvel::Framework::DateTime _lastTimeClaimReward = Korvel::Framework::DateTime::min();
};

}  // namespace Game
