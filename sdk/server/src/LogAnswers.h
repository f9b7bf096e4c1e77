#pragma once

#include <functional>
#include <optional>
#include <string>

#include "sdk/server/KorvelLogAnswers.h"

namespace Korvel::Detail {

// The log service's JSON answers. A body that is not a JSON object, or whose
// fields have the wrong kind, is written to the error log and reads as no answer.
std::optional<Response> ReadResponse(const std::string& body);
std::optional<SessionStartResponse> ReadSessionStartResponse(const std::string& body);
// Calls `use` with the answer and its clientData while both are alive; false
// when the body is unreadable (then `use` is not called).
bool ReadPropertiesAnswer(const std::string& body,
                          const std::function<void(const Response&, const ClientDataReader&)>& use);

}  // namespace Korvel::Detail
