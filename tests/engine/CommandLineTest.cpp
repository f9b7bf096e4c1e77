// The program's command line: the virtual clock's options and the frame report.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CommandLine.h"

namespace {

using Engine::ParseCommandLine;
using Engine::UsageError;

TEST(CommandLineTest, FrameJitterNeedsTheVirtualClockAndAFractionInRange) {
    const Engine::RunOptions o = ParseCommandLine({"--headless", "--fixed-step", "0.05", "--fixed-step-jitter", "0.5"});
    EXPECT_FLOAT_EQ(o.fixedStep, 0.05f);
    EXPECT_FLOAT_EQ(o.fixedStepJitter, 0.5f);
    // The jitter comes before the step here, so whether the virtual clock is on can only be judged
    // once all arguments are read. It also covers the form with an equals sign.
    EXPECT_FLOAT_EQ(ParseCommandLine({"--fixed-step-jitter=0.2", "--fixed-step", "0.02"}).fixedStepJitter, 0.2f);

    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    // The first three pass --headless, leaving the jitter value as the mistake. The last has a
    // valid 0.5 but neither --headless nor --fixed-step, so it must be refused for want of the
    // virtual clock.
    for (const Bad& bad : {Bad{{"--headless", "--fixed-step-jitter", "1.5"}, "between 0 and 0.9"},
                           Bad{{"--headless", "--fixed-step-jitter", "-0.1"}, "between 0 and 0.9"},
                           Bad{{"--headless", "--fixed-step-jitter", "lots"}, "not a valid number"},
                           Bad{{"--fixed-step-jitter", "0.5"}, "virtual clock"}}) {
        try {
            ParseCommandLine(bad.args);
            ADD_FAILURE() << bad.args.back() << " was accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.says), std::string::npos) << e.what();
        }
    }
}

TEST(CommandLineTest, TheSlowFrameThresholdTurnsTheFrameReportOn) {
    EXPECT_FALSE(ParseCommandLine({}).reportFrames);
    // The plain switch leaves the threshold at its default of 100, whereas the option below both
    // sets it and turns the report on by itself.
    EXPECT_DOUBLE_EQ(ParseCommandLine({"--report-frames"}).slowFrameMs, 100);
    const Engine::RunOptions o = ParseCommandLine({"--report-frames-over", "25"});
    EXPECT_TRUE(o.reportFrames);
    EXPECT_DOUBLE_EQ(o.slowFrameMs, 25);
    // The usual number parsers accept "inf", so it needs refusing separately from text such as
    // "soon".
    for (const char* bad : {"-1", "soon", "inf"})
        EXPECT_THROW(ParseCommandLine({"--report-frames-over", bad}), UsageError) << bad;
}

}  // namespace
