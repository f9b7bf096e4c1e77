/*
 * Checks form-style URL escaping and its inverse. One table of text and escaped pairs drives both
 * directions: the text must escape to the other half, and that half must unescape back to the
 * text. Two separate tests take what does not fit the pairs: percent signs without two hex digits
 * after them, and a string holding all 256 byte values.
 */
#include "engine/UrlEscape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using Engine::UrlEscape;
using Engine::UrlUnescape;

// The views carry their own length, so a case can hold a NUL byte if its literal has the sv
// suffix. Without the suffix the view would end at the first NUL, and "a\0b" would be tested as
// "a".
struct EscapeCase {
    std::string_view text;
    std::string_view escaped;
};

class UrlEscapeTable : public testing::TestWithParam<EscapeCase> {};

TEST_P(UrlEscapeTable, EscapesToFormStyle) {
    EXPECT_EQ(UrlEscape(GetParam().text), GetParam().escaped);
}

TEST_P(UrlEscapeTable, UnescapesBack) {
    EXPECT_EQ(UrlUnescape(GetParam().escaped), GetParam().text);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    UrlEscape, UrlEscapeTable,
    testing::Values(
        EscapeCase{"a b,c", "a+b%2cc"}, EscapeCase{" ", "+"}, EscapeCase{"\"", "%22"}, EscapeCase{"@", "%40"},
        EscapeCase{"&", "%26"}, EscapeCase{";", "%3b"}, EscapeCase{":", "%3a"}, EscapeCase{"<", "%3c"},
        EscapeCase{">", "%3e"}, EscapeCase{"=", "%3d"}, EscapeCase{"?", "%3f"}, EscapeCase{"'", "%27"},
        EscapeCase{"/", "%2f"}, EscapeCase{"\\", "%5c"}, EscapeCase{"!", "%21"}, EscapeCase{"#", "%23"},
        EscapeCase{"%", "%25"}, EscapeCase{"+", "%2b"}, EscapeCase{"$", "%24"}, EscapeCase{",", "%2c"},
        EscapeCase{"{", "%7b"}, EscapeCase{"}", "%7d"}, EscapeCase{"|", "%7c"}, EscapeCase{"^", "%5e"},
        EscapeCase{"[", "%5b"}, EscapeCase{"]", "%5d"}, EscapeCase{"`", "%60"},
        // Non-ASCII escapes byte by byte, with lower-case digits.
        EscapeCase{"\xc3\xa9", "%c3%a9"}, EscapeCase{"\xe2\x82\xac", "%e2%82%ac"}, EscapeCase{"\xff", "%ff"},
        EscapeCase{"\x80", "%80"},
        // Control bytes, including an embedded NUL.
        EscapeCase{"\0"sv, "%00"}, EscapeCase{"a\0b"sv, "a%00b"}, EscapeCase{"\x1f", "%1f"},
        EscapeCase{"\x7f", "%7f"}, EscapeCase{"\t\r\n", "%09%0d%0a"},
        // Copied as they are.
        EscapeCase{"", ""}, EscapeCase{"AZaz09", "AZaz09"}, EscapeCase{"-_.~*()", "-_.~*()"},
        EscapeCase{"name=Jos\xc3\xa9 & co/2?", "name%3dJos%c3%a9+%26+co%2f2%3f"}));

// A percent sign without two hex digits after it stays, and decoding resumes at the next
// character: in "%%41" the first sign is kept and "%41" becomes "A".
TEST(UrlUnescape, KeepsMalformedPercentSequences) {
    EXPECT_EQ(UrlUnescape("%"), "%");
    EXPECT_EQ(UrlUnescape("100%"), "100%");
    EXPECT_EQ(UrlUnescape("%4"), "%4");
    EXPECT_EQ(UrlUnescape("%zz%4g%g4"), "%zz%4g%g4");
    EXPECT_EQ(UrlUnescape("%%41"), "%A");
    // Hex digits are read in either case, although escaping writes lower-case ones.
    EXPECT_EQ(UrlUnescape("%2C%2c"), ",,");
}

TEST(UrlEscape, EveryByteRoundTripsThroughSafeCharacters) {
    std::string allBytes;
    // The counter is an int because a char cannot reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);

    const std::string escaped = UrlEscape(allBytes);
    for (char c : escaped) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          std::string_view("-_.~*()%+").find(c) != std::string_view::npos;
        EXPECT_TRUE(safe) << "unexpected '" << c << "' in output";
    }
    EXPECT_EQ(UrlUnescape(escaped), allBytes);
}

}  // namespace
