#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Analytics.h"

namespace Korvel {

// What the SDK needs of the analytics and remote-configuration service's
// client. The default one drives the platform stand-in; tests plug in their own.

using DependencyStatus = Platform::DependencyStatus;
using AnalyticsParameter = Platform::AnalyticsParameter;

class IAnalyticsClient {
public:
    virtual ~IAnalyticsClient() = default;

    // Checks (and fixes what it can of) the client's dependencies; `done` may be
    // called on any thread.
    virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;

    // Remote configuration. Completion callbacks may come on any thread.
    virtual bool hasRemoteConfig() = 0;
    virtual void SetConfigSettings(uint64_t fetchTimeoutMs, uint64_t minimumFetchIntervalMs,
                                   std::function<void()> done) = 0;
    virtual void SetDefaults(const std::map<std::string, std::string>& defaults, std::function<void()> done) = 0;
    virtual void FetchAndActivate(std::function<void(bool activated)> done) = 0;
    // The active keys; nullopt when the key set is not available.
    virtual std::optional<std::vector<std::string>> ActiveKeys() = 0;
    // Readings of a key's active value; they throw (a std::exception) when
    // the value does not read as that type.
    virtual std::string StringValue(const std::string& key) = 0;
    virtual int64_t LongValue(const std::string& key) = 0;
    virtual bool BooleanValue(const std::string& key) = 0;
    virtual double DoubleValue(const std::string& key) = 0;
};

// The client over the platform's analytics stand-in.
std::shared_ptr<IAnalyticsClient> MakePlatformAnalyticsClient();

}  // namespace Korvel
