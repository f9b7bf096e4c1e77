#pragma once

#include <string>
#include <string_view>

namespace Engine {

// Form-style escaping for query strings and form bodies: a space becomes "+",
// reserved and non-ASCII bytes become "%xx" with lower-case hex digits. The
// text is handled as raw UTF-8 bytes, so multi-byte characters escape per byte.
std::string UrlEscape(std::string_view text);

// Inverse of UrlEscape: "+" becomes a space and "%xx" (either hex case) is
// decoded. A "%" not followed by two hex digits is kept as it is, so text from
// outside never fails to decode.
std::string UrlUnescape(std::string_view text);

}  // namespace Engine
