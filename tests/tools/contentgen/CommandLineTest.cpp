/*
 * Pins what ParseCommandLine makes of an argument list, given a fixed list of known parts.
 * Accepted lists are checked through the Options returned; refused ones must throw UsageError with
 * a message that tells the user why.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"

using ContentGen::Options;
using ContentGen::ParseCommandLine;
using ContentGen::UsageError;

namespace {

const std::vector<std::string> PARTS = {"sounds", "looks"};

TEST(CommandLine, ReadsOutSeedAndParts) {
    // The seed is 2^64 - 1, the largest 64-bit value; the rejection table below tries the number
    // one higher.
    const Options o = ParseCommandLine({"--out", "build/content", "--seed", "18446744073709551615", "--only", "looks"}, PARTS);
    EXPECT_EQ(o.out, "build/content");
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.parts, std::vector<std::string>{"looks"});
}

TEST(CommandLine, MakesEveryPartInItsOwnOrderUnlessTold) {
    EXPECT_EQ(ParseCommandLine({"--out", "x"}, PARTS).parts, PARTS);
    EXPECT_EQ(ParseCommandLine({"--out", "x"}, PARTS).seed, 1u);
    // Naming looks before sounds changes nothing: the parts come back in the order of PARTS.
    EXPECT_EQ(ParseCommandLine({"--only", "looks,sounds", "--out", "x"}, PARTS).parts, PARTS);
}

TEST(CommandLine, HelpNeedsNothingElse) { EXPECT_TRUE(ParseCommandLine({"--help"}, PARTS).help); }

TEST(CommandLine, RejectsBadArgumentsWithAReason) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // The phrases are looked for inside the message, so they may be fragments. "sounds," leaves an
    // empty name after the comma, hence the unknown part ''.
    const Case cases[] = {
        {{}, "--out DIR is required"},
        {{"--out"}, "--out needs a value"},
        {{"--out", ""}, "--out needs a folder"},
        {{"--out", "x", "--seed", "-1"}, "'-1' is not a whole number"},
        {{"--out", "x", "--seed", "12abc"}, "'12abc' is not a whole number"},
        {{"--out", "x", "--seed", "18446744073709551616"}, "is not a whole number"},
        {{"--out", "x", "--seed", ""}, "'' is not a whole number"},
        {{"--out", "x", "--only", "music"}, "unknown part 'music' (known: sounds, looks)"},
        {{"--out", "x", "--only", "sounds,"}, "unknown part ''"},
        {{"--out", "x", "--loud"}, "unknown argument '--loud'"},
    };
    for (const Case& c : cases) {
        try {
            ParseCommandLine(c.args, PARTS);
            ADD_FAILURE() << "accepted: " << ::testing::PrintToString(c.args);
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
