/*
 * Answers key lookups from fetched values first and defaults second, and refreshes the fetched
 * ones from a web address or a file. A fetch is admitted under the lock, started from the
 * main-thread queue, parsed into a flat map and ended in FinishFetch, which swaps the map in,
 * saves it and completes the caller's task. The state file is read lazily on first use, so a later
 * run begins with the values last saved. One mutex guards the maps, the settings, the fetch flag
 * and the fetch time.
 */
#include "platform/RemoteValues.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "JsonLines.h"
#include "engine/AtomicFile.h"
#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "platform/Analytics.h"

namespace Platform {
namespace {

using ValueMap = std::map<std::string, std::string>;

constexpr size_t MAX_SOURCE_BYTES = 1 << 20;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string TextOf(const nlohmann::json& v) {
    // Strings are returned bare because dump() would add quotes: "abc" gives abc, while 1.5 and
    // {"a":1} keep their JSON text.
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    return v.dump();
}

// A flat JSON object of key -> value; nested values keep their JSON text.
std::optional<ValueMap> ParseValues(const std::string& text, const std::string& where, std::string& error) {
    if (text.size() > MAX_SOURCE_BYTES) {
        error = "remote values from " + where + " are larger than 1 MiB";
        return std::nullopt;
    }
    // With exceptions turned off, malformed text comes back as a discarded value.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "remote values from " + where + " are not a JSON object";
        return std::nullopt;
    }
    ValueMap values;
    for (auto it = doc.begin(); it != doc.end(); ++it) values[it.key()] = TextOf(it.value());
    return values;
}

bool IsWebAddress(const std::string& s) {
    std::string l = Lower(s.substr(0, 8));
    return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}

}  // namespace

int64_t RemoteValue::longValue() const {
    const char* begin = _text.c_str();
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(begin, &end, 10);
    // strtoll skips leading blanks and stops at the first character it cannot use, so " 12" is
    // refused by the blank test and "12a" by the end test. Overflow shows only in errno, which is
    // why it is cleared first.
    if (_text.empty() || std::isspace(static_cast<unsigned char>(_text.front())) || end != begin + _text.size() ||
        errno == ERANGE)
        throw RemoteValueTypeError("remote value '" + _text + "' is not an integer");
    return v;
}

bool RemoteValue::booleanValue() const {
    std::string l = Lower(_text);
    if (l == "true" || l == "1") return true;
    if (l == "false" || l == "0") return false;
    throw RemoteValueTypeError("remote value '" + _text + "' is not a boolean");
}

double RemoteValue::doubleValue() const {
    const char* begin = _text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    // The finite test refuses "inf" and "nan", which strtod accepts, and overflows such as
    // "1e999".
    if (_text.empty() || std::isspace(static_cast<unsigned char>(_text.front())) || end != begin + _text.size() ||
        !std::isfinite(v))
        throw RemoteValueTypeError("remote value '" + _text + "' is not a number");
    return v;
}

VoidTask RemoteValues::SetConfigSettingsAsync(RemoteConfigSettings settings) {
    {
        std::lock_guard lock(_mutex);
        _settings = settings;
    }
    // Nothing is left to wait for, so the task is already complete when returned.
    TaskCompletion<std::monostate> done;
    done.SetResult({});
    return done.task();
}

RemoteConfigSettings RemoteValues::configSettings() const {
    std::lock_guard lock(_mutex);
    return _settings;
}

VoidTask RemoteValues::SetDefaultsAsync(std::map<std::string, std::string> defaults) {
    {
        std::lock_guard lock(_mutex);
        _defaults = std::move(defaults);
    }
    TaskCompletion<std::monostate> done;
    done.SetResult({});
    return done.task();
}

Task<bool> RemoteValues::FetchAndActivateAsync() {
    TaskCompletion<bool> completion;
    uint64_t timeoutMs = 0;
    {
        std::lock_guard lock(_mutex);
        EnsureLoaded();
        if (_fetching) {
            completion.SetError("a fetch is already running");
            return completion.task();
        }
        int64_t now = Detail::WallClockMs();
        // Zero means no fetch has succeeded yet, and a clock set back before the last fetch does
        // not block a new one. With an interval of 60000, a last fetch at 1000000 and now at
        // 1030000, 30000 is below 60000 and the answer is false.
        if (_lastFetchMs != 0 && now >= _lastFetchMs &&
            static_cast<uint64_t>(now - _lastFetchMs) < _settings.minimumFetchIntervalInMilliseconds) {
            // Too soon to ask the source again: the last fetch is already active.
            completion.SetResult(false);
            return completion.task();
        }
        // Set before the work is queued, so a second call in between gets the error. Every path
        // through StartFetch must reach FinishFetch, or later fetches stay refused.
        _fetching = true;
        timeoutMs = _settings.fetchTimeoutInMilliseconds;
    }
    Engine::MainThreadQueue::Post([this, completion, timeoutMs] { StartFetch(completion, timeoutMs); });
    return completion.task();
}

void RemoteValues::StartFetch(TaskCompletion<bool> completion, uint64_t timeoutMs) {
    std::string source = Analytics::settings().remoteSource;
    if (source.empty()) return FinishFetch(completion, std::nullopt, "no remote source is configured");
    if (IsWebAddress(source)) {
        std::shared_ptr<Engine::WebRequest> request;
        try {
            request = Engine::WebRequest::Get(source);
            // Milliseconds round up to whole seconds, so 1500 gives 2 and 1 gives 1 rather than 0;
            // the cap is 3600. A timeout of 0 leaves the request's own setting alone.
            if (timeoutMs > 0) request->SetTimeout(static_cast<int>(std::min<uint64_t>((timeoutMs + 999) / 1000, 3600)));
        } catch (const std::exception& e) {
            return FinishFetch(completion, std::nullopt, std::string("cannot fetch remote values: ") + e.what());
        }
        request->OnCompleted([this, completion, source](Engine::WebRequest& r) mutable {
            std::string error;
            std::optional<ValueMap> values;
            if (r.result() != Engine::WebResult::Success || r.responseCode() != 200)
                error = "fetching remote values from " + source + " failed: " +
                        (r.error().empty() ? "HTTP " + std::to_string(r.responseCode()) : r.error());
            else
                values = ParseValues(r.text(), source, error);
            FinishFetch(completion, std::move(values), error);
        });
        request->Send();
        return;
    }
    std::string path = source.rfind("file://", 0) == 0 ? source.substr(7) : source;
    path = Engine::DataFolder::Resolve(path);
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    std::optional<std::string> text;
    // The size is checked first so that an oversized file is not read into memory.
    if (!ec && size <= MAX_SOURCE_BYTES) text = Engine::ReadWholeFile(path);
    std::string error;
    std::optional<ValueMap> values;
    if (!ec && size > MAX_SOURCE_BYTES) error = "remote values file " + path + " is larger than 1 MiB";
    else if (!text) error = "remote values file " + path + " cannot be read";
    else values = ParseValues(*text, path, error);
    FinishFetch(completion, std::move(values), error);
}

void RemoteValues::FinishFetch(TaskCompletion<bool>& completion, std::optional<ValueMap> values,
                               const std::string& error) {
    {
        std::lock_guard lock(_mutex);
        _fetching = false;
        if (values) {
            // Only a success moves the fetch time, so a failed fetch may be retried at once.
            _lastFetchMs = Detail::WallClockMs();
            // Replaces the whole map: a key absent from the new values falls back to its default.
            _active = std::move(*values);
            Save();
        }
    }
    // Moving the map out leaves the optional engaged, so this still tells success. The lock is
    // released by now, so a continuation that runs at once can read values without deadlock.
    if (values) completion.SetResult(true);
    else completion.SetError(error);
}

std::vector<std::string> RemoteValues::keys() const {
    std::lock_guard lock(_mutex);
    EnsureLoaded();
    // The set lists a key found in both maps once, and in sorted order.
    std::set<std::string> all;
    for (const auto& [k, v] : _active) all.insert(k);
    for (const auto& [k, v] : _defaults) all.insert(k);
    return {all.begin(), all.end()};
}

RemoteValue RemoteValues::GetValue(std::string_view key) const {
    std::lock_guard lock(_mutex);
    EnsureLoaded();
    std::string k(key);
    // An empty remote text still counts as found, so a JSON null from the source hides the
    // default.
    if (auto it = _active.find(k); it != _active.end()) return {it->second, RemoteValueSource::Remote};
    if (auto it = _defaults.find(k); it != _defaults.end()) return {it->second, RemoteValueSource::Default};
    return {};
}

// The caller must hold the mutex. The flag is set before reading, so a missing or damaged file is
// tried, and warned about, only once.
void RemoteValues::EnsureLoaded() const {
    if (_loaded) return;
    _loaded = true;
    std::string path = Engine::DataFolder::Resolve(Analytics::settings().remoteStateFile);
    std::optional<std::string> text = Engine::ReadWholeFile(path);
    if (!text) return;
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Engine::Log::Warning("remote configuration: " + path + " is damaged; starting without stored values");
        return;
    }
    auto readMap = [](const nlohmann::json& j) {
        ValueMap m;
        if (j.is_object())
            for (auto it = j.begin(); it != j.end(); ++it) m[it.key()] = TextOf(it.value());
        return m;
    };
    if (doc.contains("active")) _active = readMap(doc["active"]);
    if (doc.contains("lastFetchMs") && doc["lastFetchMs"].is_number_integer()) _lastFetchMs = doc["lastFetchMs"].get<int64_t>();
}

void RemoteValues::Save() const {
    nlohmann::json doc;
    doc["active"] = _active;
    doc["lastFetchMs"] = _lastFetchMs;
    std::string path = Engine::DataFolder::Resolve(Analytics::settings().remoteStateFile);
    std::string error;
    // Invalid UTF-8 in a value is written as the replacement character; the default handler would
    // throw.
    if (!Engine::WriteFileAtomically(path, doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), &error))
        Engine::Log::Warning("remote configuration: cannot keep values in " + path + ": " + error);
}

void RemoteValues::ResetForTests() {
    std::lock_guard lock(_mutex);
    // The next access reads the state file again, since the reset leaves it on disk.
    _loaded = false;
    _active.clear();
    _lastFetchMs = 0;
    _defaults.clear();
    _settings = {};
    _fetching = false;
}

}  // namespace Platform
