/*
 * Each reader takes a field name and one JSON value, and either returns the C++ value or throws
 * the error built by Bad, so a caller never gets a silently altered number. Lists go through
 * ReadFloat and ReadFloat through ReadDouble, so they share one set of rules for text and range.
 * FloatJson works the other way, for writing.
 */
#pragma once

// Lenient JSON field readers shared by the remote configuration records: the
// remote service hands every value over as text, so numbers and switches are
// accepted as JSON values or as their text. Kept out of the public headers.

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Korvel::JsonFields {

// Only builds the error; the caller has to throw it.
inline std::runtime_error Bad(const std::string& name, const nlohmann::json& value, const char* wanted) {
    return std::runtime_error("\"" + name + "\": cannot convert " + value.dump() + " to " + wanted);
}

inline std::string Trim(std::string text) {
    const char* blanks = " \t\r\n\f\v";
    size_t first = text.find_first_not_of(blanks);
    // Text made of blanks alone becomes empty, which the number readers then refuse.
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

inline double ReadDouble(const std::string& name, const nlohmann::json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        std::string text = Trim(value.get<std::string>());
        // std::from_chars does not accept a leading plus, so "+5" is read as "5".
        if (!text.empty() && text.front() == '+') text.erase(0, 1);
        double d = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        // The whole text must be used up: "12px" stops after 12 and is refused. The isfinite test
        // turns away "inf" and "nan", which from_chars accepts.
        if (!text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(d)) return d;
    }
    throw Bad(name, value, "a number");
}

inline float ReadFloat(const std::string& name, const nlohmann::json& value) {
    double d = ReadDouble(name, value);
    // Checked before the cast, as converting a double outside the float range is undefined; 1e39
    // is refused.
    if (std::fabs(d) > std::numeric_limits<float>::max()) throw Bad(name, value, "a float");
    return static_cast<float>(d);
}

inline int32_t ReadInt(const std::string& name, const nlohmann::json& value) {
    if (value.is_number_integer()) {
        // The JSON library keeps signed and unsigned integers apart, so each is compared in its
        // own type. 3000000000 fails here instead of wrapping to a negative number.
        if (value.is_number_unsigned()) {
            auto u = value.get<uint64_t>();
            if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(u);
        } else {
            auto i = value.get<int64_t>();
            if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
                return static_cast<int32_t>(i);
        }
    } else if (value.is_number_float()) {
        double d = value.get<double>();
        // A fraction is refused, not rounded: 5.0 gives 5, 5.5 throws. The range test comes before
        // the cast.
        if (std::trunc(d) == d && d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(d);
    } else if (value.is_string()) {
        std::string text = Trim(value.get<std::string>());
        if (!text.empty() && text.front() == '+') text.erase(0, 1);
        int32_t i = 0;
        // Text is stricter than a JSON number: "5.0" stops at the point and is refused.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
        if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return i;
    }
    throw Bad(name, value, "a 32-bit integer");
}

inline bool ReadBool(const std::string& name, const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_string()) {
        std::string text = Trim(value.get<std::string>());
        // std::tolower needs a value in the unsigned char range; a negative char would be
        // undefined behaviour.
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (text == "true") return true;
        if (text == "false") return false;
    }
    throw Bad(name, value, "a boolean");
}

inline std::string ReadString(const std::string& name, const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    if (value.is_number() || value.is_boolean()) return value.dump();
    throw Bad(name, value, "a text");
}

inline std::optional<std::vector<float>> ReadFloatList(const std::string& name, const nlohmann::json& value) {
    // Null means no list was given, which callers can tell from an empty list.
    if (value.is_null()) return std::nullopt;
    if (!value.is_array()) throw Bad(name, value, "a list of numbers");
    std::vector<float> out;
    out.reserve(value.size());
    for (const auto& element : value) out.push_back(ReadFloat(name, element));
    return out;
}

// A float as the JSON number of its shortest text, so 0.3f is written 0.3.
inline double FloatJson(float f) {
    // 32 characters hold the shortest text of any float, so to_chars cannot run out of room.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
    double d = 0;
    std::from_chars(buffer, end, d);
    return d;
}

}  // namespace Korvel::JsonFields
