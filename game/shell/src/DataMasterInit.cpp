/*
 * Binds the block's values to their field names and gives them starting values. OnInit creates a
 * value only where the pointer is still null, so one that is already there is kept. The load-done
 * flag is the exception: it is replaced on every call.
 */
#include "game/shell/DataMasterInit.h"

namespace Game {

using Korvel::Framework::KValue;

void DataMasterInit::BindFields(Korvel::Framework::ObjectGraphVisitor& v) {
    v.Field("_loadGameDone", _loadGameDone);
    v.Field("_ratingCount", _ratingCount);
    v.Field("_isTodayRewardClaimed", _isTodayRewardClaimed);
    v.Field("_isFirstTimeOpenApp", _isFirstTimeOpenApp);
    v.Field("_isFirstWinGame", _isFirstWinGame);
    v.Field("_versionApp", _versionApp);
    v.Field("_lastTimeClaimReward", _lastTimeClaimReward);
}

void DataMasterInit::OnInit() {
    // A finished load belongs to the run that did it, never to the next one.
    _loadGameDone = std::make_unique<KValue<bool>>(false);
    // From here on the null check matters: without it each start would put the default over a kept
    // value.
    if (!_ratingCount) _ratingCount = std::make_unique<KValue<int>>(0);
    if (!_isTodayRewardClaimed) _isTodayRewardClaimed = std::make_unique<KValue<bool>>(false);
    if (!_isFirstTimeOpenApp) _isFirstTimeOpenApp = std::make_unique<KValue<bool>>(false);
    if (!_isFirstWinGame) _isFirstWinGame = std::make_unique<KValue<bool>>(false);
    if (!_versionApp) _versionApp = std::make_unique<KValue<std::string>>("");
}

}  // namespace Game
