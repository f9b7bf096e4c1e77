#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/Listener.h"
#include "sdk/AnalyticsClient.h"

namespace Korvel {

// Starts the analytics and remote-configuration client, sends the SDK's
// analytics events and loads remote configuration into RemoteConfig::CONFIG.
// The dependency check and the fetch steps continue on the client's worker
// threads; the load and eventRemoteConfigLoaded run on the main thread.
class FirebaseManager {
public:
    static constexpr uint64_t FETCH_TIMEOUT_MS = 10000;
    static constexpr uint64_t MINIMUM_FETCH_INTERVAL_MS = 1000;

    // Raised on the main thread after each successful remote load.
    static inline Engine::ListenerList<> eventRemoteConfigLoaded;
    // The client reported its dependencies available (set from a worker thread).
    static inline std::atomic<bool> firebaseInitialized{false};
    // Fallback texts for GetStringValueConfig.
    static inline std::map<std::string, std::string> defaultConfig;

    static void Init();
    static void EventLogin();
    // Sends `key` with the one parameter "success" = 1, once the client is available.
    static void Log(const std::string& key);
    static void InitRemoteConfig();
    static void FetchDataAsync();
    // Main thread: replaces RemoteConfig::CONFIG from the active remote values
    // and raises eventRemoteConfigLoaded; a value that does not convert keeps
    // the previous record (logged, no event).
    static void LoadRemoteConfig();

    static std::string GetStringValueConfig(const std::string& key, const std::string& def);
    static int32_t GetIntValueConfig(const std::string& key, int32_t def);
    static bool GetBoolValueConfig(const std::string& key, bool def);
    static float GetFloatValueConfig(const std::string& key, float def);

    // The client in use: the platform's unless a test set another.
    static std::shared_ptr<IAnalyticsClient> client();
    // Quit: lets go of the client (a later use would make a new one).
    static void ReleaseClient();
    static void SetClientForTests(std::shared_ptr<IAnalyticsClient> client);
    static void ResetForTests();
};

}  // namespace Korvel
