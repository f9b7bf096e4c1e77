/*
 * Keeps typed key-value settings in one process-wide map and stores them as a JSON file. Public
 * calls other than ReloadForTests go through WithSettings, which takes the mutex, loads the file
 * if that has not happened yet, runs the body and logs collected messages after unlocking. Setters
 * and deletions change only memory; Save writes the whole map back. Problems in the file do not
 * reach the caller as errors: a damaged file gives an empty map, and a damaged entry is dropped
 * alone, each with a logged message.
 */
#include "engine/StoredSettings.h"

#include "engine/AtomicFile.h"
#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/UnsavedFiles.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace Engine {

namespace {

using json = nlohmann::json;
using Value = std::variant<std::string, int32_t, float>;

constexpr int FORMAT_VERSION = 1;
constexpr const char* FILE_NAME = "settings.json";

// Guards the three variables below. It is not recursive, so code already holding it must not call
// a public StoredSettings function.
std::mutex s_mutex;
// The transparent comparator lets find take a string_view without building a temporary string.
std::map<std::string, Value, std::less<>> s_values;
bool s_loaded = false;
// Where the settings were read from; Save writes back there even if the data
// folder has moved since.
std::string s_filePath;

// Messages are logged only once the lock is released, so that a log sink may
// read settings without deadlocking.
struct Messages {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    void Flush() {
        for (auto& text : errors) Log::Error(text);
        for (auto& text : warnings) Log::Warning(text);
    }
};

json FloatToJson(float value) {
    // JSON has no infinities or NaN; they are spelled out as strings.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Widening to double is exact, and the writer prints the shortest text
    // that reads back as the same double, so the float survives unchanged.
    return static_cast<double>(value);
}

// Reverses FloatToJson, accepting its three spelled-out strings and finite numbers within float
// range. A number such as 1e39 is refused rather than turned into infinity.
std::optional<float> FloatFromJson(const json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == "nan") return std::numeric_limits<float>::quiet_NaN();
        if (text == "inf") return std::numeric_limits<float>::infinity();
        if (text == "-inf") return -std::numeric_limits<float>::infinity();
        return std::nullopt;
    }
    if (!value.is_number()) return std::nullopt;
    double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(d);
}

// Accepts whole numbers that fit in 32 bits: 2147483647 passes, 2147483648 gives nullopt, and so
// does 3.0, which the parser stores as floating point.
std::optional<int32_t> IntFromJson(const json& value) {
    // This test comes first because is_number_integer is also true for unsigned values, and a huge
    // one read as int64_t could turn negative and slip past the range check.
    if (value.is_number_unsigned()) {
        auto u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(u);
    }
    if (value.is_number_integer()) {
        auto i = value.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return std::nullopt;
        return static_cast<int32_t>(i);
    }
    return std::nullopt;
}

// Gives nullopt for anything malformed, including an unknown type name, so that Load can count and
// skip the entry. Types are checked before each get, which would otherwise throw.
std::optional<Value> ValueFromJson(const json& entry) {
    if (!entry.is_object()) return std::nullopt;
    auto type = entry.find("type");
    auto value = entry.find("value");
    if (type == entry.end() || value == entry.end() || !type->is_string()) return std::nullopt;
    const auto& name = type->get_ref<const std::string&>();
    if (name == "string") {
        if (!value->is_string()) return std::nullopt;
        return Value(value->get<std::string>());
    }
    if (name == "int") {
        if (auto i = IntFromJson(*value)) return Value(*i);
        return std::nullopt;
    }
    if (name == "float") {
        if (auto f = FloatFromJson(*value)) return Value(*f);
        return std::nullopt;
    }
    return std::nullopt;
}

// Writes the type beside the value because JSON alone would not tell an int 3 from a float 3;
// ValueFromJson relies on these same three names.
json ValueToJson(const Value& value) {
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) return {{"type", "string"}, {"value", v}};
            else if constexpr (std::is_same_v<T, int32_t>) return {{"type", "int"}, {"value", v}};
            else return {{"type", "float"}, {"value", FloatToJson(v)}};
        },
        value);
}

// Keeps a damaged file for a person to look at instead of letting the next
// Save overwrite it.
void SetAside(const std::string& path, Messages& messages) {
    std::string error;
    if (!SetAsideDamaged(path, &error))
        messages.warnings.push_back("cannot move the damaged " + path + " aside: " + error);
}

// Fills s_values from s_filePath; the caller holds the lock and has emptied the map. Nothing is
// inserted until the whole document has passed its checks, so each early return leaves the map
// empty.
void Load(Messages& messages) {
    std::optional<std::string> text = ReadWholeFile(s_filePath);
    if (!text) {
        // No file at all is the normal state before the first Save and passes silently; only a
        // file that exists but cannot be read is an error. The error_code overload keeps exists
        // from throwing.
        std::error_code ec;
        if (std::filesystem::exists(s_filePath, ec))
            messages.errors.push_back("cannot read stored settings " + s_filePath + "; starting with none");
        return;
    }

    auto damaged = [&](const std::string& why) {
        messages.errors.push_back("stored settings " + s_filePath + " are damaged (" + why +
                                  "); starting with none, the file is kept as " + FILE_NAME + ".damaged");
        SetAside(s_filePath, messages);
    };

    json doc = json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return damaged("not valid JSON");
    if (!doc.is_object()) return damaged("not a JSON object");
    auto version = doc.find("version");
    // The type test must precede get, which throws on a non-number. A version written as 1.0 is
    // refused too, being floating point.
    if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() != FORMAT_VERSION)
        return damaged("unknown format version");
    auto entries = doc.find("entries");
    if (entries == doc.end() || !entries->is_object()) return damaged("no entries");

    size_t skipped = 0;
    for (const auto& [key, entry] : entries->items()) {
        if (auto value = ValueFromJson(entry)) s_values.insert_or_assign(key, std::move(*value));
        else ++skipped;
    }
    if (skipped > 0)
        messages.errors.push_back("stored settings " + s_filePath + ": skipped " + std::to_string(skipped) +
                                  " damaged entr" + (skipped == 1 ? "y" : "ies"));
}

// Must run under s_mutex. The flag is set before loading, so a failed load is not repeated, nor
// its messages logged again, on every later call.
void EnsureLoaded(Messages& messages) {
    if (s_loaded) return;
    s_loaded = true;
    s_values.clear();
    s_filePath = DataFolder::Resolve(FILE_NAME);
    Load(messages);
}

// Runs body with the lock held and the settings loaded, then returns its result. Bodies should
// return values, not references into s_values, since the lock is gone by the time the caller sees
// them.
template <typename F>
auto WithSettings(F&& body) {
    Messages messages;
    // A void result cannot be held in a variable while the messages are flushed, so that case
    // needs its own branch.
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
        {
            std::lock_guard lock(s_mutex);
            EnsureLoaded(messages);
            body();
        }
        messages.Flush();
    } else {
        // The inner lambda ends the lock's scope once the result is built, which puts Flush after
        // the unlock.
        auto result = [&] {
            std::lock_guard lock(s_mutex);
            EnsureLoaded(messages);
            return body();
        }();
        messages.Flush();
        return result;
    }
}

// Returns the default both for a missing key and for a value of another type; nothing is
// converted. After SetInt("volume", 3), GetFloat("volume", 0.5f) gives 0.5.
template <typename T>
T Get(std::string_view key, T defaultValue) {
    return WithSettings([&]() -> T {
        auto it = s_values.find(key);
        if (it == s_values.end()) return defaultValue;
        if (const T* value = std::get_if<T>(&it->second)) return *value;
        return defaultValue;
    });
}

// Overwriting replaces the stored type along with the value, so a key can change from int to
// string.
void Set(std::string_view key, Value value) {
    WithSettings([&] {
        auto it = s_values.find(key);
        if (it != s_values.end()) it->second = std::move(value);
        else s_values.emplace(std::string(key), std::move(value));
    });
}

}  // namespace

void StoredSettings::SetString(std::string_view key, std::string_view value) { Set(key, Value(std::string(value))); }
void StoredSettings::SetInt(std::string_view key, int32_t value) { Set(key, Value(value)); }
void StoredSettings::SetFloat(std::string_view key, float value) { Set(key, Value(value)); }

std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) {
    return Get<std::string>(key, std::string(defaultValue));
}
int32_t StoredSettings::GetInt(std::string_view key, int32_t defaultValue) { return Get<int32_t>(key, defaultValue); }
float StoredSettings::GetFloat(std::string_view key, float defaultValue) { return Get<float>(key, defaultValue); }

bool StoredSettings::HasKey(std::string_view key) {
    return WithSettings([&] { return s_values.find(key) != s_values.end(); });
}

void StoredSettings::DeleteKey(std::string_view key) {
    WithSettings([&] {
        auto it = s_values.find(key);
        if (it != s_values.end()) s_values.erase(it);
    });
}

void StoredSettings::DeleteAll() {
    WithSettings([] { s_values.clear(); });
}

// Serializes and writes under the lock, so the file matches one consistent state of the map.
// Logging and the UnsavedFiles report wait until the lock is released, using the local copies of
// path and error.
bool StoredSettings::Save() {
    std::string error;
    std::string path;
    bool replaced = false;
    bool saved = WithSettings([&] {
        json entries = json::object();
        for (const auto& [key, value] : s_values) entries[key] = ValueToJson(value);
        json doc = {{"version", FORMAT_VERSION}, {"entries", std::move(entries)}};
        std::string text;
        try {
            // By default dump throws type_error on invalid UTF-8; the second attempt substitutes
            // those bytes, so one bad string does not stop the other settings from being saved.
            text = doc.dump(2);
        } catch (const json::type_error&) {
            // Bytes that are not UTF-8 cannot go into JSON as they are.
            text = doc.dump(2, ' ', false, json::error_handler_t::replace);
            replaced = true;
        }
        text.push_back('\n');
        path = s_filePath;
        return WriteFileAtomically(s_filePath, text, &error);
    });
    if (replaced) Log::Warning("stored settings: text that is not UTF-8 was saved with U+FFFD in place of bad bytes");
    if (saved) UnsavedFiles::Saved(path);
    else {
        UnsavedFiles::Failed(path);
        Log::Error("cannot save stored settings to " + path + ": " + error);
    }
    return saved;
}

// Drops unsaved changes and reads nothing itself: the next call to any other function resolves the
// path again and loads the file.
void StoredSettings::ReloadForTests() {
    std::lock_guard lock(s_mutex);
    s_loaded = false;
    s_values.clear();
}

}  // namespace Engine
