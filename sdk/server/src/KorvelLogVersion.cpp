// The version number sent with a session start: the minor part of a
// "1.N"-style application version, folded with the A/B test group.

#include <charconv>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "sdk/server/KorvelLog.h"

namespace Korvel {

namespace {

// Gives one part more than there are separators: "1.12" yields "1" and "12", and empty text yields
// one empty part, so parts[0] exists in every case. The views point into the caller's text and
// must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// Whole-text integer with optional surrounding blanks and sign, as version
// strings are hand-written.
std::optional<int32_t> ParseInt(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars accepts a leading '-' but not a '+', so the plus is removed by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be reached: "12b" stops at 'b' and is refused, not read as 12.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// The result comes from the second part; a negative abTestId returns it unfolded.
int32_t KorvelLog::ComputeAppVersion(std::string_view version, int32_t abTestId) {
    const std::vector<std::string_view> parts = Split(version, '.');
    if (parts.size() != 2 && ParseInt(parts[0]) != std::optional<int32_t>(1)) throw VersionFormatError(VERSION_FORMAT_MESSAGE);
    if (parts.size() < 2) throw std::invalid_argument("Version \"" + std::string(version) + "\" has no second part");
    const std::optional<int32_t> number = ParseInt(parts[1]);
    if (!number) throw std::invalid_argument("Version part \"" + std::string(parts[1]) + "\" is not an integer");
    if (abTestId < 0) return *number;
    // Computed in 64 bits so the range check sees the true value. Group 7 with minor part 12 gives
    // 12007; the two stay readable apart while the group is below 1000.
    const int64_t folded = static_cast<int64_t>(abTestId) + 1000 * static_cast<int64_t>(*number);
    if (folded > std::numeric_limits<int32_t>::max() || folded < std::numeric_limits<int32_t>::min())
        throw std::invalid_argument("Version number " + std::to_string(folded) + " is out of range");
    return static_cast<int32_t>(folded);
}

int32_t KorvelLog::GetAppVersion() {
    try {
        // Without a source the id is -1, which turns the folding off.
        const int32_t abTestId = s_abTestIdSource ? s_abTestIdSource() : -1;
        return ComputeAppVersion(Engine::Application::version(), abTestId);
    } catch (const std::exception& error) {
        // Standard exceptions from the id source land here as well as version errors, and the
        // caller gets 1.
        Engine::Log::Error(error.what());
        return 1;
    }
}

}  // namespace Korvel
