#pragma once

#include <string>
#include <string_view>

namespace Engine {

// `text` made safe to print on a terminal: control bytes (C0, DEL and the C1
// range), which could move the cursor, retitle the window or swallow the rest
// of a message, become visible escapes ("\n", "\t", "\r", "\x1b", "\u009b"),
// as do bytes that are not valid UTF-8 ("\xff"). Everything else, UTF-8
// letters included, is kept as it is. For messages that quote what a user or a
// file gave us.
std::string PrintableText(std::string_view text);

}  // namespace Engine
