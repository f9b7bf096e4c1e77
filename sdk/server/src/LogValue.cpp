/*
 * Renders log values as plain text and collects them into parameter lists. The text carries no
 * type tag and no escaping, and lists are joined with ';'. Parameters hold each key once, in the
 * order of first insertion.
 */
#include "sdk/server/LogValue.h"

#include <algorithm>

#include "NumberText.h"

namespace Korvel {

namespace {

std::string Text(const std::string& value) { return value; }
std::string Text(int32_t value) { return std::to_string(value); }
std::string Text(int64_t value) { return std::to_string(value); }
std::string Text(float value) { return Detail::FloatText(value); }
std::string Text(double value) { return Detail::DoubleText(value); }
std::string Text(bool value) { return value ? "True" : "False"; }

// The cast makes each element a plain T, so that vector<bool> elements pick the bool overload.
template <class T>
std::string Joined(const std::vector<T>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ';';
        out += Text(static_cast<T>(values[i]));
    }
    return out;
}

}  // namespace

std::string LogValue::FloatingText(double value) { return Detail::DoubleText(value); }

std::string LogValue::ToText() const {
    return std::visit(
        [](const auto& value) -> std::string {
            using V = std::decay_t<decltype(value)>;
            // Any type with size() and begin() is treated as a list; std::string has both and must
            // be ruled out by name.
            if constexpr (std::is_same_v<V, std::monostate>) return {};
            else if constexpr (requires { value.size(); value.begin(); } && !std::is_same_v<V, std::string>) return Joined(value);
            else return Text(value);
        },
        _storage);
}

LogParams LogParams::FromKeyValues(const KeyValues& keyValues) {
    LogParams params;
    // Steps over pairs; a last key without a value is ignored, so {a, 1, b} gives only a.
    for (size_t i = 0; i + 1 < keyValues.size(); i += 2) {
        const LogValue& key = keyValues[i];
        const LogValue& value = keyValues[i + 1];
        if (key.isNone() || value.isNone()) continue;
        params.Set(key.ToText(), value);
    }
    return params;
}

// A linear search: a repeated key gets the new value but keeps its place.
void LogParams::Set(std::string key, LogValue value) {
    const auto found = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.first == key; });
    if (found != _entries.end()) found->second = std::move(value);
    else _entries.emplace_back(std::move(key), std::move(value));
}

}  // namespace Korvel
