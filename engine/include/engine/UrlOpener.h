#pragma once

#include <string>
#include <vector>

namespace Engine {

// Opening a web address in the system's browser or handler.
//
// The address goes to the desktop's opener program (xdg-open) as one argument
// of a direct program start, never through a shell, so nothing in it can run
// as a command. Text that is not an address (no "scheme:" at its start, or
// control bytes in it) is refused with an error in the log: a word starting
// with '-' would otherwise be read by the opener as one of its options.
//
// In record-only mode (headless and scripted runs, tests) nothing is started:
// each address is logged and kept for `opened()`.
namespace UrlOpener {
// True when the address was handed on (or recorded).
bool Open(const std::string& url);
void SetRecordOnly(bool recordOnly);
bool recordOnly();
const std::vector<std::string>& opened();
void ClearOpened();
// Whether `url` is something the opener accepts.
bool IsOpenable(const std::string& url);
}  // namespace UrlOpener

}  // namespace Engine
