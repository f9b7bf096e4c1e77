#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Task.h"

namespace Platform {

// A remote value read as a type its text does not have.
class RemoteValueTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class RemoteValueSource { Static, Default, Remote };

// One configuration value: its text and readings of it. A reading that does
// not fit raises RemoteValueTypeError; nothing is guessed.
class RemoteValue {
public:
    RemoteValue() = default;
    RemoteValue(std::string text, RemoteValueSource source) : _text(std::move(text)), _source(source) {}

    const std::string& stringValue() const { return _text; }
    // The whole text as a decimal integer in 64 bits.
    int64_t longValue() const;
    // "true"/"false" or "1"/"0", any letter case.
    bool booleanValue() const;
    // The whole text as a finite number.
    double doubleValue() const;
    RemoteValueSource source() const { return _source; }

private:
    std::string _text;
    RemoteValueSource _source = RemoteValueSource::Static;
};

struct RemoteConfigSettings {
    uint64_t fetchTimeoutInMilliseconds = 60000;
    // A fetch within this long of the last successful one reuses what that
    // one fetched instead of reading the source again.
    uint64_t minimumFetchIntervalInMilliseconds = 12ull * 3600 * 1000;
};

// The remote configuration client. A fetch-and-activate makes the fetched
// values active; they and the time of the fetch are kept in a file in the data
// folder, so they are there at the next run before any fetch. Safe from any
// thread; the fetch itself runs on the main thread (web requests are pumped
// there) and its task completes from there.
class RemoteValues {
public:
    RemoteValues() = default;
    RemoteValues(const RemoteValues&) = delete;
    RemoteValues& operator=(const RemoteValues&) = delete;

    VoidTask SetConfigSettingsAsync(RemoteConfigSettings settings);
    RemoteConfigSettings configSettings() const;
    VoidTask SetDefaultsAsync(std::map<std::string, std::string> defaults);

    // Fetches and activates. Succeeds with true when fetched values were
    // activated, false when the last fetch is too recent to ask the source
    // again (see the minimum interval); faults with a message when the source is
    // missing, unreachable, answers other than 200 or is not a JSON object.
    Task<bool> FetchAndActivateAsync();

    // Keys of the active values and the defaults, sorted.
    std::vector<std::string> keys() const;
    // The active value, else the default, else an empty static value.
    RemoteValue GetValue(std::string_view key) const;

    // Forgets what is in memory; the next use reads the file again.
    void ResetForTests();

private:
    void EnsureLoaded() const;  // with _mutex held
    void Save() const;          // with _mutex held
    void StartFetch(TaskCompletion<bool> completion, uint64_t timeoutMs);
    void FinishFetch(TaskCompletion<bool>& completion, std::optional<std::map<std::string, std::string>> values,
                     const std::string& error);

    mutable std::mutex _mutex;
    mutable bool _loaded = false;
    mutable std::map<std::string, std::string> _active;
    mutable int64_t _lastFetchMs = 0;  // wall clock; 0 = never
    std::map<std::string, std::string> _defaults;
    RemoteConfigSettings _settings;
    bool _fetching = false;
};

}  // namespace Platform
