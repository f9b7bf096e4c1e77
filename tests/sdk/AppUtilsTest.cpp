/*
 * Checks how a version string becomes one integer, how that integer is kept, and how the two
 * clocks relate. Each version test sets the version text, and sometimes the A/B group, through
 * static state and then reads the number back. Because the first good answer is kept, the version
 * has to be set before the read.
 */
#include <gtest/gtest.h>

#include "SdkTestSupport.h"

using namespace SdkTest;
using Korvel::AppUtils;

class AppUtilsTest : public SdkFixture {};

// The A/B group is folded in as abTestId + 1000 x number, the same rule as the
// log client's version number.
TEST_F(AppUtilsTest, VersionRule) {
    struct Row {
        const char* version;
        int abTestId;
        int expected;
        bool formatError;  // the rule's own error text is logged
    };
    const Row rows[] = {
        {"1.7", -1, 7, false},   {"2.5", -1, 5, false},  {"1.4.2", -1, 4, false},
        {"1.12", -1, 12, false}, {"1.12", 3, 12003, false}, {"1.12", 0, 12000, false},
        {"3", -1, 1, true},      {"2.0.1", -1, 1, true}, {"0.1.0", -1, 1, true},
        {"1", -1, 1, false},     {"1.x", -1, 1, false},  {"", -1, 1, false},
        {"1.3000000", 0, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        ClearLog();
        AppUtils::SetVersionForTests(row.version);
        Korvel::KorvelSdk::abTestId = row.abTestId;
        EXPECT_EQ(AppUtils::GetAppVersion(), row.expected);
        // No row has a genuine result of 1, so 1 stands for failure here; a row such as "1.1"
        // would break this shortcut.
        bool failed = row.expected == 1;
        EXPECT_EQ(AppUtils::appVersion, failed ? -1 : row.expected) << "errors are not cached";
        if (row.formatError) {
            EXPECT_TRUE(Logged(Engine::LogLevel::Error,
                               "Version Code format invalid. You murst use format: 1.1, 1.2, 1.3, ..."));
        } else if (failed) {
            EXPECT_TRUE(LoggedContaining(Engine::LogLevel::Error, "ersion"));  // "Version ..." or "version ..."
        }
    }
}

TEST_F(AppUtilsTest, TheFirstAnswerIsCachedAndAnAbGroupSetLaterDoesNotChangeIt) {
    AppUtils::SetVersionForTests("1.12");
    EXPECT_EQ(AppUtils::GetAppVersion(), 12);
    // Without the cache this group would give 3 + 1000 x 12 = 12003.
    Korvel::KorvelSdk::SetAbTestId(3);
    EXPECT_EQ(AppUtils::GetAppVersion(), 12);
}

TEST_F(AppUtilsTest, ClockInSecondsIsTheMillisecondClockDividedDown) {
    // The 999 ms are cut off, not rounded up to the next second.
    nowMs = 1'700'000'000'999;
    EXPECT_EQ(AppUtils::CurrentTimeMiliseconds(), 1'700'000'000'999);
    EXPECT_EQ(AppUtils::CurrentTimeSeconds(), 1'700'000'000);
}
