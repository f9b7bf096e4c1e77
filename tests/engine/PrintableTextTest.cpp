#include "engine/PrintableText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PrintableCase {
    std::string text;
    std::string printed;
};

TEST(PrintableText, ControlBytesAndBrokenUtf8BecomeVisibleEscapes) {
    const PrintableCase cases[] = {
        {"plain --frames 12 'x'", "plain --frames 12 'x'"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        // A window-title command and a screen clear.
        {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"\x1b[2J", "\\x1b[2J"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5"},
        // U+009B, the one-byte command introducer, spelled in UTF-8.
        {"\xc2\x9b" "2J", "\\u009b2J"},
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xc3", "\\xc3"},
        {"\xc0\xaf", "\\xc0\\xaf"},          // overlong "/"
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a lone surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(Engine::PrintableText(c.text), c.printed) << c.printed;
}

}  // namespace
