#pragma once

// Readings of the SDK's key-value arrays for the loggers: text forms, JSON for
// debug lines, typed analytics parameters. Kept out of the public headers.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "sdk/AnalyticsClient.h"
#include "sdk/server/LogValue.h"

namespace Korvel::KeyValueText {

// The value's text form, as the log client writes keys.
std::string Text(const LogValue& value);
nlohmann::json Json(const KeyValues& values);
// Integers as integer parameters, floats and doubles as double ones, anything else as text.
AnalyticsParameter Parameter(const std::string& name, const LogValue& value);

}  // namespace Korvel::KeyValueText
