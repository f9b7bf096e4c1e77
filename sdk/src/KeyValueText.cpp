/*
 * Reads LogValue variants in three forms: plain text, a JSON array for debug lines and typed
 * analytics parameters. Json keeps the flat order of the input, so {"level", 3} becomes
 * ["level",3] and not an object.
 */
#include "KeyValueText.h"

#include <type_traits>

namespace Korvel::KeyValueText {

std::string Text(const LogValue& value) { return value.ToText(); }

nlohmann::json Json(const KeyValues& values) {
    nlohmann::json out = nlohmann::json::array();
    for (const LogValue& value : values) {
        std::visit(
            [&out](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    out.push_back(nullptr);
                } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
                    // std::vector<bool> yields proxy objects, so each element is copied out as a
                    // real bool.
                    nlohmann::json list = nlohmann::json::array();
                    for (bool b : v) list.push_back(b);
                    out.push_back(std::move(list));
                } else {
                    out.push_back(v);
                }
            },
            value.storage());
    }
    return out;
}

AnalyticsParameter Parameter(const std::string& name, const LogValue& value) {
    const LogValue::Storage& v = value.storage();
    // The variant type picks the parameter type: an int32_t 3 widens to int64_t 3, while bools,
    // lists and empty values fall through to text.
    if (auto* i = std::get_if<int32_t>(&v)) return {name, int64_t{*i}};
    if (auto* l = std::get_if<int64_t>(&v)) return {name, *l};
    if (auto* f = std::get_if<float>(&v)) return {name, double{*f}};
    if (auto* d = std::get_if<double>(&v)) return {name, *d};
    return {name, Text(value)};
}

}  // namespace Korvel::KeyValueText
