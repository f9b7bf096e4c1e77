/*
 * Checks how the remote configuration texts become typed values. A test fills the raw strings,
 * calls DecodeData and reads adsConfig, setBlockAds or the getters; FromJson instead builds the
 * whole record from one JSON object of texts. Bad input is expected to end differently by entry
 * point: DecodeData logs an error and falls back to another record, while RemoteConfig::FromJson
 * throws.
 */
#include <gtest/gtest.h>

#include "SdkTestSupport.h"

using namespace SdkTest;
using Korvel::AdsConfig;
using Korvel::RemoteConfig;

class RemoteConfigTest : public SdkFixture {};

TEST_F(RemoteConfigTest, DecodesPacingAndBlockList) {
    RemoteConfig config;
    // The list mixes the number 30 with the text "15"; the expected {30, 15} shows that numeric
    // text converts, and that the unknown nested field does not fail the decode.
    config.adsConfigStr =
        R"({"timeStartToShowBanner": 12.5, "showAppOpenFirst": true, "listTimeBetweenShowInterstitial": [30, "15"],
            "unknownField": {"nested": 1}})";
    // Splitting at the commas gives "a", " b ", "" and "c". The expected set shows the spaces
    // trimmed and the empty piece kept as an entry.
    config.blockAdsStr = "a, b ,,c";
    config.DecodeData();

    ASSERT_TRUE(config.adsConfig);
    EXPECT_FLOAT_EQ(config.GetTimeStartToShowBanner(), 12.5f);
    EXPECT_TRUE(config.IsShowAppOpenFirst());
    EXPECT_EQ(config.adsConfig->listTimeBetweenShowInterstitial, (std::vector<float>{30, 15}));
    // Absent fields keep their defaults.
    EXPECT_EQ(config.adsConfig->listTimeStartToShowInterstitial, (std::vector<float>{60, 300}));
    EXPECT_FLOAT_EQ(config.GetTimeBetweenShowBannerCollapsible(), 30);
    EXPECT_EQ(config.setBlockAds, (std::set<std::string>{"a", "b", "", "c"}));
    EXPECT_TRUE(config.IsBlockAds("b"));
    EXPECT_FALSE(config.IsBlockAds("d"));
}

TEST_F(RemoteConfigTest, TheDefaultBlockTextIsDecodedOnlyByDecodeData) {
    RemoteConfig config;
    EXPECT_TRUE(config.setBlockAds.empty());
    config.DecodeData();
    EXPECT_EQ(config.setBlockAds, (std::set<std::string>{"test1", "test2"}));
}

TEST_F(RemoteConfigTest, MalformedValuesAreLoggedAndKeepThePreviousConfiguration) {
    RemoteConfig previous;
    previous.adsConfigStr = R"({"listTimeBetweenShowInterstitial": [50, 25]})";
    previous.blockAdsStr = "kept";
    previous.DecodeData();
    ASSERT_EQ(previous.adsConfig->listTimeBetweenShowInterstitial, (std::vector<float>{50, 25}));

    // One text in a row is malformed: a non-empty adsConfigStr is the bad one, and when it is
    // empty the block text is.
    struct Row {
        const char* adsConfigStr;
        const char* blockAdsStr;
    };
    // The ads rows cover broken syntax, a wrong top-level type, wrong field types and a range
    // error: 1e60 is valid JSON but lies beyond a float's maximum of about 3.4e38.
    const Row rows[] = {
        {"{not json", "fine"},
        {"[1, 2]", "fine"},
        {R"({"listTimeBetweenShowInterstitial": "soon"})", "fine"},
        {R"({"timeStartToShowBanner": "ten"})", "fine"},
        {R"({"showAppOpenFirst": 3})", "fine"},
        {R"({"timeStartToShowBanner": 1e60})", "fine"},
        {"", R"(["a", "b"])"},
        {"", "a,{b}"},
        {"", "a\x01,b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.adsConfigStr) + " | " + row.blockAdsStr);
        ClearLog();
        RemoteConfig next;
        next.adsConfigStr = row.adsConfigStr;
        next.blockAdsStr = row.blockAdsStr;
        // The two texts fall back independently: bad ads JSON keeps the previous {50, 25} while
        // "fine" from the same row is still decoded.
        next.DecodeData(previous);
        bool badAds = *row.adsConfigStr != '\0';
        EXPECT_TRUE(LoggedContaining(Engine::LogLevel::Error, badAds ? "adsConfigStr" : "blockAdsStr"));
        if (badAds) {
            EXPECT_EQ(next.adsConfig, previous.adsConfig);
            EXPECT_EQ(next.setBlockAds, (std::set<std::string>{"fine"}));
        } else {
            // An empty ads text counts as the defaults, not as an error, so the previous {50, 25}
            // must not show up here.
            EXPECT_EQ(next.adsConfig, AdsConfig{});
            EXPECT_EQ(next.setBlockAds, previous.setBlockAds);
        }
    }
    // Without a previous record the fallbacks are a fresh record's.
    RemoteConfig alone;
    alone.adsConfigStr = "{not json";
    alone.blockAdsStr = "[x]";
    alone.DecodeData();
    EXPECT_EQ(alone.adsConfig, AdsConfig{});
    // The fallback is the undecoded empty set, not the test1 and test2 that the default text would
    // decode to.
    EXPECT_TRUE(alone.setBlockAds.empty());
}

TEST_F(RemoteConfigTest, JsonNullLeavesNoPacingRecordAndEveryGetterAnswersItsDefault) {
    RemoteConfig config;
    config.adsConfigStr = "null";
    config.DecodeData();
    EXPECT_FALSE(config.adsConfig);
    SetInstallAge(100000);
    EXPECT_FLOAT_EQ(config.GetTimeStartToShowBanner(), 0);
    EXPECT_FLOAT_EQ(config.GetTimeStartToShowMREC(), 0);
    EXPECT_FLOAT_EQ(config.GetTimeStartToShowAppOpen(), 0);
    EXPECT_FLOAT_EQ(config.GetTimeBetweenShowBannerCollapsible(), 30);
    EXPECT_FLOAT_EQ(config.GetTimeStartToShowInterstitial(), 60);
    EXPECT_FLOAT_EQ(config.GetTimeBetweenShowInterstitial(), 60);
    EXPECT_FALSE(config.IsShowAppOpenFirst());
}

TEST_F(RemoteConfigTest, ReadsFieldsFromRemoteTextsAndRefusesValuesThatDoNotConvert) {
    // Numbers arrive as JSON strings, so "3" has to become the integer 3. The names of the decoded
    // members are ignored as input, and both stay at their defaults because DecodeData has not
    // run.
    RemoteConfig config = RemoteConfig::FromJson(
        R"({"upAppVersion": "3", "blockAdsStr": "a, b", "itemAdsConfigVersion": "12", "adsConfig": "ignored",
            "setBlockAds": "ignored", "somethingElse": "x"})");
    EXPECT_EQ(config.upAppVersion, 3);
    EXPECT_EQ(config.blockAdsStr, "a, b");
    EXPECT_EQ(config.itemAdsConfigVersion, 12);
    EXPECT_TRUE(config.setBlockAds.empty());
    EXPECT_EQ(config.adsConfig, AdsConfig{});

    for (const char* bad : {R"({"upAppVersion": "abc"})", R"({"upAppVersion": "3.5"})",
                            R"({"itemAdsConfigVersion": "99999999999"})", R"({"adsConfigStr": {"a": 1}})", "[]",
                            "{"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(RemoteConfig::FromJson(bad), std::runtime_error);
    }
}

TEST_F(RemoteConfigTest, AdsConfigSurvivesARoundTripThroughJson) {
    AdsConfig c;
    c.timeStartToShowAppOpen = 0.3f;
    c.showAppOpenFirst = true;
    // An unset list differs from the default {60, 300}. The JSON must carry that absence, since a
    // field left out would come back as the default.
    c.listTimeStartToShowInterstitial.reset();
    std::optional<AdsConfig> back = AdsConfig::FromJson(c.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);
    EXPECT_NE(c.ToJson().find("\"timeStartToShowAppOpen\":0.3"), std::string::npos);
}
