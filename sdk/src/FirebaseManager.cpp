/*
 * Owns the shared analytics client and takes it through startup: a dependency check, the login
 * event, then a remote configuration fetch whose result replaces RemoteConfig::CONFIG. The fetch
 * is a chain of client callbacks whose last step is posted to the main thread queue, so Init
 * installs that queue before anything else. Events go out through SharingGate. The typed getters
 * skip RemoteConfig and ask the client for single values, falling back to a default.
 */
#include "sdk/FirebaseManager.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "SharingGate.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "sdk/RemoteConfig.h"

namespace Korvel {

namespace {

// Worker threads read the client while the main thread may set it (tests).
std::mutex s_clientMutex;
std::shared_ptr<IAnalyticsClient> s_client;

}  // namespace

// Made on first use under the lock, so two threads cannot each build a client. A null result is
// not remembered as final: the next call tries again.
std::shared_ptr<IAnalyticsClient> FirebaseManager::client() {
    std::lock_guard lock(s_clientMutex);
    if (!s_client) s_client = MakePlatformAnalyticsClient();
    return s_client;
}

void FirebaseManager::ReleaseClient() { SetClientForTests(nullptr); }

void FirebaseManager::SetClientForTests(std::shared_ptr<IAnalyticsClient> client) {
    std::lock_guard lock(s_clientMutex);
    s_client = std::move(client);
}

void FirebaseManager::ResetForTests() {
    SetClientForTests(nullptr);
    firebaseInitialized = false;
    defaultConfig.clear();
    // Walks a snapshot because Remove changes the listener set during the loop.
    for (const auto& listener : *eventRemoteConfigLoaded.snapshot()) eventRemoteConfigLoaded.Remove(listener);
}

void FirebaseManager::Init() {
    Engine::Log::Debug("FirebaseManager Init");
    Engine::MainThreadQueue::Install();
    try {
        auto analytics = client();
        if (!analytics) throw std::runtime_error("no analytics client");
        analytics->CheckAndFixDependencies([](DependencyStatus status) {
            Engine::Log::Debug(std::string("Analytics dependency status: ") + Platform::DependencyStatusName(status));
            if (status != DependencyStatus::Available) {
                firebaseInitialized = false;
                Engine::Log::Debug(std::string("Could not resolve all analytics dependencies: ") + Platform::DependencyStatusName(status));
                return;
            }
            // Set before the login event and the fetch; until then Log drops whatever it is given.
            firebaseInitialized = true;
            EventLogin();
            InitRemoteConfig();
        });
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("FirebaseManager Init failed: ") + e.what());
    }
}

void FirebaseManager::EventLogin() {
    if (auto analytics = client()) SharingGate::Send([analytics] { analytics->LogEvent("login", {}); });
}

void FirebaseManager::Log(const std::string& key) {
    if (!firebaseInitialized) return;
    if (auto analytics = client())
        SharingGate::Send([analytics, key] { analytics->LogEvent(key, {{"success", int64_t{1}}}); });
}

void FirebaseManager::InitRemoteConfig() {
    Engine::Log::Debug("InitRemoteConfig");
    FetchDataAsync();
}

void FirebaseManager::FetchDataAsync() {
    Engine::Log::Debug("Fetching remote config data");
    auto analytics = client();
    if (!analytics) return;
    // Each step starts when the previous one ends, whatever its outcome; the
    // load reads whatever values are active then.
    analytics->SetConfigSettings(FETCH_TIMEOUT_MS, MINIMUM_FETCH_INTERVAL_MS, [analytics] {
        // The callbacks capture the shared pointer, so the client outlives the chain even if
        // ReleaseClient runs meanwhile.
        analytics->SetDefaults({}, [analytics] {
            // The success flag is ignored: after a failed fetch the values already active are
            // loaded.
            analytics->FetchAndActivate([](bool) { Engine::MainThreadQueue::Post([] { LoadRemoteConfig(); }); });
        });
    });
}

void FirebaseManager::LoadRemoteConfig() {
    Engine::Log::Debug("LoadRemoteConfig");
    auto analytics = client();
    if (!analytics || !analytics->hasRemoteConfig()) return;
    // No key list means nothing can be loaded, so the current configuration stays and listeners
    // are not called.
    std::optional<std::vector<std::string>> keys = analytics->ActiveKeys();
    if (!keys) return;
    try {
        nlohmann::ordered_json values = nlohmann::ordered_json::object();
        // Every value is stored as text, a number 30 as "30", which is why the JsonFields readers
        // accept numbers in text form.
        for (const std::string& key : *keys) values[key] = analytics->StringValue(key);
        auto fresh = std::make_shared<RemoteConfig>(RemoteConfig::FromJson(values.dump(2)));
        // Takes the outgoing configuration, so it must run before the swap below. CONFIG changes
        // only once parsing and decoding have both succeeded; an exception leaves the old object
        // in place.
        fresh->DecodeData(*RemoteConfig::CONFIG);
        RemoteConfig::CONFIG = std::move(fresh);
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("LoadRemoteConfig failed, the previous configuration stays: ") + e.what());
        return;
    }
    Engine::Log::Debug("LoadRemoteConfig Complete: " + RemoteConfig::CONFIG->ToJson());
    eventRemoteConfigLoaded.Invoke();
}

// Two fallbacks apply: an empty text gives def at once, while an exception or a missing client
// looks in defaultConfig first and uses def only if the key is absent there.
std::string FirebaseManager::GetStringValueConfig(const std::string& key, const std::string& def) {
    try {
        auto analytics = client();
        if (!analytics) throw std::runtime_error("no analytics client");
        std::string text = analytics->StringValue(key);
        return text.empty() ? def : text;
    } catch (const std::exception&) {
        auto it = defaultConfig.find(key);
        return it != defaultConfig.end() ? it->second : def;
    }
}

// Unlike the text getter, this and the two below never consult defaultConfig; a missing client or
// an exception gives def.
int32_t FirebaseManager::GetIntValueConfig(const std::string& key, int32_t def) {
    try {
        auto analytics = client();
        return analytics ? static_cast<int32_t>(analytics->LongValue(key)) : def;
    } catch (const std::exception&) {
        return def;
    }
}

bool FirebaseManager::GetBoolValueConfig(const std::string& key, bool def) {
    try {
        auto analytics = client();
        return analytics ? analytics->BooleanValue(key) : def;
    } catch (const std::exception&) {
        return def;
    }
}

float FirebaseManager::GetFloatValueConfig(const std::string& key, float def) {
    try {
        auto analytics = client();
        return analytics ? static_cast<float>(analytics->DoubleValue(key)) : def;
    } catch (const std::exception&) {
        return def;
    }
}

}  // namespace Korvel
