/*
 * Supplies the current time and the numeric app version, both of which tests can replace. The
 * version is computed on first use from the version text and the A/B test id and then cached in
 * appVersion, where a negative value means not computed yet.
 */
#include "sdk/AppUtils.h"
#include "sdk/server/KorvelLog.h"

#include <charconv>
#include <limits>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/WallClock.h"
#include "sdk/KorvelSdk.h"

namespace Korvel {

namespace {

std::function<int64_t()> s_clock;
std::optional<std::string> s_versionOverride;

}  // namespace

int64_t AppUtils::CurrentTimeMiliseconds() {
    if (s_clock) return s_clock();
    // The virtual clock's date in scripted runs, so that install age and the
    // pacing it drives repeat exactly.
    return Engine::WallClock::NowMilliseconds();
}

// Integer division drops the fraction: 1999 ms gives 1.
int64_t AppUtils::CurrentTimeSeconds() { return CurrentTimeMiliseconds() / 1000; }

int32_t AppUtils::ParseAppVersion(std::string_view version, int32_t abTestId) {
    // One rule for the facade and the log client.
    try {
        return KorvelLog::ComputeAppVersion(version, abTestId);
    } catch (const VersionFormatError& e) {
        throw AppVersionError(e.what());
    }
}

int32_t AppUtils::GetAppVersion() {
    if (appVersion >= 0) return appVersion;
    try {
        const std::string& version = s_versionOverride ? *s_versionOverride : Engine::Application::version();
        appVersion = ParseAppVersion(version, KorvelSdk::abTestId);
        return appVersion;
    } catch (const std::exception& e) {
        Engine::Log::Error(e.what());
        // The fallback is not cached, so the next call parses and, on failure, logs again.
        return 1;
    }
}

void AppUtils::SetClockForTests(std::function<int64_t()> nowMilliseconds) { s_clock = std::move(nowMilliseconds); }

void AppUtils::SetVersionForTests(std::optional<std::string> version) {
    s_versionOverride = std::move(version);
    // Drops the cached number, which would otherwise hide the new text.
    appVersion = -1;
}

void AppUtils::ResetForTests() {
    s_clock = nullptr;
    s_versionOverride.reset();
    appVersion = -1;
}

}  // namespace Korvel
