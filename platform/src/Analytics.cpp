/*
 * Appends analytics events to a local file, one JSON object per line, and reports a dependency
 * status that is read from the settings instead of being probed. One mutex guards the shared
 * state, and the other methods take their settings as a copy from settings(). Settings come from
 * SetSettings or, failing that, from the asset that CheckAndFixDependenciesAsync looks up.
 */
#include "platform/Analytics.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>

#include "JsonLines.h"
#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "platform/StandInSettings.h"

namespace Platform {
namespace {

struct State {
    std::mutex mutex;
    AnalyticsSettings settings;
    bool settingsChosen = false;
    std::optional<std::string> sourceOverride;
    bool writeWarned = false;
};

// Built on first use, which avoids depending on the initialisation order of other static objects.
State& S() {
    static State state;
    return state;
}

constexpr std::pair<const char*, DependencyStatus> STATUS_NAMES[] = {
    {"Available", DependencyStatus::Available},
    {"UnavailableDisabled", DependencyStatus::UnavailableDisabled},
    {"UnavailableInvalid", DependencyStatus::UnavailableInvalid},
    {"UnavailableMissing", DependencyStatus::UnavailableMissing},
    {"UnavailablePermission", DependencyStatus::UnavailablePermission},
    {"UnavailableUpdateRequired", DependencyStatus::UnavailableUpdateRequired},
    {"UnavailableUpdating", DependencyStatus::UnavailableUpdating},
    {"UnavailableOther", DependencyStatus::UnavailableOther},
};

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    for (const auto& [name, value] : STATUS_NAMES)
        if (value == status) return name;
    return "UnavailableOther";
}

// Takes the mutex itself, so it must not be called while the lock is held. It does not look up the
// asset: until SetSettings or the dependency check has run, the defaults apply.
AnalyticsSettings Analytics::settings() {
    std::lock_guard lock(S().mutex);
    AnalyticsSettings out = S().settings;
    if (S().sourceOverride) out.remoteSource = *S().sourceOverride;
    return out;
}

void Analytics::SetSettings(const AnalyticsSettings& settings) {
    std::lock_guard lock(S().mutex);
    S().settings = settings;
    S().settingsChosen = true;
}

// Kept apart from the settings so that it still wins after a later SetSettings or asset load.
void Analytics::SetRemoteSource(const std::string& source) {
    std::lock_guard lock(S().mutex);
    S().sourceOverride = source;
}

Task<DependencyStatus> Analytics::CheckAndFixDependenciesAsync() {
    Engine::MainThreadQueue::Install();
    // The settings asset can only be read here, on the main thread.
    const StandInSettings* asset = nullptr;
    {
        std::lock_guard lock(S().mutex);
        // Settings chosen earlier by SetSettings take precedence over the asset. The flag is set
        // even if no asset is found, so the lookup is not repeated.
        if (!S().settingsChosen) {
            S().settingsChosen = true;
            asset = StandInSettings::Find();
            if (asset) S().settings = asset->analytics;
        }
    }
    // Read after the block above has released the mutex, since settings() locks it again.
    std::string wanted = settings().dependencyStatus;
    TaskCompletion<DependencyStatus> completion;
    Detail::PostToWorker([completion, wanted]() mutable {
        // A status text that matches no name in the table ends up as UnavailableOther.
        DependencyStatus status = DependencyStatus::UnavailableOther;
        for (const auto& [name, value] : STATUS_NAMES)
            if (wanted == name) status = value;
        completion.SetResult(status);
    });
    return completion.task();
}

void Analytics::LogEvent(std::string_view name) { LogEvent(name, {}); }

void Analytics::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
    if (name.empty()) {
        Engine::Log::Warning("analytics: an event without a name is dropped");
        return;
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // When two parameters share a name, the later value replaces the earlier one.
    for (const AnalyticsParameter& p : parameters) {
        if (p.name.empty()) {
            Engine::Log::Warning("analytics: event '" + std::string(name) + "' has a parameter without a name; dropped");
            continue;
        }
        // Stores the alternative the variant holds, so numbers stay numbers in the JSON.
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    nlohmann::ordered_json line;
    line["time_ms"] = Detail::WallClockMs();
    line["name"] = std::string(name);
    line["params"] = std::move(params);
    std::string file = settings().eventsFile;
    // Invalid UTF-8 in a name or text is replaced rather than failing the event.
    if (!Detail::AppendLine(file, line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))) {
        // The lock guards writeWarned, which limits a failing file to one warning until the next
        // reset.
        std::lock_guard lock(S().mutex);
        if (!S().writeWarned) Engine::Log::Warning("analytics: cannot write events to " + Engine::DataFolder::Resolve(file));
        S().writeWarned = true;
    }
}

std::string Analytics::eventsFilePath() { return Engine::DataFolder::Resolve(settings().eventsFile); }

RemoteValues& Analytics::remoteConfig() {
    static RemoteValues instance;
    return instance;
}

void Analytics::ResetForTests() {
    // Background work has to finish before the queue is discarded, or a late job could still post
    // into the fresh state.
    WaitForBackgroundWork();
    Engine::MainThreadQueue::Discard();
    remoteConfig().ResetForTests();
    std::lock_guard lock(S().mutex);
    S().settings = {};
    S().settingsChosen = false;
    S().sourceOverride.reset();
    S().writeWarned = false;
}

}  // namespace Platform
