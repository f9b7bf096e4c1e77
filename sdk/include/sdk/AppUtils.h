#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Korvel {

// The version text of the app does not follow the "1.N" rule.
class AppVersionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Wall clock and the app's version number.
class AppUtils {
public:
    static constexpr const char* VERSION_FORMAT_ERROR =
        "Version Code format invalid. You murst use format: 1.1, 1.2, 1.3, ...";

    // Cached version number; -1 until computed. A failed computation is not cached.
    static inline int32_t appVersion = -1;

    // Milliseconds / whole seconds since 1970-01-01 UTC.
    static int64_t CurrentTimeMiliseconds();
    static int64_t CurrentTimeSeconds();

    // The app version's second part ("1.12" -> 12), as abTestId + 1000 x that
    // number when an A/B group is set. A malformed version is logged as an error
    // and answers 1 (uncached, so the next call tries again).
    static int32_t GetAppVersion();

    // The rule alone: throws AppVersionError (or std::invalid_argument for a part
    // that is not an integer) instead of logging.
    static int32_t ParseAppVersion(std::string_view version, int32_t abTestId);

    // Tests: a fixed wall clock in place of the system's (empty restores it), a
    // version text in place of the build's, and the cache cleared.
    static void SetClockForTests(std::function<int64_t()> nowMilliseconds);
    static void SetVersionForTests(std::optional<std::string> version);
    static void ResetForTests();
};

}  // namespace Korvel
