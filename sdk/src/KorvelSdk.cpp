/*
 * Entry point of the SDK: startup, the player's data sharing answer, and the calls by which a game
 * logs events and queries the session server. InitOnStartup reads settings and stored values,
 * applies the sharing answer, then starts the clients; most calls do nothing until it has
 * finished. Log calls add countPlay and go to the log client through SendLog. User and ranking
 * calls need the ServerLogger session client, which exists only while sharing is allowed.
 * ApplySharing is the one place that brings the clients in line with the answer.
 */
#include "sdk/KorvelSdk.h"

#include <charconv>

#include "SharingGate.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "platform/AdNetwork.h"
#include "engine/StoredSettings.h"
#include "engine/Time.h"
#include "sdk/AdjustManager.h"
#include "sdk/AppUtils.h"
#include "sdk/FirebaseManager.h"
#include "sdk/KorvelConfig.h"
#include "sdk/KorvelAdsSdk.h"
#include "sdk/server/KorvelLog.h"
#include "sdk/server/ServerLogger.h"

namespace Korvel {

namespace message = com::korvel::sdk::message;

namespace {

// Where a function in it is empty, InitOnStartup and SendLog use KorvelLog instead.
KorvelSdk::LogClient s_logClient;
bool s_createSessionClient = true;
std::optional<SharingChoice> s_presetSharing;
// True only around the ApplySharing call in InitOnStartup, which has to create the session client
// while isInitialized is still false.
bool s_startingUp = false;

SharingChoice StoredSharing() {
    const std::string text = Engine::StoredSettings::GetString(KorvelSdk::PREF_DATA_SHARING, "");
    // Nothing stored is the normal first run, so it is not logged as an error.
    if (text.empty()) return SharingChoice::Undecided;
    const std::optional<SharingChoice> choice = DataSharing::FromName(text);
    // A stored name for Undecided counts as damaged too, since SetDataSharing writes only a yes or
    // a no.
    if (choice && *choice != SharingChoice::Undecided) return *choice;
    // A damaged answer is no answer: the player is asked again.
    Engine::Log::Error("stored \"" + std::string(KorvelSdk::PREF_DATA_SHARING) + "\" is not an answer: \"" + text +
                       "\"");
    return SharingChoice::Undecided;
}

// Every client follows the current answer.
void ApplySharing() {
    // Undecided leaves the gate as it is, neither releasing nor dropping, but still tells the ad
    // network there is no consent.
    const SharingChoice choice = DataSharing::choice();
    Platform::AdNetwork::SetHasUserConsent(choice == SharingChoice::Allowed);
    if (choice == SharingChoice::Allowed) SharingGate::Release();
    else if (choice == SharingChoice::Refused) SharingGate::Drop();
    KorvelLog::SharingChanged();
    // Before startup the session client is left alone; InitOnStartup applies the answer again once
    // the other clients are up.
    if (!KorvelSdk::isInitialized && !s_startingUp) return;
    if (choice == SharingChoice::Allowed) {
        // The session client lives for the whole run beside the log client;
        // an empty service address in the settings means the game has none.
        if (s_createSessionClient) ServerLogger::CreateFromSettings();
    } else if (ServerLogger* client = ServerLogger::Instance()) {
        // Undecided ends the session client just as a refusal does. Destroying its scene object
        // takes the component with it.
        Engine::Destroy(client->sceneObject());
    }
}

// A damaged stored value reads as 0, which starts the first-open time afresh.
int64_t ParseStoredSeconds(const std::string& text) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "123abc" parses to 123 without an error but stops early, while a
    // number too large for int64_t is reported through ec.
    if (ec != std::errc() || end != text.data() + text.size()) {
        Engine::Log::Error("stored \"" + std::string(KorvelSdk::PREF_TIME_FIRST_OPEN) + "\" is not a number: \"" +
                           text + "\"");
        return 0;
    }
    return value;
}

}  // namespace

// The order matters. The sharing answer is set before any client starts, the token and test id
// sources before the log client, and isInitialized last, so Log calls made during startup are
// dropped.
void KorvelSdk::InitOnStartup() {
    // The splash's first frame and GameInit both start the SDK; a second run
    // would make a second log client, provider and app-open trigger.
    if (isInitialized) return;
    Engine::Log::Debug("Korvel SDK RuntimeInit");
    // Read first, so bad settings end the run before any client is made.
    KorvelConfig::CONFIG();

    timeFirstOpen = ParseStoredSeconds(Engine::StoredSettings::GetString(PREF_TIME_FIRST_OPEN, "0"));
    // Zero stands for both a first run and a damaged value. A stored "1700000000" is kept as it
    // is, so the time is written once per install.
    if (timeFirstOpen == 0) {
        timeFirstOpen = AppUtils::CurrentTimeSeconds();
        Engine::StoredSettings::SetString(PREF_TIME_FIRST_OPEN, std::to_string(timeFirstOpen));
    }
    countPlay = Engine::StoredSettings::GetInt(PREF_COUNT_PLAY, 0);
    // Before any client starts: nothing may leave before the player has said yes.
    DataSharing::Set(s_presetSharing ? *s_presetSharing : StoredSharing());
    Platform::AdNetwork::SetHasUserConsent(DataSharing::allowed());

    // Without a settings asset the log client gets DEBUG_TOKEN; CONFIG is used here and not
    // Require, so a missing asset does not end the run.
    KorvelLog::SetAppTokenSource([] {
        KorvelConfig* config = KorvelConfig::CONFIG();
        return config ? config->appToken : std::string(KorvelLog::DEBUG_TOKEN);
    });
    KorvelLog::SetAbTestIdSource([] { return abTestId; });
    if (s_logClient.init) s_logClient.init();
    else KorvelLog::Init();
    AdjustManager::Init();
    FirebaseManager::Init();
    KorvelAdsSdk::InitAds();
    ServerLogger::SetAppVersionSource([] { return AppUtils::GetAppVersion(); });
    s_startingUp = true;
    ApplySharing();
    s_startingUp = false;
    isInitialized = true;
}

// May be called before startup: the answer is stored, and InitOnStartup reads it back unless a
// preset overrides it.
void KorvelSdk::SetDataSharing(bool allowed) {
    const SharingChoice choice = allowed ? SharingChoice::Allowed : SharingChoice::Refused;
    Engine::Log::Debug(std::string("data sharing ") + std::string(DataSharing::Name(choice)));
    // Has to precede ApplySharing, which reads the answer from DataSharing and takes no argument.
    DataSharing::Set(choice);
    Engine::StoredSettings::SetString(PREF_DATA_SHARING, std::string(DataSharing::Name(choice)));
    // Written at once: a kill must not make the game ask again, nor forget a no.
    Engine::StoredSettings::Save();
    ApplySharing();
}

// Used at the next InitOnStartup, where it outranks the stored answer without being written to the
// settings. An empty value returns to the stored one.
void KorvelSdk::PresetDataSharing(std::optional<SharingChoice> choice) { s_presetSharing = choice; }

// True means the caller should drop its event. Only an accepted call moves lastTime: after one at
// 10, a call half a limit later is refused and the stamp stays 10, so a steady stream still gets
// through once per limit. Unscaled time keeps this working while the game is paused or slowed.
bool KorvelSdk::Throttled(float& lastTime) {
    float now = static_cast<float>(Engine::Time::unscaledTime());
    if (now - lastTime < static_cast<float>(LOG_THROTTLE_SECONDS)) return true;
    lastTime = now;
    return false;
}

// Sends without any check of its own; callers test isInitialized first.
void KorvelSdk::SendLog(const std::string& eventName, const KeyValues& keyValues) {
    if (s_logClient.log) s_logClient.log(eventName, keyValues);
    else KorvelLog::Log(eventName, keyValues);
}

void KorvelSdk::LogPlay(GameLoggerLevelPlayState state, const KeyValues& keyValues) {
    // Counted before the checks below, so a throttled play still counts: from 4, a PLAY stores 5
    // even when no event is sent.
    if (state == GameLoggerLevelPlayState::PLAY) {
        ++countPlay;
        Engine::StoredSettings::SetInt(PREF_COUNT_PLAY, countPlay);
    }
    if (!isInitialized || Throttled(lastTimeLogPlay)) return;
    // The caller's pairs come first and the SDK's follow. Keys and values must stay paired, as the
    // array is read two by two.
    KeyValues values = keyValues;
    values.reserve(keyValues.size() + 4);
    values.emplace_back(std::string("countPlay"));
    values.emplace_back(countPlay);
    values.emplace_back(std::string("state"));
    values.emplace_back(ToString(state));
    SendLog("log_play", values);
}

void KorvelSdk::LogAds(GameLoggerAdsType adsType, GameLoggerAdsState state, const std::string& placement,
                       const KeyValues& keyValues) {
    // All ad types and states share one stamp, and a refused call also skips the Firebase events
    // below.
    if (!isInitialized || Throttled(lastTimeLogAds)) return;
    KeyValues values = keyValues;
    values.reserve(keyValues.size() + 8);
    values.emplace_back(std::string("type"));
    values.emplace_back(ToString(adsType));
    values.emplace_back(std::string("state"));
    values.emplace_back(ToString(state));
    values.emplace_back(std::string("placement"));
    values.emplace_back(placement);
    values.emplace_back(std::string("countPlay"));
    values.emplace_back(countPlay);
    SendLog("log_ads", values);

    // Only these three combinations reach Firebase; for instance, a failed rewarded ad goes to the
    // log client alone.
    if (adsType == GameLoggerAdsType::INTERSTITIAL && state == GameLoggerAdsState::SHOW)
        FirebaseManager::Log("ad_show_interstitial");
    else if (adsType == GameLoggerAdsType::REWARDED && state == GameLoggerAdsState::SHOW)
        FirebaseManager::Log("ad_show_rewarded");
    else if (adsType == GameLoggerAdsType::REWARDED && state == GameLoggerAdsState::COMPLETE)
        FirebaseManager::Log("ad_complete_rewarded");
}

// Every game event arrives at the log client as "log_evt", with the game's own name as the
// "eventName" value. There is no throttle.
void KorvelSdk::LogEvent(const std::string& eventName, const KeyValues& keyValues) {
    if (!isInitialized) return;
    KeyValues values = keyValues;
    values.reserve(keyValues.size() + 4);
    values.emplace_back(std::string("eventName"));
    values.emplace_back(eventName);
    values.emplace_back(std::string("countPlay"));
    values.emplace_back(countPlay);
    SendLog("log_evt", values);
}

// Not throttled, so two purchases in quick succession are both sent.
void KorvelSdk::LogIAP(double localizedPrice, const std::string& isoCurrencyCode, const std::string& productId) {
    if (!isInitialized) return;
    KeyValues values;
    values.reserve(8);
    values.emplace_back(std::string("countPlay"));
    values.emplace_back(countPlay);
    values.emplace_back(std::string("localizedPrice"));
    values.emplace_back(localizedPrice);
    values.emplace_back(std::string("isoCurrencyCode"));
    values.emplace_back(isoCurrencyCode);
    values.emplace_back(std::string("productId"));
    values.emplace_back(productId);
    SendLog("log_iap", values);
}

// Dropped, not queued, when there is no session client, so a caller has to send the properties
// again after the player allows sharing.
void KorvelSdk::UpdateUserInfo(const KeyValues& keyValues) {
    ServerLogger* client = ServerLogger::Instance();
    if (!isInitialized || !client) return;
    client->UpdateProperty(keyValues);
}

void KorvelSdk::GetMyUserInfo(const std::vector<std::string>& keys, UserInfoCallback actionGetUserInfo) {
    // An absent user id asks for the player's own record.
    GetUserInfo(std::nullopt, keys, std::move(actionGetUserInfo));
}

// Each query adds a listener for its answer kind and never removes it, so a
// later answer of the same kind also reaches earlier callers.
void KorvelSdk::GetUserInfo(const std::optional<std::string>& userId, const std::vector<std::string>& keys,
                            UserInfoCallback actionGetUserInfo) {
    ServerLogger* client = ServerLogger::Instance();
    // The callback gets null at once, so a caller can tell that no request was made. It must
    // handle null in any case.
    if (!isInitialized || !client) {
        if (actionGetUserInfo) actionGetUserInfo(nullptr);
        return;
    }
    // Added before the request goes out, so the answer cannot arrive ahead of its listener. The
    // pointer handed to the callback refers to the answer being delivered; copy what is needed
    // later.
    client->OnUserInfo.Add(Engine::Listener<const message::SCUserInfo&>::Make(
        nullptr, nullptr, [actionGetUserInfo](const message::SCUserInfo& answer) {
            if (actionGetUserInfo) actionGetUserInfo(&answer);
        }));
    client->GetUserInfo(userId, keys);
}

void KorvelSdk::GetTopRank(int boardId, int numRow, const std::vector<std::string>& key,
                           LeaderBoardCallback actionGetLeaderBoard) {
    ServerLogger* client = ServerLogger::Instance();
    if (!isInitialized || !client) {
        if (actionGetLeaderBoard) actionGetLeaderBoard(nullptr);
        return;
    }
    // Same pattern as GetUserInfo: the listener stays, so repeated queries call earlier callbacks
    // again with newer boards, whichever boardId they asked for.
    client->OnLeaderBoard.Add(Engine::Listener<const message::SCLeaderBoard&>::Make(
        nullptr, nullptr, [actionGetLeaderBoard](const message::SCLeaderBoard& answer) {
            if (actionGetLeaderBoard) actionGetLeaderBoard(&answer);
        }));
    client->GetLeaderBoard(boardId, 0, numRow, key);
}

void KorvelSdk::GetNearbyMyRank(int boardId, int numAbove, int numBelow, const std::vector<std::string>& key,
                                MyRankCallback actionGetMyRank) {
    ServerLogger* client = ServerLogger::Instance();
    if (!isInitialized || !client) {
        if (actionGetMyRank) actionGetMyRank(nullptr);
        return;
    }
    // Stays registered like the others, so GetMyRank callbacks also receive answers to later
    // GetNearbyMyRank calls.
    client->OnMyRank.Add(Engine::Listener<const message::SCMyRank&>::Make(
        nullptr, nullptr, [actionGetMyRank](const message::SCMyRank& answer) {
            if (actionGetMyRank) actionGetMyRank(&answer);
        }));
    client->GetMyRank(boardId, numAbove, numBelow, key);
}

void KorvelSdk::GetMyRank(int boardId, const std::vector<std::string>& key, MyRankCallback actionGetMyRank) {
    // Zero rows above and below leave only the player's own place.
    GetNearbyMyRank(boardId, 0, 0, key, std::move(actionGetMyRank));
}

void KorvelSdk::SetLogClientForTests(LogClient client) { s_logClient = std::move(client); }

// Returns the SDK to its state before startup, so InitOnStartup can run again. The gate is dropped
// so that events held for one test do not reach the next; stored settings are not cleared.
void KorvelSdk::ResetForTests() {
    timeFirstOpen = 0;
    isInitialized = false;
    abTestId = -1;
    countPlay = 0;
    lastTimeLogAds = 0;
    lastTimeLogPlay = 0;
    s_logClient = {};
    s_createSessionClient = true;
    s_presetSharing.reset();
    DataSharing::Set(SharingChoice::Undecided);
    SharingGate::Drop();
}

// Read by ApplySharing when sharing is allowed; it does not remove a session client that already
// exists.
void KorvelSdk::SetSessionClientForTests(bool create) { s_createSessionClient = create; }

}  // namespace Korvel
