/*
 * Exercises the rules that decide whether an ad may be shown: install age, time since the last
 * full-screen ad, blocked placements, removed ads, free mode and the remote upAppVersion switch. A
 * typical test installs a fake provider, sets the install age and last show time, asks
 * KorvelAdsSdk for an ad, then counts what reached the provider and what the callback was told. A
 * refused full-screen ad runs its callback at once; a shown one waits until the test closes it.
 * The settings are shared static state, so a table row has to set again what an earlier row
 * changed.
 */
#include <gtest/gtest.h>

#include "SdkTestSupport.h"

using namespace SdkTest;
using Korvel::AdsConfig;
using Korvel::KorvelAdsSdk;
using Korvel::RemoteConfig;

class PacingTest : public SdkFixture {
protected:
    // Looks up the record on every call because a load can replace CONFIG, and a reference kept
    // across that would go stale.
    RemoteConfig& Config() { return *RemoteConfig::CONFIG; }
};

TEST_F(PacingTest, InterstitialsWaitForInstallAgeAndKeepTheirTierGap) {
    struct Row {
        int64_t installAge;
        float sinceLast;  // game seconds since the last full-screen ad
        bool removeAds;
        bool shown;
    };
    // Interstitials need an age of 60 s, yet at exactly 60 the gap is still 60 s: the 40 s tier
    // begins above 60 and the 22 s tier above 300. So 41 s is enough at age 61, and 23 s is enough
    // at 301.
    const Row rows[] = {
        {59, 1000, false, false}, {60, 59, false, false}, {60, 61, false, true}, {61, 39, false, false}, {61, 41, false, true},
        {299, 39, false, false},  {301, 21, false, false},  {301, 23, false, true}, {5000, 23, false, true},
        {61, 1000, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("age " + std::to_string(row.installAge) + " gap " + std::to_string(row.sinceLast));
        FakeAdsManager& provider = InstallAds();
        SetInstallAge(row.installAge);
        KorvelAdsSdk::SetRemoveAds(row.removeAds);
        // The last show time is moved back from the current game time, so no frames have to be
        // stepped; it may be negative.
        KorvelAdsSdk::SetLastTimeShowInterForTests(static_cast<float>(Engine::Time::time()) - row.sinceLast);

        int closed = 0;
        EXPECT_EQ(KorvelAdsSdk::CheckNeedShowInterstitial(), row.shown);
        EXPECT_EQ(KorvelAdsSdk::ShowInterstitial([&] { ++closed; }, "Gameplay_Button_Item"), row.shown);
        EXPECT_EQ(provider.interstitialShows, row.shown ? 1 : 0);
        // Refused: the callback runs at once; shown: when the ad closes.
        EXPECT_EQ(closed, row.shown ? 0 : 1);
        if (row.shown) {
            provider.CloseInterstitial();
            EXPECT_EQ(closed, 1);
        }
    }
}

TEST_F(PacingTest, ARefusedGapIsExplainedInTheDebugLog) {
    InstallAds();
    SetInstallAge(61);
    // Age 61 asks for 40 s, so 39 s falls one short. The clock is near zero here, which makes -39
    // mean 39 s ago.
    KorvelAdsSdk::SetLastTimeShowInterForTests(-39);
    EXPECT_FALSE(KorvelAdsSdk::ShowInterstitial("p"));
    EXPECT_TRUE(Logged(Engine::LogLevel::Debug,
                       "Interstitial not show: Time diff to last interstitial show time is not enough 39s"));
}

TEST_F(PacingTest, ShownInterstitialIsLoggedAndItsCloseRestartsTheGap) {
    Korvel::KorvelSdk::isInitialized = true;
    // One second of frames takes the ad log past its 0.3 s throttle, or the SHOW log would be
    // dropped. The two seconds before the close do the same for COMPLETE.
    StepFrames(60);
    FakeAdsManager& provider = InstallAds();
    SetInstallAge(1000);
    KorvelAdsSdk::SetLastTimeShowInterForTests(-100);

    ASSERT_TRUE(KorvelAdsSdk::ShowInterstitial("Gameplay_Button_Item", {"level", 2}));
    // The time is stamped on showing and again on closing, so a long ad does not use up the gap
    // that follows it.
    EXPECT_FLOAT_EQ(KorvelAdsSdk::lastTimeShowInter(), static_cast<float>(Engine::Time::time()));
    StepFrames(120);  // the ad stays on screen for two seconds
    provider.CloseInterstitial();
    EXPECT_FLOAT_EQ(KorvelAdsSdk::lastTimeShowInter(), static_cast<float>(Engine::Time::time()));

    ASSERT_EQ(logCalls.size(), 2u);
    EXPECT_EQ(Pairs(logCalls[0].keyValues), (std::vector<std::string>{"level=2", "type=INTERSTITIAL", "state=SHOW",
                                                                      "placement=Gameplay_Button_Item", "countPlay=0"}));
    EXPECT_EQ(Pairs(logCalls[1].keyValues)[2], "state=COMPLETE");
    // Right after the close the next one waits for the gap.
    EXPECT_FALSE(KorvelAdsSdk::ShowInterstitial("Gameplay_Button_Item"));
}

TEST_F(PacingTest, GapTiers) {
    struct Row {
        std::optional<std::vector<float>> starts;
        std::optional<std::vector<float>> gaps;
        int64_t installAge;
        float gap;
    };
    const std::vector<float> defaultStarts{60, 300}, defaultGaps{40, 22};
    // The tier is the last start below the age, and it picks the gap at the same index: age 100
    // picks 0 and gives 40, age 500 picks 1 and gives 22. Age 901 picks 2, where there is no gap,
    // so the last one is used. Up to the first start, with no starts, or with either list absent,
    // the answer is 60 s.
    const Row rows[] = {
        {defaultStarts, defaultGaps, 30, 60},
        {defaultStarts, defaultGaps, 60, 60},
        {defaultStarts, defaultGaps, 61, 40},
        {defaultStarts, defaultGaps, 301, 22},
        {std::vector<float>{60, 300, 900}, defaultGaps, 901, 22},
        {std::vector<float>{60, 300, 900}, defaultGaps, 500, 22},
        {std::vector<float>{60, 300, 900}, defaultGaps, 100, 40},
        {std::vector<float>{}, defaultGaps, 1000, 60},
        {std::nullopt, defaultGaps, 1000, 60},
        {defaultStarts, std::nullopt, 1000, 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("age " + std::to_string(row.installAge));
        SetInstallAge(row.installAge);
        Config().adsConfig->listTimeStartToShowInterstitial = row.starts;
        Config().adsConfig->listTimeBetweenShowInterstitial = row.gaps;
        EXPECT_FLOAT_EQ(Config().GetTimeBetweenShowInterstitial(), row.gap);
    }
    // This comes after the loop because the rows write through adsConfig. Without it both times
    // fall back to 60 s.
    Config().adsConfig.reset();
    EXPECT_FLOAT_EQ(Config().GetTimeBetweenShowInterstitial(), 60);
    EXPECT_FLOAT_EQ(Config().GetTimeStartToShowInterstitial(), 60);
}

TEST_F(PacingTest, BlockedPlacementGrantsTheRewardWithoutAnAdAndRefusesTheRest) {
    FakeAdsManager& provider = InstallAds();
    SetInstallAge(1000);
    KorvelAdsSdk::SetLastTimeShowInterForTests(-1000);
    Config().setBlockAds = {"blocked"};

    int closed = 0;
    EXPECT_FALSE(KorvelAdsSdk::ShowInterstitial([&] { ++closed; }, "blocked"));
    EXPECT_EQ(closed, 1);
    std::optional<bool> reward;
    KorvelAdsSdk::ShowRewarded([&](bool r) { reward = r; }, "blocked");
    EXPECT_EQ(reward, true);
    EXPECT_FALSE(KorvelAdsSdk::ShowMREC("blocked", Korvel::AdsViewPosition::Centered));
    EXPECT_EQ(provider.interstitialShows + provider.rewardedShows + provider.mrecShows, 0);

    EXPECT_TRUE(KorvelAdsSdk::ShowMREC("open", Korvel::AdsViewPosition::Centered));
    EXPECT_EQ(provider.mrecShows, 1);
}

TEST_F(PacingTest, FreeAdsCompleteFullScreenAdsWithoutShowingAny) {
    FakeAdsManager& provider = InstallAds();
    Korvel::KorvelConfig::Require().freeAds = true;
    SetInstallAge(0);

    int closed = 0;
    // The return is true though no ad was shown, and the callback has already run; age 0 would
    // otherwise refuse. CheckNeedShowInterstitial still gives false, so the two answers differ in
    // this mode.
    EXPECT_TRUE(KorvelAdsSdk::ShowInterstitial([&] { ++closed; }, "p"));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(KorvelAdsSdk::CheckNeedShowInterstitial());
    std::optional<bool> reward;
    KorvelAdsSdk::ShowRewarded([&](bool r) { reward = r; }, "p");
    EXPECT_EQ(reward, true);
    EXPECT_FALSE(KorvelAdsSdk::ShowMREC("p", Korvel::AdsViewPosition::TopCenter));
    EXPECT_EQ(provider.interstitialShows + provider.rewardedShows + provider.mrecShows, 0);

    // Banners and app-open ads keep their own rules.
    KorvelAdsSdk::ShowBanner();
    EXPECT_EQ(provider.bannerShows, 1);
    KorvelAdsSdk::ShowAppOpen(nullptr);
    EXPECT_EQ(provider.appOpenShows, 1);
}

TEST_F(PacingTest, UpAppVersionTurnsOffInterstitialsAndBannersOnly) {
    // Version 1.105 gives 105. A positive upAppVersion at or below that, such as 104 or 105, turns
    // the two formats off; 106 is above it, and 0 or -1 sets no limit.
    Korvel::AppUtils::SetVersionForTests("1.105");
    SetInstallAge(1000);
    struct Row {
        int upAppVersion;
        bool interstitialsAndBanners;
    };
    for (Row row : {Row{105, false}, Row{104, false}, Row{106, true}, Row{0, true}, Row{-1, true}}) {
        SCOPED_TRACE("upAppVersion " + std::to_string(row.upAppVersion));
        FakeAdsManager& provider = InstallAds();
        KorvelAdsSdk::SetLastTimeShowInterForTests(-1000);
        Config().upAppVersion = row.upAppVersion;

        EXPECT_EQ(KorvelAdsSdk::ShowInterstitial("p"), row.interstitialsAndBanners);
        EXPECT_EQ(KorvelAdsSdk::IsBannerOKToShow(), row.interstitialsAndBanners);
        KorvelAdsSdk::ShowBanner();
        EXPECT_EQ(provider.bannerShows, row.interstitialsAndBanners ? 1 : 0);

        EXPECT_TRUE(KorvelAdsSdk::ShowMREC("p", Korvel::AdsViewPosition::BottomCenter));
        KorvelAdsSdk::ShowRewarded(nullptr, "p");
        EXPECT_EQ(provider.rewardedShows, 1);
        // An interstitial shown above has stamped the current time; 0 lies in the range that does
        // not hold back an app-open ad.
        KorvelAdsSdk::SetLastTimeShowInterForTests(0);
        KorvelAdsSdk::ShowAppOpen(nullptr);
        EXPECT_EQ(provider.appOpenShows, 1);
    }
}

TEST_F(PacingTest, RewardedOutcomeComesFromTheProviderAndIgnoresTimeRules) {
    Korvel::KorvelSdk::isInitialized = true;
    StepFrames(30);
    SetInstallAge(0);
    // Age 0 and removed ads would each stop an interstitial, but neither holds back a rewarded ad.
    KorvelAdsSdk::SetRemoveAds(true);
    for (bool earned : {true, false}) {
        SCOPED_TRACE(earned ? "earned" : "closed early");
        FakeAdsManager& provider = InstallAds();
        logCalls.clear();
        Korvel::KorvelSdk::lastTimeLogAds = -1;
        std::optional<bool> reward;
        KorvelAdsSdk::ShowRewarded([&](bool r) { reward = r; }, "item_unlock");
        ASSERT_EQ(provider.rewardedShows, 1);
        EXPECT_FALSE(reward.has_value());
        StepFrames(60);
        provider.CloseRewarded(earned);
        EXPECT_EQ(reward, earned);
        ASSERT_EQ(logCalls.size(), 2u);
        EXPECT_EQ(Pairs(logCalls[1].keyValues)[1], earned ? "state=COMPLETE" : "state=FAIL");
    }
    // Not ready: false at once.
    FakeAdsManager& provider = InstallAds();
    provider.rewardedReady = false;
    std::optional<bool> reward;
    KorvelAdsSdk::ShowRewarded([&](bool r) { reward = r; }, "item_unlock");
    EXPECT_EQ(reward, false);
}

TEST_F(PacingTest, AppOpenKeepsItsDistanceFromAFullScreenAd) {
    Engine::TimeControl::UseVirtualClock(true, 0.25f);
    FakeAdsManager& provider = InstallAds();
    SetInstallAge(1000);

    // A rewarded video that ends at game time 100.
    KorvelAdsSdk::ShowRewarded(nullptr, "p");
    StepToGameTime(100);
    // The distance is counted from the end of the rewarded ad: at 120 it is 20 s and refused, at
    // 131 it is 31 s and allowed.
    provider.CloseRewarded(true);
    ASSERT_FLOAT_EQ(KorvelAdsSdk::lastTimeShowInter(), 100);

    StepToGameTime(120);
    int completed = 0;
    KorvelAdsSdk::ShowAppOpen([&] { ++completed; });
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(provider.appOpenShows, 0);
    EXPECT_TRUE(Logged(Engine::LogLevel::Debug,
                       "AppOpen not show: Time diff to last interstitial show time is not enough 20s"));

    StepToGameTime(131);
    KorvelAdsSdk::ShowAppOpen([&] { ++completed; });
    EXPECT_EQ(provider.appOpenShows, 1);
    EXPECT_EQ(completed, 1) << "the callback waits for the close";
    // The slot is emptied before the stored callback is called, so the fake no longer holds a
    // pending ad while it runs.
    std::exchange(provider.pendingAppOpen, nullptr)();
    EXPECT_EQ(completed, 2);

    // A recorded time of 15 s or less never blocks.
    KorvelAdsSdk::SetLastTimeShowInterForTests(15);
    KorvelAdsSdk::ShowAppOpen(nullptr);
    EXPECT_EQ(provider.appOpenShows, 2);

    // Too young an install for app-open ads.
    Config().adsConfig->timeStartToShowAppOpen = 2000;
    // With the last show time out of the way, only the age of 1000 against the required 2000 can
    // refuse.
    KorvelAdsSdk::SetLastTimeShowInterForTests(0);
    KorvelAdsSdk::ShowAppOpen([&] { ++completed; });
    EXPECT_EQ(completed, 3);
    EXPECT_EQ(provider.appOpenShows, 2);
}

TEST_F(PacingTest, WithoutAProviderEveryShowReportsNotShown) {
    // Age and gap are generous, so the absent provider alone causes the refusals, and the
    // callbacks still have to run.
    SetInstallAge(1000);
    KorvelAdsSdk::SetLastTimeShowInterForTests(-1000);
    int closed = 0;
    EXPECT_FALSE(KorvelAdsSdk::ShowInterstitial([&] { ++closed; }, "p"));
    std::optional<bool> reward;
    KorvelAdsSdk::ShowRewarded([&](bool r) { reward = r; }, "p");
    KorvelAdsSdk::ShowAppOpen([&] { ++closed; });
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(reward, false);
    EXPECT_FALSE(KorvelAdsSdk::ShowMREC("p", Korvel::AdsViewPosition::Centered));
    EXPECT_FALSE(KorvelAdsSdk::IsRewardedReady());
    EXPECT_FALSE(KorvelAdsSdk::IsInterstitialReady());
    KorvelAdsSdk::ShowBanner();
    KorvelAdsSdk::HideBanner();
    KorvelAdsSdk::HideMREC();
}

TEST_F(PacingTest, BannerAndMrecWaitForTheirInstallAge) {
    FakeAdsManager& provider = InstallAds();
    Config().adsConfig->timeStartToShowBanner = 100;
    Config().adsConfig->timeStartToShowMREC = 200;
    SetInstallAge(150);
    EXPECT_TRUE(KorvelAdsSdk::IsBannerOKToShow());
    EXPECT_FALSE(KorvelAdsSdk::IsMRECOKToShow());
    SetInstallAge(99);
    EXPECT_FALSE(KorvelAdsSdk::IsBannerOKToShow());
    KorvelAdsSdk::ShowBanner();
    EXPECT_EQ(provider.bannerShows, 0);
    SetInstallAge(1000);
    // Age 1000 is past both starts, so the refusals below come from removed ads alone.
    KorvelAdsSdk::SetRemoveAds(true);
    EXPECT_FALSE(KorvelAdsSdk::IsBannerOKToShow());
    EXPECT_FALSE(KorvelAdsSdk::IsMRECOKToShow());
}
