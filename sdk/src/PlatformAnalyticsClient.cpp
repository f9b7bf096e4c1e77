/*
 * Adapts the platform's task-based analytics and remote config to IAnalyticsClient, whose callers
 * pass callbacks instead. Each asynchronous method moves its callback into the task's
 * continuation, which owns it from then on, so whatever the callback captures must still be valid
 * when the task ends. The client has no fields of its own; its state sits behind
 * Platform::Analytics.
 */
#include "engine/Log.h"
#include "platform/Analytics.h"
#include "sdk/AnalyticsClient.h"
#include "sdk/KorvelConfig.h"

namespace Korvel {

namespace {

// The analytics stand-in behind the SDK's client interface. Its task
// continuations run on the stand-in's worker thread.
class PlatformAnalyticsClient : public IAnalyticsClient {
public:
    void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override {
        // Main thread (FirebaseManager::Init): the SDK settings may name the source.
        if (KorvelConfig* config = KorvelConfig::CONFIG(); config && !config->remoteConfigSource.empty())
            Platform::Analytics::SetRemoteSource(config->remoteConfigSource);
        Platform::Analytics::CheckAndFixDependenciesAsync().ContinueWith(
            [done = std::move(done)](const Platform::Task<DependencyStatus>& task) {
                // The fault is tested before result() is read, and the early return keeps done to
                // a single call on either path. The caller sees a fault as UnavailableOther; the
                // error text goes only to the log.
                if (task.isFaulted()) {
                    Engine::Log::Error("analytics dependency check failed: " + task.error());
                    done(DependencyStatus::UnavailableOther);
                    return;
                }
                done(task.result());
            });
    }

    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override {
        Platform::Analytics::LogEvent(name, parameters);
    }

    bool hasRemoteConfig() override { return true; }

    // Both durations are milliseconds and pass through unchanged, so a caller that thinks in
    // seconds converts first: 60 seconds is 60000.
    void SetConfigSettings(uint64_t fetchTimeoutMs, uint64_t minimumFetchIntervalMs,
                           std::function<void()> done) override {
        Platform::RemoteConfigSettings settings;
        settings.fetchTimeoutInMilliseconds = fetchTimeoutMs;
        settings.minimumFetchIntervalInMilliseconds = minimumFetchIntervalMs;
        // The task is not inspected, so done tells that the call finished, not that it succeeded.
        // SetDefaults reports in the same way.
        Platform::Analytics::remoteConfig().SetConfigSettingsAsync(settings).ContinueWith(
            [done = std::move(done)](const Platform::VoidTask&) { done(); });
    }

    void SetDefaults(const std::map<std::string, std::string>& defaults, std::function<void()> done) override {
        Platform::Analytics::remoteConfig().SetDefaultsAsync(defaults).ContinueWith(
            [done = std::move(done)](const Platform::VoidTask&) { done(); });
    }

    void FetchAndActivate(std::function<void(bool)> done) override {
        Platform::Analytics::remoteConfig().FetchAndActivateAsync().ContinueWith(
            [done = std::move(done)](const Platform::Task<bool>& task) {
                if (task.isFaulted()) Engine::Log::Warning("remote config fetch failed: " + task.error());
                // False covers both a faulted fetch and a task whose own result was false; the &&
                // keeps result() from being read after a fault.
                done(!task.isFaulted() && task.result());
            });
    }

    std::optional<std::vector<std::string>> ActiveKeys() override { return Platform::Analytics::remoteConfig().keys(); }

    std::string StringValue(const std::string& key) override {
        return Platform::Analytics::remoteConfig().GetValue(key).stringValue();
    }
    int64_t LongValue(const std::string& key) override {
        return Platform::Analytics::remoteConfig().GetValue(key).longValue();
    }
    bool BooleanValue(const std::string& key) override {
        return Platform::Analytics::remoteConfig().GetValue(key).booleanValue();
    }
    double DoubleValue(const std::string& key) override {
        return Platform::Analytics::remoteConfig().GetValue(key).doubleValue();
    }
};

}  // namespace

// The class is local to this source, so callers get one here and know it only by its interface.
std::shared_ptr<IAnalyticsClient> MakePlatformAnalyticsClient() { return std::make_shared<PlatformAnalyticsClient>(); }

}  // namespace Korvel
