#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/AnalyticsSettings.h"
#include "platform/RemoteValues.h"
#include "platform/Task.h"

namespace Platform {

// What the dependency check answers; only Available means the client is usable.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);  // "Available", "UnavailableMissing", ...

// One typed event parameter.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, int64_t, double> value;

    AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v ? v : "")) {}
    AnalyticsParameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    AnalyticsParameter(std::string n, int v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
    AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}
};

// Stand-in for an analytics and remote-configuration client. Events are
// appended as JSON lines to a file in the data folder:
//   {"time_ms": 1700000000000, "name": "level_up", "params": {"level": 3, "mode": "normal"}}
// (parameters in the order given). Every operation is safe from any thread;
// asynchronous answers come as Tasks whose plain continuations run on the
// stand-ins' worker thread.
class Analytics {
public:
    Analytics() = delete;

    static constexpr const char* EVENT_LOGIN = "login";

    // Settings in force; the settings asset's (or the defaults) until SetSettings.
    static AnalyticsSettings settings();
    static void SetSettings(const AnalyticsSettings& settings);
    // Replaces only the remote source (an address or file, see AnalyticsSettings).
    static void SetRemoteSource(const std::string& source);

    // Call from the main thread: it also installs the frame hook that runs
    // main-thread continuations. Answers on the worker thread with the status
    // the settings name (an unknown name answers UnavailableOther).
    static Task<DependencyStatus> CheckAndFixDependenciesAsync();

    // An empty name is refused with a warning; a file that cannot be written
    // is reported once per run as a warning.
    static void LogEvent(std::string_view name);
    static void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters);
    static std::string eventsFilePath();

    // The remote configuration's default instance.
    static RemoteValues& remoteConfig();

    // Waits for background work, drops queued main-thread work, forgets
    // settings and the remote configuration's memory (not its file).
    static void ResetForTests();
};

}  // namespace Platform
