#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sdk/GameLogger.h"
#include "sdk/server/DataSharing.h"
#include "sdk/server/LogValue.h"

namespace com::korvel::sdk::message {
struct SCUserInfo;
struct SCLeaderBoard;
struct SCMyRank;
}  // namespace com::korvel::sdk::message

namespace Korvel {

// The game's one way into the SDK: start-up, the two stored counters, and the
// play, advertisement, free-form and purchase logs. Main thread only.
class KorvelSdk {
public:
    static constexpr const char* PREF_TIME_FIRST_OPEN = "pref_time_first_open";
    static constexpr const char* PREF_COUNT_PLAY = "pref_count_play";
    // The player's data-sharing answer: "allowed" or "refused"; absent until asked.
    static constexpr const char* PREF_DATA_SHARING = "KorvelSdk.dataSharing";
    // Play and ad logs closer together than this (real time) are dropped.
    static constexpr double LOG_THROTTLE_SECONDS = 0.3;

    // Seconds since 1970 of the first start on this device.
    static inline int64_t timeFirstOpen = 0;
    // Set at the end of InitOnStartup; until then every log and query is a no-op.
    static inline bool isInitialized = false;
    // A/B test group, -1 for none; folded into the version number.
    static inline int32_t abTestId = -1;
    static inline int32_t countPlay = 0;
    // Real-time clock readings of the last accepted ad and play logs.
    static inline float lastTimeLogAds = 0;
    static inline float lastTimeLogPlay = 0;

    // Counters, log client, attribution, analytics and remote configuration,
    // then advertising. A failing step (the attribution token is missing) throws
    // and the later steps do not run.
    static void InitOnStartup();
    // The program's teardown at quit, after every scene object is gone and
    // while the tween package and the engine still run: the ad provider (and
    // its pending reload timers), the analytics and attribution clients and
    // work still queued for the main thread go, and logging stops.
    static void Shutdown();

    static void LogPlay(GameLoggerLevelPlayState state, const KeyValues& keyValues = {});
    static void LogAds(GameLoggerAdsType adsType, GameLoggerAdsState state, const std::string& placement,
                       const KeyValues& keyValues = {});
    static void LogEvent(const std::string& eventName, const KeyValues& keyValues = {});
    void LogIAP(double localizedPrice, const std::string& isoCurrencyCode, const std::string& productId);

    // Forwarded to the session client (ServerLogger); the callbacks get its
    // answers. Before start-up or without a session client every query answers
    // at once with no result (nullptr) and UpdateUserInfo does nothing.
    using UserInfoCallback = std::function<void(const com::korvel::sdk::message::SCUserInfo*)>;
    using LeaderBoardCallback = std::function<void(const com::korvel::sdk::message::SCLeaderBoard*)>;
    using MyRankCallback = std::function<void(const com::korvel::sdk::message::SCMyRank*)>;
    static void UpdateUserInfo(const KeyValues& keyValues);
    static void GetMyUserInfo(const std::vector<std::string>& keys, UserInfoCallback actionGetUserInfo);
    static void GetUserInfo(const std::optional<std::string>& userId, const std::vector<std::string>& keys,
                            UserInfoCallback actionGetUserInfo);
    static void GetTopRank(int boardId, int numRow, const std::vector<std::string>& key,
                           LeaderBoardCallback actionGetLeaderBoard);
    static void GetNearbyMyRank(int boardId, int numAbove, int numBelow, const std::vector<std::string>& key,
                                MyRankCallback actionGetMyRank);
    static void GetMyRank(int boardId, const std::vector<std::string>& key, MyRankCallback actionGetMyRank);

    static void SetAbTestId(int32_t id) { abTestId = id; }

    // Whether the player lets the SDK share usage data and ask for
    // personalised ads. Undecided until answered: the log client queues,
    // analytics and attribution calls are held, the session service is not
    // contacted and ads are non-personalised. Refused: nothing goes to any of
    // the four services (what waited is dropped) and ads stay non-personalised.
    static SharingChoice dataSharing() { return DataSharing::choice(); }
    // The player's answer: stored at once and applied to every client.
    static void SetDataSharing(bool allowed);
    // An answer given to this run from outside (the app's environment, for
    // unattended runs); it wins over the stored one and is not stored.
    // Read by InitOnStartup.
    static void PresetDataSharing(std::optional<SharingChoice> choice);

    // Where the log calls go: the HTTP log client by default. Tests put a
    // recorder here; an empty member keeps the default.
    struct LogClient {
        std::function<void()> init;
        std::function<void(const std::string& eventName, const KeyValues& keyValues)> log;
    };
    static void SetLogClientForTests(LogClient client);
    // Tests: whether InitOnStartup makes the session client (on by default).
    static void SetSessionClientForTests(bool create);
    // Tests: every static field back to its initial value and the default log client.
    static void ResetForTests();

private:
    static bool Throttled(float& lastTime);
    static void SendLog(const std::string& eventName, const KeyValues& keyValues);
};

}  // namespace Korvel
