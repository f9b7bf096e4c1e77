#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/AttributionSettings.h"

namespace Platform {

enum class AttributionEnvironment { Sandbox, Production };
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

struct AttributionConfig {
    std::string appToken;
    AttributionEnvironment environment = AttributionEnvironment::Sandbox;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
};

using CallbackParameters = std::vector<std::pair<std::string, std::string>>;

// An event to track, named by the event token the attribution service gave it.
class AttributionEvent {
public:
    explicit AttributionEvent(std::string eventToken) : _token(std::move(eventToken)) {}
    // An empty key is ignored; a key given again keeps its place and takes the new value.
    void AddCallbackParameter(const std::string& key, const std::string& value);
    void SetRevenue(double amount, std::string currency);

    const std::string& eventToken() const { return _token; }
    const CallbackParameters& callbackParameters() const { return _parameters; }
    bool hasRevenue() const { return _hasRevenue; }
    double revenue() const { return _revenue; }
    const std::string& currency() const { return _currency; }

private:
    std::string _token;
    CallbackParameters _parameters;
    bool _hasRevenue = false;
    double _revenue = 0;
    std::string _currency;
};

// Revenue of one paid ad impression, named by the source that reports it.
class AdRevenueRecord {
public:
    explicit AdRevenueRecord(std::string source) : _source(std::move(source)) {}
    void SetRevenue(double amount, std::string currency);
    void AddCallbackParameter(const std::string& key, const std::string& value);

    std::string adRevenueNetwork;
    std::string adRevenueUnit;
    std::string adRevenuePlacement;

    const std::string& source() const { return _source; }
    double revenue() const { return _revenue; }
    const std::string& currency() const { return _currency; }
    const CallbackParameters& callbackParameters() const { return _parameters; }

private:
    std::string _source;
    double _revenue = 0;
    std::string _currency;
    CallbackParameters _parameters;
};

// Stand-in for an attribution client. Every record goes as one JSON line to a
// file in the data folder:
//   {"time_ms": ..., "kind": "start", "environment": "production", "logLevel": "suppress", "appToken": "****ab12"}
//   {"time_ms": ..., "kind": "event", "eventToken": "abc123", "callbackParameters": {...}, "revenue": 0.99, "currency": "USD"}
//   {"time_ms": ..., "kind": "ad_revenue", "source": "...", "revenue": ..., "currency": "USD",
//    "network": "...", "unit": "...", "placement": "...", "callbackParameters": {...}}
// The app token is written masked (its last four characters only). Main thread.
class Attribution {
public:
    Attribution() = delete;

    // Settings in force; the settings asset's (or the defaults) until SetSettings.
    static const AttributionSettings& settings();
    static void SetSettings(const AttributionSettings& settings);

    // An empty app token is refused with an error line and leaves the client
    // stopped. Starting again replaces the configuration.
    static void Start(const AttributionConfig& config);
    static bool isStarted();
    static const AttributionConfig& config();

    // Before Start, and for an empty token or source, the record is dropped with a warning.
    static void TrackEvent(const AttributionEvent& event);
    static void TrackAdRevenue(const AdRevenueRecord& record);

    // Answers on the main thread in a later frame with the install's device
    // id: made once, kept in the device-id file, the same on every run. Empty
    // before Start or when the settings withhold it.
    static void GetDeviceId(std::function<void(const std::string&)> callback);

    static std::string recordsFilePath();

    // Forgets settings and the started state (not the files).
    static void ResetForTests();
};

}  // namespace Platform
