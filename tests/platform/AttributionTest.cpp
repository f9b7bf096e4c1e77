// The attribution stand-in: start with a token, events and ad revenue as JSON
// lines, and the install's device id answered later and kept.

#include <regex>

#include "StandInFixture.h"
#include "engine/Content.h"

using namespace Platform;

namespace {

class AttributionTest : public StandInFixture {
protected:
    static void Started() {
        Attribution::Start({"app-token-1234", AttributionEnvironment::Production, AttributionLogLevel::Suppress});
    }
    std::string DeviceId() {
        std::optional<std::string> id;
        Attribution::GetDeviceId([&](const std::string& answer) { id = answer; });
        EXPECT_FALSE(id) << "answered at once";
        Frame();
        EXPECT_TRUE(id);
        // The fallback text keeps a missing answer from passing for the empty id, which is a real
        // answer before the start or when the id is withheld.
        return id.value_or("<none>");
    }
};

TEST_F(AttributionTest, RecordsStartEventsAndAdRevenueAsJsonLines) {
    AttributionEvent early("abc123");
    Attribution::TrackEvent(early);  // before start: dropped
    Attribution::Start({"", AttributionEnvironment::Production, AttributionLogLevel::Suppress});
    EXPECT_FALSE(Attribution::isStarted());

    Started();
    ASSERT_TRUE(Attribution::isStarted());
    AttributionEvent event("abc123");
    event.AddCallbackParameter("level", "3");
    event.AddCallbackParameter("mode", "normal");
    event.AddCallbackParameter("level", "4");  // keeps its place, takes the new value
    event.AddCallbackParameter("", "ignored");
    event.SetRevenue(0.99, "USD");
    Attribution::TrackEvent(event);
    AdRevenueRecord revenue("mediation_source");
    revenue.SetRevenue(0.0015, "USD");
    revenue.adRevenueNetwork = "Net";
    revenue.adRevenueUnit = "unit-1";
    revenue.adRevenuePlacement = "home";
    Attribution::TrackAdRevenue(revenue);

    auto lines = ReadJsonLines(Attribution::recordsFilePath());
    // Five Start and Track calls give three lines: the early event and the start with an empty
    // token leave none.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["kind"], "start");
    EXPECT_EQ(lines[0]["environment"], "production");
    EXPECT_EQ(lines[0]["logLevel"], "suppress");
    EXPECT_EQ(lines[0]["appToken"], "****1234");  // never in clear
    EXPECT_EQ(lines[1]["kind"], "event");
    EXPECT_EQ(lines[1]["eventToken"], "abc123");
    EXPECT_EQ(lines[1]["callbackParameters"].dump(), R"({"level":"4","mode":"normal"})");
    EXPECT_EQ(lines[1]["revenue"], 0.99);
    EXPECT_EQ(lines[1]["currency"], "USD");
    EXPECT_EQ(lines[2]["kind"], "ad_revenue");
    EXPECT_EQ(lines[2]["source"], "mediation_source");
    EXPECT_EQ(lines[2]["revenue"], 0.0015);
    EXPECT_EQ(lines[2]["network"], "Net");
    EXPECT_EQ(lines[2]["unit"], "unit-1");
    EXPECT_EQ(lines[2]["placement"], "home");
}

TEST_F(AttributionTest, DeviceIdIsAnsweredLaterAndStableForTheInstall) {
    EXPECT_EQ(DeviceId(), "");  // not started
    Started();
    std::string id = DeviceId();
    // The form of a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or
    // b.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    EXPECT_EQ(DeviceId(), id);

    // Next run of the same install.
    Attribution::ResetForTests();
    Started();
    EXPECT_EQ(DeviceId(), id);

    // Another install (a fresh data folder) gets another id.
    std::filesystem::remove_all(DataFile("platform"));
    Attribution::ResetForTests();
    Started();
    EXPECT_NE(DeviceId(), id);
}

TEST_F(AttributionTest, SettingsCanWithholdTheDeviceId) {
    Engine::Content::SetRoot(TEST_CONTENT_DIR);
    Started();  // reads the settings asset, which withholds it
    // The fixture leaves the content root alone, so it is cleared here to keep these settings out
    // of later tests.
    Engine::Content::SetRoot({});
    EXPECT_EQ(DeviceId(), "");
}

}  // namespace
