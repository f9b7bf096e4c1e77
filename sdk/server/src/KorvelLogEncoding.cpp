// The log service's URL forms and typed value encoding.

#include <charconv>
#include <string>
#include <type_traits>

#include "NumberText.h"
#include "engine/UrlEscape.h"
#include "sdk/server/KorvelLog.h"

namespace Korvel {

namespace {

// The longest value, "-2147483648", has 11 characters, so the 16-byte buffer holds any int32_t and
// the error code needs no check. to_chars writes no terminator, which is why the end pointer
// bounds the append.
void Append(std::string& out, int32_t value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}
// The longest int64_t takes 20 characters with its sign, within the 24 here.
void Append(std::string& out, int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}
void Append(std::string& out, float value) { out += Detail::FloatText(value); }
void Append(std::string& out, double value) { out += Detail::DoubleText(value); }
void Append(std::string& out, bool value) { out += value ? "True" : "False"; }

// The prefix is written even for an empty list: {1, 2} with "_I" gives "_I1;2", and {} gives "_I".
// The cast turns an element of vector<bool>, which may be a proxy object, into a plain bool.
template <class T>
void AppendArray(std::string& out, const char* prefix, const std::vector<T>& values) {
    out += prefix;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ';';
        Append(out, static_cast<T>(values[i]));
    }
}

// Single values get a lowercase tag and lists an uppercase one, so int32_t 5 becomes "_i5" and
// true becomes "_bTrue". A lone string is escaped but carries no tag, and a none value adds
// nothing.
void AppendEncoded(std::string& out, const LogValue& value) {
    std::visit(
        [&out](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
            } else if constexpr (std::is_same_v<V, std::string>) {
                out += Engine::UrlEscape(v);
            } else if constexpr (std::is_same_v<V, int32_t>) {
                out += "_i";
                Append(out, v);
            } else if constexpr (std::is_same_v<V, float>) {
                out += "_f";
                Append(out, v);
            } else if constexpr (std::is_same_v<V, bool>) {
                out += "_b";
                Append(out, v);
            } else if constexpr (std::is_same_v<V, int64_t>) {
                out += "_l";
                Append(out, v);
            } else if constexpr (std::is_same_v<V, double>) {
                out += "_d";
                Append(out, v);
            } else if constexpr (std::is_same_v<V, std::vector<int32_t>>) {
                AppendArray(out, "_I", v);
            } else if constexpr (std::is_same_v<V, std::vector<float>>) {
                AppendArray(out, "_F", v);
            } else if constexpr (std::is_same_v<V, std::vector<bool>>) {
                AppendArray(out, "_B", v);
            } else if constexpr (std::is_same_v<V, std::vector<int64_t>>) {
                AppendArray(out, "_L", v);
            } else if constexpr (std::is_same_v<V, std::vector<double>>) {
                AppendArray(out, "_D", v);
            } else {
                // Stops the build when the variant gains an alternative that has no branch above,
                // instead of encoding it as a string list.
                static_assert(std::is_same_v<V, std::vector<std::string>>);
                out += "_S";
                for (size_t i = 0; i < v.size(); ++i) {
                    if (i > 0) out += ';';
                    // Elements are escaped one at a time, and the ';' between them is added raw.
                    out += Engine::UrlEscape(v[i]);
                }
            }
        },
        value.storage());
}

}  // namespace

std::string KorvelLog::ConvertValue(const LogValue& value) {
    std::string out;
    AppendEncoded(out, value);
    return out;
}

// Keys are appended as given. A none value still leaves its key: a = 1 and b = none give
// "a=_i1&b=".
std::string KorvelLog::BuildParams(const LogParams& parameters) {
    std::string out;
    bool first = true;
    for (const auto& [key, value] : parameters.entries()) {
        if (!first) out += '&';
        first = false;
        out += key;
        out += '=';
        AppendEncoded(out, value);
    }
    return out;
}

std::string KorvelLog::BuildUrl(std::string_view baseUrl, std::string_view path, const LogParams& parameters) {
    std::string url;
    // Only a size hint: 2 covers '/' and '?', and 24 per parameter is an estimate that the string
    // may outgrow.
    url.reserve(baseUrl.size() + path.size() + 2 + parameters.size() * 24);
    url += baseUrl;
    url += '/';
    url += path;
    if (!parameters.empty()) {
        url += '?';
        url += BuildParams(parameters);
    }
    return url;
}

}  // namespace Korvel
