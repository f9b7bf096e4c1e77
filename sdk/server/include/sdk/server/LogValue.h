#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Korvel {

// One element of a key-value array handed to the log clients: a key, or a
// value in one of the kinds the log service's typed encoding knows. The kind is
// the C++ type the value was made from, so 3 travels as an integer, 3L as a
// 64-bit integer and "3" as text. Types the encoding has no kind for (unsigned
// and narrow integers, single characters) are kept as their text form.
// An empty value stands for a missing key or value.
class LogValue {
public:
    enum class Kind { None, Text, Int, Float, Bool, Long, Double, IntArray, FloatArray, BoolArray, LongArray, DoubleArray, TextArray };

    using Storage = std::variant<std::monostate, std::string, int32_t, float, bool, int64_t, double,
                                 std::vector<int32_t>, std::vector<float>, std::vector<bool>, std::vector<int64_t>,
                                 std::vector<double>, std::vector<std::string>>;

    LogValue() = default;
    LogValue(std::nullptr_t) {}
    // A null pointer is a missing value, not an empty text.
    LogValue(const char* text) {
        if (text != nullptr) _storage = std::string(text);
    }
    LogValue(std::string text) : _storage(std::move(text)) {}
    LogValue(std::string_view text) : _storage(std::string(text)) {}
    LogValue(std::vector<int32_t> values) : _storage(std::move(values)) {}
    LogValue(std::vector<float> values) : _storage(std::move(values)) {}
    LogValue(std::vector<bool> values) : _storage(std::move(values)) {}
    LogValue(std::vector<int64_t> values) : _storage(std::move(values)) {}
    LogValue(std::vector<double> values) : _storage(std::move(values)) {}
    LogValue(std::vector<std::string> values) : _storage(std::move(values)) {}

    template <class T>
        requires std::is_arithmetic_v<T>
    LogValue(T value) {
        if constexpr (std::is_same_v<T, bool>) _storage = value;
        else if constexpr (std::is_same_v<T, float>) _storage = value;
        else if constexpr (std::is_same_v<T, double>) _storage = value;
        else if constexpr (std::is_same_v<T, char>) _storage = std::string(1, value);
        else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == sizeof(int32_t))
            _storage = static_cast<int32_t>(value);
        else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == sizeof(int64_t))
            _storage = static_cast<int64_t>(value);
        else _storage = FallbackText(value);
    }

    Kind kind() const { return static_cast<Kind>(_storage.index()); }
    bool isNone() const { return kind() == Kind::None; }
    const Storage& storage() const { return _storage; }

    // The plain text form, as a key is written: numbers in decimal, booleans
    // as "True"/"False", arrays as their elements joined by ";". Empty for None.
    std::string ToText() const;

    bool operator==(const LogValue&) const = default;

private:
    template <class T>
    static std::string FallbackText(T value) {
        if constexpr (std::is_integral_v<T>) {
            if constexpr (std::is_signed_v<T>) return std::to_string(static_cast<long long>(value));
            else return std::to_string(static_cast<unsigned long long>(value));
        } else {
            return FloatingText(static_cast<double>(value));
        }
    }
    static std::string FloatingText(double value);

    Storage _storage;
};

// A flat array read in pairs: element 2k is a key, element 2k+1 its value.
using KeyValues = std::vector<LogValue>;

// The parameters of one call: keys in the order they were first given, each
// with the last value given for it.
class LogParams {
public:
    using Entry = std::pair<std::string, LogValue>;

    LogParams() = default;
    // Pairs with a missing key or value, and a trailing key without a value,
    // are left out.
    static LogParams FromKeyValues(const KeyValues& keyValues);

    void Set(std::string key, LogValue value);
    const std::vector<Entry>& entries() const { return _entries; }
    bool empty() const { return _entries.empty(); }
    size_t size() const { return _entries.size(); }

private:
    std::vector<Entry> _entries;
};

}  // namespace Korvel
