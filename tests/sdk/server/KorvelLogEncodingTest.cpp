// The log service's wire format: value encoding, parameter maps, URL forms and
// the version number. No network here.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "sdk/server/KorvelLog.h"

namespace {

using Korvel::KeyValues;
using Korvel::KorvelLog;
using Korvel::LogParams;
using Korvel::LogValue;

// One table row. gtest appends name to the test's name, so it has to be unique within the table
// and made of letters and digits, with no spaces or dashes.
struct EncodingCase {
    const char* name;
    // Built implicitly from whatever the row writes, so the type of the literal selects the
    // prefix: 3 gives "_i3" while 2.25 gives "_d2.25". Changing a literal's suffix or cast changes
    // what the row tests.
    LogValue value;
    const char* encoded;
};

class ConvertValueTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(ConvertValueTest, EncodesByExactType) {
    EXPECT_EQ(KorvelLog::ConvertValue(GetParam().value), GetParam().encoded);
}

// A float, so that its row expects the "_f" prefix and not "_d". The comparison is between encoded
// texts, so NaN being unequal to itself does not matter.
const float NaN = std::numeric_limits<float>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// Lower-case prefixes mark single values and capitals mark arrays. Array elements are escaped
// first and joined with ";" afterwards: "a b", "c,d", "e;f" become "a+b", "c%2cd", "e%3bf", and
// only the two joining semicolons stay bare. An empty array still sends its prefix, while empty
// text encodes to nothing. Escapes use lower-case hex and work byte by byte, so the two UTF-8
// bytes of one accented letter give two escapes.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertValueTest,
    testing::Values(
        EncodingCase{"Int", 3, "_i3"},
        EncodingCase{"NegativeInt", -7, "_i-7"},
        EncodingCase{"IntMin", std::numeric_limits<int32_t>::min(), "_i-2147483648"},
        EncodingCase{"Float", 1.5f, "_f1.5"},
        EncodingCase{"FloatShortest", 0.1f, "_f0.1"},
        // A "+" would arrive as a space: exponents are written without it.
        EncodingCase{"FloatExponent", 1e20f, "_f1e20"},
        EncodingCase{"FloatNaN", NaN, "_fNaN"},
        EncodingCase{"BoolTrue", true, "_bTrue"},
        EncodingCase{"BoolFalse", false, "_bFalse"},
        EncodingCase{"Long", int64_t{9000000000}, "_l9000000000"},
        EncodingCase{"LongLong", -5LL, "_l-5"},
        EncodingCase{"Double", 2.25, "_d2.25"},
        EncodingCase{"DoubleSmall", 1e-7, "_d1e-07"},
        EncodingCase{"DoubleInfinity", -INF, "_d-Infinity"},
        EncodingCase{"IntArray", std::vector<int32_t>{1, -2, 3}, "_I1;-2;3"},
        EncodingCase{"EmptyIntArray", std::vector<int32_t>{}, "_I"},
        EncodingCase{"FloatArray", std::vector<float>{0.5f, -1.0f}, "_F0.5;-1"},
        EncodingCase{"BoolArray", std::vector<bool>{true, false}, "_BTrue;False"},
        EncodingCase{"LongArray", std::vector<int64_t>{1, -2}, "_L1;-2"},
        EncodingCase{"DoubleArray", std::vector<double>{0.25}, "_D0.25"},
        EncodingCase{"EmptyDoubleArray", std::vector<double>{}, "_D"},
        // Elements are escaped one by one, so ";" inside one cannot split it.
        EncodingCase{"TextArray", std::vector<std::string>{"a b", "c,d", "e;f"}, "_Sa+b;c%2cd;e%3bf"},
        EncodingCase{"EmptyTextArray", std::vector<std::string>{}, "_S"},
        EncodingCase{"Text", "a b,c", "a+b%2cc"},
        EncodingCase{"TextReserved", "x@y=z&w?", "x%40y%3dz%26w%3f"},
        EncodingCase{"TextUtf8", "\xc3\xa9", "%c3%a9"},
        EncodingCase{"TextLooksTyped", "_i3", "_i3"},
        EncodingCase{"EmptyText", "", ""},
        // Kinds the encoding has no prefix for travel as their text.
        EncodingCase{"Unsigned", 7u, "7"},
        EncodingCase{"Short", static_cast<short>(5), "5"},
        EncodingCase{"Char", 'x', "x"}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(LogValueTest, KindFollowsTheCppType) {
    EXPECT_EQ(LogValue(3).kind(), LogValue::Kind::Int);
    // long and long long are distinct C++ types even where both have 64 bits, so each needs its
    // own check.
    EXPECT_EQ(LogValue(3L).kind(), LogValue::Kind::Long);
    EXPECT_EQ(LogValue(3LL).kind(), LogValue::Kind::Long);
    EXPECT_EQ(LogValue(3.0f).kind(), LogValue::Kind::Float);
    EXPECT_EQ(LogValue(3.0).kind(), LogValue::Kind::Double);
    EXPECT_EQ(LogValue(true).kind(), LogValue::Kind::Bool);
    // A string literal decays to a pointer, which C++ would rather convert to bool than to
    // std::string. This catches a constructor set in which text silently turns into a Bool.
    EXPECT_EQ(LogValue("3").kind(), LogValue::Kind::Text);
    EXPECT_EQ(LogValue(std::string("3")).kind(), LogValue::Kind::Text);
    EXPECT_EQ(LogValue(nullptr).kind(), LogValue::Kind::None);
    // The static type here is the same as for real text, so only a run-time null test can tell
    // them apart.
    EXPECT_EQ(LogValue(static_cast<const char*>(nullptr)).kind(), LogValue::Kind::None);
    EXPECT_EQ(LogValue().kind(), LogValue::Kind::None);
}

struct ParamsCase {
    const char* name;
    // A flat list that alternates key, value, key, value.
    KeyValues keyValues;
    const char* params;
};

class BuildParamsTest : public testing::TestWithParam<ParamsCase> {};

TEST_P(BuildParamsTest, FirstPositionLastValue) {
    EXPECT_EQ(KorvelLog::BuildParams(LogParams::FromKeyValues(GetParam().keyValues)), GetParam().params);
}

// A repeated key is overwritten in place: "state" takes the first slot with "x", "level" the
// second, then "PLAY" replaces "x", giving "state=PLAY&level=_i2". A null on either side drops the
// whole pair, but empty text is a real value and leaves "k=". Keys get neither prefix nor
// escaping, so 5 is written "5" and "a b" keeps its space.
INSTANTIATE_TEST_SUITE_P(
    Table, BuildParamsTest,
    testing::Values(
        ParamsCase{"Empty", {}, ""},
        ParamsCase{"CallerOrder", {"mode", "Normal", "eventName", "play", "countPlay", 3},
                   "mode=Normal&eventName=play&countPlay=_i3"},
        ParamsCase{"RepeatedKeyKeepsFirstPlaceTakesLastValue", {"state", "x", "level", 2, "state", "PLAY"},
                   "state=PLAY&level=_i2"},
        ParamsCase{"TrailingKeyDropped", {"a", 1, "b"}, "a=_i1"},
        ParamsCase{"MissingKeyOrValueDropped", {nullptr, 1, "b", nullptr, "c", 3}, "c=_i3"},
        ParamsCase{"KeysAreTextFormsUnescaped", {5, "x", true, "y", "a b", "z"}, "5=x&True=y&a b=z"},
        ParamsCase{"EmptyTextValueKept", {"k", ""}, "k="}),
    [](const testing::TestParamInfo<ParamsCase>& info) { return std::string(info.param.name); });

TEST(BuildUrlTest, QuestionMarkOnlyWithParameters) {
    EXPECT_EQ(KorvelLog::BuildUrl("http://h:1", "log/tok/cid/log_evt", {}), "http://h:1/log/tok/cid/log_evt");
    EXPECT_EQ(KorvelLog::BuildUrl("http://h:1", "log/tok/cid/log_evt", LogParams::FromKeyValues({"a", 1.5})),
              "http://h:1/log/tok/cid/log_evt?a=_d1.5");
    // Path parts go in as they are; only values are escaped.
    EXPECT_EQ(KorvelLog::BuildUrl("http://h", "log/t k/c/e,v", LogParams::FromKeyValues({"k", "v w"})),
              "http://h/log/t k/c/e,v?k=v+w");
}

TEST(ClientIdTest, TwentyFourCharactersOfTheAlphabet) {
    const std::string id = KorvelLog::NewClientId();
    ASSERT_EQ(id.size(), static_cast<size_t>(KorvelLog::CLIENT_ID_LENGTH));
    // npos means that no character outside CHARS was found.
    EXPECT_EQ(id.find_first_not_of(KorvelLog::CHARS), std::string::npos) << id;
    // A constant id would pass the two checks above, so a second call must give a different one.
    EXPECT_NE(KorvelLog::NewClientId(), id);
}

struct VersionCase {
    const char* version;
    // -1 stands for no test and leaves the minor part alone; 0 is a real id and still scales it.
    int32_t abTestId;
    // Because 0 is taken as a marker, a row cannot ask for a computed version of 0.
    int32_t expected;  // 0: VersionFormatError, -1: another error
};

class AppVersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(AppVersionTest, MinorPartFoldedWithAbTest) {
    const auto& c = GetParam();
    // Written as try and catch because the message is checked as well as the type. An exception of
    // another type escapes the handler, and gtest reports it as a failure.
    if (c.expected == 0) {
        try {
            KorvelLog::ComputeAppVersion(c.version, c.abTestId);
            FAIL() << c.version << " should be refused";
        } catch (const Korvel::VersionFormatError& error) {
            EXPECT_STREQ(error.what(), KorvelLog::VERSION_FORMAT_MESSAGE);
        }
    } else if (c.expected < 0) {
        EXPECT_THROW(KorvelLog::ComputeAppVersion(c.version, c.abTestId), std::invalid_argument) << c.version;
    } else {
        EXPECT_EQ(KorvelLog::ComputeAppVersion(c.version, c.abTestId), c.expected) << c.version;
    }
}

// With a test id the result is minor * 1000 + id: "1.12" with 3 gives 12 * 1000 + 3 = 12003, and
// with 0 gives 12000. Without one, "1.7" gives 7. A third part is ignored, so "1.4.2" gives 4.
INSTANTIATE_TEST_SUITE_P(Table, AppVersionTest,
                         testing::Values(VersionCase{"1.7", -1, 7}, VersionCase{"2.5", -1, 5},
                                         VersionCase{"1.4.2", -1, 4}, VersionCase{"1.12", 3, 12003},
                                         VersionCase{"1.12", 0, 12000}, VersionCase{"3", -1, 0},
                                         VersionCase{"2.0.1", -1, 0}, VersionCase{"1", -1, -1},
                                         VersionCase{"1.x", -1, -1}, VersionCase{"1.", -1, -1}));

}  // namespace
