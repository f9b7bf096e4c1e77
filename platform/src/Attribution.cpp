/*
 * Records attribution activity (start, events and ad revenue) as JSON lines in a local file and
 * manages a device id that persists between runs. Start has to succeed before TrackEvent,
 * TrackAdRevenue or a non-empty device id are available; earlier records are dropped with a
 * warning. The records all pass through Write, which adds the time. The shared state has no lock,
 * so calls must not overlap across threads.
 */
#include "platform/Attribution.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "JsonLines.h"
#include "engine/AtomicFile.h"
#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "platform/StandInSettings.h"
#include "platform/Task.h"

namespace Platform {
namespace {

struct State {
    AttributionSettings settings;
    bool settingsChosen = false;
    bool started = false;
    AttributionConfig config;
    std::string deviceId;  // cached once read or made
};

State& S() {
    static State state;
    return state;
}

// Keys stay unique: a repeated key overwrites the value in place and keeps its position. Adding
// a=1, b=2, a=3 leaves a=3, b=2.
void AddParameter(CallbackParameters& parameters, const std::string& key, const std::string& value) {
    if (key.empty()) {
        Engine::Log::Warning("attribution: a callback parameter without a key is ignored");
        return;
    }
    auto it = std::find_if(parameters.begin(), parameters.end(), [&](const auto& p) { return p.first == key; });
    if (it != parameters.end()) it->second = value;
    else parameters.emplace_back(key, value);
}

nlohmann::ordered_json ParametersJson(const CallbackParameters& parameters) {
    // Starting from an explicit object makes an empty list come out as {} rather than null.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [k, v] : parameters) out[k] = v;
    return out;
}

// Copies the fields into a new record so that time_ms comes first, as ordered_json keeps insertion
// order.
void Write(nlohmann::ordered_json line) {
    nlohmann::ordered_json record;
    record["time_ms"] = Detail::WallClockMs();
    for (auto it = line.begin(); it != line.end(); ++it) record[it.key()] = it.value();
    if (!Detail::AppendLine(Attribution::settings().recordsFile,
                            record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))
        Engine::Log::Warning("attribution: cannot write to " + Attribution::recordsFilePath());
}

const char* EnvironmentName(AttributionEnvironment e) { return e == AttributionEnvironment::Production ? "production" : "sandbox"; }

// The enum value is used as an index without a bounds check, so levels must run from 0 to 6 in the
// order of NAMES. A new level needs its name at the matching place.
const char* LevelName(AttributionLogLevel l) {
    constexpr const char* NAMES[] = {"verbose", "debug", "info", "warn", "error", "assert", "suppress"};
    return NAMES[static_cast<int>(l)];
}

// Keeps the last four characters of a longer token, so "abcdefgh" becomes "****efgh". A token of
// four characters or fewer shows just the stars, as its tail would be the whole token.
std::string Masked(const std::string& token) {
    return "****" + (token.size() > 4 ? token.substr(token.size() - 4) : std::string());
}

std::string MakeDeviceId() {
    std::random_device device;
    // Two draws of 32 bits are joined into one 64-bit seed.
    std::mt19937_64 generator((static_cast<uint64_t>(device()) << 32) ^ device());
    uint64_t hi = generator(), lo = generator();
    // Replaces the top four bits of the third group: 0xABCD becomes 0x4BCD.
    hi = (hi & ~0xF000ull) | 0x4000ull;                           // version 4
    // Sets the top two bits of the fourth group to binary 10: 0xFFFF becomes 0xBFFF, so the group
    // starts with 8, 9, a or b.
    lo = (lo & ~(0xC000ull << 48)) | (0x8000ull << 48);           // variant 1
    // 32 hex digits, 4 hyphens and the terminating zero.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

// Looks in memory, then in the file, and makes a new id last. It reads s.settings directly, so
// settings() must have run before; GetDeviceId sees to that.
const std::string& DeviceId() {
    State& s = S();
    if (!s.deviceId.empty()) return s.deviceId;
    std::string path = Engine::DataFolder::Resolve(s.settings.deviceIdFile);
    if (auto text = Engine::ReadWholeFile(path)) {
        // Parsing without exceptions turns bad JSON into a value that is not an object, so it
        // fails the check below and counts as damaged.
        nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_object() && doc.contains("deviceId") && doc["deviceId"].is_string() &&
            !doc["deviceId"].get<std::string>().empty())
            return s.deviceId = doc["deviceId"].get<std::string>();
        Engine::Log::Warning("attribution: " + path + " is damaged; the install gets a new device id");
    }
    s.deviceId = MakeDeviceId();
    std::string error;
    // If the write fails, the id still holds for this run through the cache, but the next run will
    // not find it.
    if (!Engine::WriteFileAtomically(path, nlohmann::json{{"deviceId", s.deviceId}}.dump(), &error))
        Engine::Log::Warning("attribution: cannot keep the device id in " + path + ": " + error);
    return s.deviceId;
}

}  // namespace

void AttributionEvent::AddCallbackParameter(const std::string& key, const std::string& value) {
    AddParameter(_parameters, key, value);
}
void AttributionEvent::SetRevenue(double amount, std::string currency) {
    // A separate flag lets an amount of 0 still be recorded as revenue.
    _hasRevenue = true;
    _revenue = amount;
    _currency = std::move(currency);
}
void AdRevenueRecord::SetRevenue(double amount, std::string currency) {
    _revenue = amount;
    _currency = std::move(currency);
}
void AdRevenueRecord::AddCallbackParameter(const std::string& key, const std::string& value) {
    AddParameter(_parameters, key, value);
}

// Looks for the asset on first use unless SetSettings came before. The flag is set whether or not
// one is found, so the search happens once.
const AttributionSettings& Attribution::settings() {
    State& s = S();
    if (!s.settingsChosen) {
        s.settingsChosen = true;
        if (const StandInSettings* asset = StandInSettings::Find()) s.settings = asset->attribution;
    }
    return s.settings;
}

void Attribution::SetSettings(const AttributionSettings& settings) {
    S().settings = settings;
    S().settingsChosen = true;
    // The new settings may name another id file, so the cached id is dropped and looked up again
    // when next needed.
    S().deviceId.clear();
}

// An empty token leaves any earlier start in force. A repeated valid call replaces the config and
// writes another start record.
void Attribution::Start(const AttributionConfig& config) {
    Engine::MainThreadQueue::Install();
    settings();
    if (config.appToken.empty()) {
        Engine::Log::Error("attribution: cannot start without an app token");
        return;
    }
    S().started = true;
    S().config = config;
    Write({{"kind", "start"},
           {"environment", EnvironmentName(config.environment)},
           {"logLevel", LevelName(config.logLevel)},
           {"appToken", Masked(config.appToken)}});
}

bool Attribution::isStarted() { return S().started; }
const AttributionConfig& Attribution::config() { return S().config; }

void Attribution::TrackEvent(const AttributionEvent& event) {
    if (!S().started) return Engine::Log::Warning("attribution: event '" + event.eventToken() + "' before start; dropped");
    if (event.eventToken().empty()) return Engine::Log::Warning("attribution: an event without a token is dropped");
    nlohmann::ordered_json line{{"kind", "event"},
                                {"eventToken", event.eventToken()},
                                {"callbackParameters", ParametersJson(event.callbackParameters())}};
    // The revenue and currency keys are left out entirely when no revenue was set.
    if (event.hasRevenue()) {
        line["revenue"] = event.revenue();
        line["currency"] = event.currency();
    }
    Write(std::move(line));
}

void Attribution::TrackAdRevenue(const AdRevenueRecord& record) {
    if (!S().started) return Engine::Log::Warning("attribution: ad revenue before start; dropped");
    if (record.source().empty()) return Engine::Log::Warning("attribution: ad revenue without a source is dropped");
    Write({{"kind", "ad_revenue"},
           {"source", record.source()},
           {"revenue", record.revenue()},
           {"currency", record.currency()},
           {"network", record.adRevenueNetwork},
           {"unit", record.adRevenueUnit},
           {"placement", record.adRevenuePlacement},
           {"callbackParameters", ParametersJson(record.callbackParameters())}});
}

// The callback goes through the main-thread queue and does not run inside this call. It receives
// an empty string before Start or when provideDeviceId is off, and in those cases no id is made or
// read.
void Attribution::GetDeviceId(std::function<void(const std::string&)> callback) {
    if (!callback) return;
    Engine::MainThreadQueue::Install();
    std::string id = S().started && settings().provideDeviceId ? DeviceId() : std::string();
    Engine::MainThreadQueue::Post([callback = std::move(callback), id] { callback(id); });
}

std::string Attribution::recordsFilePath() { return Engine::DataFolder::Resolve(settings().recordsFile); }

// Clears the state in memory but not the files, so a stored device id is read back after the next
// start.
void Attribution::ResetForTests() { S() = State{}; }

}  // namespace Platform
