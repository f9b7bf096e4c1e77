/*
 * Covers the static logging calls of KorvelSdk: what each one sends to the log client, what ad
 * logs pass on to analytics, and when the calls stay silent. The tests call the facade and read
 * the recorded logCalls and analytics events. Play and ad logs each depend on their own last-log
 * time, measured on unscaled time, so the clock has to be stepped or that time reset before a log
 * is expected. countPlay is shared state that goes into play, ad, event and purchase logs alike.
 */
#include <gtest/gtest.h>

#include "SdkTestSupport.h"

using namespace SdkTest;
using Korvel::GameLoggerAdsState;
using Korvel::GameLoggerAdsType;
using Korvel::GameLoggerLevelPlayState;
using Korvel::KorvelSdk;

class LogFacadeTest : public SdkFixture {
protected:
    void SetUp() override {
        SdkFixture::SetUp();
        // Both flags are set by hand, so the facade is open without running the real start-up.
        KorvelSdk::isInitialized = true;
        Korvel::FirebaseManager::firebaseInitialized = true;
        StepFrames(30);  // past the first 0.3 s, in which throttled logs are dropped
    }
};

TEST_F(LogFacadeTest, CallsAreSilentBeforeStartUp) {
    KorvelSdk::isInitialized = false;
    KorvelSdk::LogPlay(GameLoggerLevelPlayState::PLAY);
    KorvelSdk::LogAds(GameLoggerAdsType::INTERSTITIAL, GameLoggerAdsState::SHOW, "p");
    KorvelSdk::LogEvent("play");
    KorvelSdk().LogIAP(0.99, "USD", "gold");
    EXPECT_TRUE(logCalls.empty());
    EXPECT_TRUE(analytics->events().empty());
}

TEST_F(LogFacadeTest, EachLogAppendsItsPairsAfterTheCallersWithoutChangingThem) {
    const Korvel::KeyValues caller = {"mode", "Horror", "countPlay", 99};
    // A PLAY call raises this counter, but the WIN call below does not, which is why all four logs
    // report 4. The caller's own countPlay=99 is kept beside it, not overwritten.
    KorvelSdk::countPlay = 4;

    KorvelSdk::LogPlay(GameLoggerLevelPlayState::WIN, caller);
    KorvelSdk::LogAds(GameLoggerAdsType::REWARDED_INTER, GameLoggerAdsState::FAIL, "item_unlock", caller);
    KorvelSdk::LogEvent("game_mode", caller);
    KorvelSdk().LogIAP(1.5, "EUR", "pack");

    ASSERT_EQ(logCalls.size(), 4u);
    EXPECT_EQ(logCalls[0].eventName, "log_play");
    EXPECT_EQ(Pairs(logCalls[0].keyValues),
              (std::vector<std::string>{"mode=Horror", "countPlay=99", "countPlay=4", "state=WIN"}));
    EXPECT_EQ(logCalls[1].eventName, "log_ads");
    EXPECT_EQ(Pairs(logCalls[1].keyValues),
              (std::vector<std::string>{"mode=Horror", "countPlay=99", "type=REWARDED_INTER", "state=FAIL",
                                        "placement=item_unlock", "countPlay=4"}));
    EXPECT_EQ(logCalls[2].eventName, "log_evt");
    EXPECT_EQ(Pairs(logCalls[2].keyValues),
              (std::vector<std::string>{"mode=Horror", "countPlay=99", "eventName=game_mode", "countPlay=4"}));
    EXPECT_EQ(logCalls[3].eventName, "log_iap");
    EXPECT_EQ(Pairs(logCalls[3].keyValues), (std::vector<std::string>{"countPlay=4", "localizedPrice=1.5",
                                                                      "isoCurrencyCode=EUR", "productId=pack"}));
    // Types travel as made: the counter as a 32-bit integer, the price as a double.
    EXPECT_EQ(logCalls[0].keyValues[5].kind(), Korvel::LogValue::Kind::Int);
    // The list is flat, with names at even places and values at odd ones: countPlay, 4,
    // localizedPrice, 1.5 puts the price at index 3.
    EXPECT_EQ(logCalls[3].keyValues[3].kind(), Korvel::LogValue::Kind::Double);
    EXPECT_EQ(caller.size(), 4u);
}

TEST_F(LogFacadeTest, PlayAndAdLogsAreThrottledOnRealTimeEvenWhenGameTimeStands) {
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        Engine::Time::SetTimeScale(scale);
        // Starting both throttles from now makes the frame counts below hold for either pass,
        // whatever the earlier pass left behind.
        KorvelSdk::lastTimeLogPlay = KorvelSdk::lastTimeLogAds = static_cast<float>(Engine::Time::unscaledTime());
        const double gameTimeBefore = Engine::Time::time();
        // Frames to step before each call (1/60 s each) and whether the call gets through.
        struct Row {
            int frames;
            bool logged;
        };
        // At 1/60 s a frame, 10 + 10 frames make 0.33 s and pass the 0.3 s limit, while 10 + 7
        // make 0.28 s and do not. A dropped call does not restart the wait, or the third call
        // would come only 0.17 s after the second and be dropped too.
        const Row rows[] = {{0, false}, {10, false}, {10, true}, {10, false}, {7, false}, {3, true}, {20, true}};
        // The counter is not reset between passes; each pass adds its seven PLAY calls.
        const int countBefore = KorvelSdk::countPlay;
        int playCount = 0;
        for (const Row& row : rows) {
            StepFrames(row.frames);
            size_t before = logCalls.size();
            KorvelSdk::LogPlay(GameLoggerLevelPlayState::PLAY);
            ++playCount;
            KorvelSdk::LogAds(GameLoggerAdsType::INTERSTITIAL, GameLoggerAdsState::COMPLETE, "p");
            // Two logs at the same moment: the play and ad throttles do not block each other.
            EXPECT_EQ(logCalls.size() - before, row.logged ? 2u : 0u) << "after " << row.frames << " frames";
        }
        if (scale == 0.0f) {
            EXPECT_EQ(Engine::Time::time(), gameTimeBefore);
        }
        // Dropped plays still count.
        EXPECT_EQ(KorvelSdk::countPlay, countBefore + playCount);
    }
}

TEST_F(LogFacadeTest, FreeFormEventsAreNotThrottled) {
    KorvelSdk::LogEvent("play");
    KorvelSdk::LogEvent("play");
    EXPECT_EQ(logCalls.size(), 2u);
}

TEST_F(LogFacadeTest, OnlyShowsAndRewardedCompletionsReachAnalytics) {
    struct Row {
        GameLoggerAdsType type;
        GameLoggerAdsState state;
        const char* event;  // nullptr: none
    };
    const Row rows[] = {
        {GameLoggerAdsType::INTERSTITIAL, GameLoggerAdsState::SHOW, "ad_show_interstitial"},
        {GameLoggerAdsType::INTERSTITIAL, GameLoggerAdsState::COMPLETE, nullptr},
        {GameLoggerAdsType::REWARDED, GameLoggerAdsState::SHOW, "ad_show_rewarded"},
        {GameLoggerAdsType::REWARDED, GameLoggerAdsState::COMPLETE, "ad_complete_rewarded"},
        {GameLoggerAdsType::REWARDED, GameLoggerAdsState::FAIL, nullptr},
        {GameLoggerAdsType::REWARDED_INTER, GameLoggerAdsState::SHOW, nullptr},
        {GameLoggerAdsType::OPEN_ADS, GameLoggerAdsState::SHOW, nullptr},
    };
    for (const Row& row : rows) {
        // No frames are stepped in this loop, so the throttle is opened by hand; with the clock at
        // about 0.5 s, -1 counts as 1.5 s ago.
        KorvelSdk::lastTimeLogAds = -1;
        size_t events = analytics->events().size();
        size_t logs = logCalls.size();
        KorvelSdk::LogAds(row.type, row.state, "p");
        // The log client receives every row, including those that do not reach analytics.
        EXPECT_EQ(logCalls.size(), logs + 1);
        auto all = analytics->events();
        if (!row.event) {
            EXPECT_EQ(all.size(), events) << Korvel::ToString(row.type) << "/" << Korvel::ToString(row.state);
            continue;
        }
        ASSERT_EQ(all.size(), events + 1);
        EXPECT_EQ(all.back().name, row.event);
        ASSERT_EQ(all.back().parameters.size(), 1u);
        EXPECT_EQ(all.back().parameters[0].name, "success");
        EXPECT_EQ(std::get<int64_t>(all.back().parameters[0].value), 1);
    }
}

TEST_F(LogFacadeTest, SocketQueriesAnswerNothingAtOnceWithoutASocketClient) {
    int answers = 0;
    // Each lambda adds one only for a null answer, and no frame is stepped, so a total of 5 proves
    // that all five callbacks ran with null before the check.
    KorvelSdk::GetMyUserInfo({"name"}, [&](const auto* info) { answers += info == nullptr; });
    KorvelSdk::GetUserInfo(std::string("u1"), {"name"}, [&](const auto* info) { answers += info == nullptr; });
    KorvelSdk::GetTopRank(1, 10, {"name"}, [&](const auto* board) { answers += board == nullptr; });
    KorvelSdk::GetNearbyMyRank(1, 2, 2, {"name"}, [&](const auto* rank) { answers += rank == nullptr; });
    KorvelSdk::GetMyRank(1, {"name"}, [&](const auto* rank) { answers += rank == nullptr; });
    KorvelSdk::UpdateUserInfo({"level", 3});
    EXPECT_EQ(answers, 5);
    EXPECT_TRUE(logCalls.empty());
}
