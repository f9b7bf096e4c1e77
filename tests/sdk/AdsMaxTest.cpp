// The ad-mediation adapter: reload back-off on the real clock, the rewarded
// outcome, close callbacks, kinds switched off by empty units, and paid
// impressions forwarded to analytics and attribution.

#include <optional>
#include <string>
#include <vector>

#include "AdsMaxFixture.h"

using namespace SdkTest;
using Korvel::AdsMax;
using Platform::AdNetwork;

namespace {

class AdsMaxTest : public AdsMaxFixture {};

TEST(AdsMaxRetryDelay, DoublesUpToSixtyFourSeconds) {
    // The delay is 2 to the power n, with n held at 6: n = 3 gives 8, and 6, 7 and 8 each give 64.
    // The first failure counts as n = 1, so an adapter starts at 2 s, not 1.
    const float expected[] = {1, 2, 4, 8, 16, 32, 64, 64, 64};
    for (int n = 0; n < 9; ++n) EXPECT_EQ(AdsMax::RetryDelaySeconds(n), expected[n]) << "n = " << n;
}

// Each failed load is followed by the next request after 2, 4, 8 s of real
// time while the game is stopped; a success then starts the back-off over.
TEST_F(AdsMaxTest, FailedLoadsRetryWithBackOffInRealTimeWhileTheGameIsStopped) {
    Engine::Time::SetTimeScale(0);
    AdNetwork::FailNextLoads(UNITS.interstitial, 3);
    double failedAt = 0;
    // Added before the adapter is made, so that the first failure is timed too.
    AdNetwork::interstitialEvents().eventLoadFailed.Add(
        Engine::Listener<const std::string&, const Platform::AdError&>::Make(
            this, "t", [&](const std::string&, const Platform::AdError&) { failedAt = Engine::Time::unscaledTime(); }));
    AdsMax& ads = Adapter();
    EXPECT_EQ(ads.interstitialRetryAttempt(), 1);

    // Steps frames until the request count moves and returns the time since the last failure. It
    // relies on the new request failing in a later frame: were failedAt already renewed, the
    // result would be near 0. The 1000 s bound ends the loop if no request comes.
    auto nextLoadAfter = [&] {
        int before = AdNetwork::loadRequestCount(UNITS.interstitial);
        while (AdNetwork::loadRequestCount(UNITS.interstitial) == before && Engine::Time::unscaledTime() < 1000)
            Frames(1);
        return Engine::Time::unscaledTime() - failedAt;
    };
    constexpr double FRAME = 1.0 / 60;
    for (double delay : {2.0, 4.0, 8.0}) {
        SCOPED_TRACE(delay);
        // A retry is noticed on a frame, hence the slack of one and a half frames, 25 ms. The
        // three planned failures give the waits 2, 4 and 8, and the request after the 8 succeeds.
        EXPECT_NEAR(nextLoadAfter(), delay, 1.5 * FRAME);
    }
    Frames(2);
    EXPECT_EQ(ads.interstitialRetryAttempt(), 0);
    EXPECT_TRUE(ads.IsInterstitialReady());

    // Shown and closed, the reload fails once more: back to 2 s.
    AdNetwork::FailNextLoads(UNITS.interstitial, 1);
    // This show uses the ad already loaded; the planned failure falls on the reload after the
    // close.
    ads.ShowInterstitial(nullptr);
    RealSeconds(1.1);
    CloseAd();
    EXPECT_EQ(ads.interstitialRetryAttempt(), 1);
    EXPECT_NEAR(nextLoadAfter(), 2.0, 1.5 * FRAME);
}

TEST_F(AdsMaxTest, RewardedLoadsBackOffOnTheirOwnCounter) {
    AdNetwork::FailNextLoads(UNITS.rewarded, 7);
    AdsMax& ads = Adapter();
    // Six waits add up to 126 s and end in the seventh failure; the extra second lets it arrive
    // and starts on the seventh wait.
    RealSeconds(2 + 4 + 8 + 16 + 32 + 64 + 1);
    EXPECT_EQ(ads.rewardedRetryAttempt(), 7);
    EXPECT_EQ(ads.interstitialRetryAttempt(), 0);
    int before = AdNetwork::loadRequestCount(UNITS.rewarded);
    // One second of the 64 has passed, so 63 more run up to the end of the wait without a request,
    // and the next 1.1 s must bring just one.
    RealSeconds(63);
    EXPECT_EQ(AdNetwork::loadRequestCount(UNITS.rewarded), before);  // the seventh retry waits 64 s
    RealSeconds(1.1);
    EXPECT_EQ(AdNetwork::loadRequestCount(UNITS.rewarded), before + 1);
}

// The outcome is true only when the reward came before the close.
TEST_F(AdsMaxTest, RewardedOutcomeFollowsTheOrderOfRewardAndClose) {
    struct Case {
        const char* name;
        std::vector<char> order;  // 'r' reward received, 'h' hidden
        bool outcome;
    };
    const Case cases[] = {
        {"reward then close", {'r', 'h'}, true},
        {"close without reward", {'h'}, false},
        {"close then reward", {'h', 'r'}, false},
    };
    // Driven by the handlers alone: the stand-in never has a rewarded ad to put on screen.
    AdNetwork::FailNextLoads(UNITS.rewarded, 1000);
    AdsMax& ads = Adapter();
    const Platform::AdInfo info;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> outcomes;
        // No ad can be shown, yet the callback must be kept for the handlers to answer.
        ads.ShowRewarded([&](bool success) { outcomes.push_back(success); });
        for (char step : c.order) {
            if (step == 'r') ads.Rewarded_OnAdReceivedReward(UNITS.rewarded, {"coins", 1}, info);
            else ads.Rewarded_OnAdHidden(UNITS.rewarded, info);
        }
        // Comparing the whole list also checks the number of calls: in the last case the close
        // answers false and the late reward must not add a second outcome.
        EXPECT_EQ(outcomes, std::vector<bool>{c.outcome});
    }
}

TEST_F(AdsMaxTest, RewardedWatchedToTheEndUnlocksAndClosedEarlyDoesNot) {
    AdsMax& ads = Adapter();
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched);
        ASSERT_TRUE(ads.IsRewardedReady());
        std::optional<bool> outcome;
        ads.ShowRewarded([&](bool success) { outcome = success; });
        // The rewarded countdown is 2 s, so 2.1 passes it and 1.0 does not.
        RealSeconds(watched ? 2.1 : 1.0);
        CloseAd();
        // An empty optional differs from false as well, so a callback that did not run fails
        // either round.
        EXPECT_EQ(outcome, watched);
        Frames(2);  // reloaded after the close
    }
}

TEST_F(AdsMaxTest, OnlyTheLatestInterstitialCallbackRunsAndADisplayFailureRunsNone) {
    AdsMax& ads = Adapter();
    std::vector<std::string> closed;
    ads.ShowInterstitial([&] { closed.push_back("first"); });
    ads.ShowInterstitial([&] { closed.push_back("second"); });
    RealSeconds(1.1);
    CloseAd();
    EXPECT_EQ(closed, std::vector<std::string>{"second"});
    EXPECT_TRUE(ads.IsInterstitialReady());  // loaded again after the close

    // Counted after the reload that followed the close, so the one request more below belongs to
    // the display failure.
    int loads = AdNetwork::loadRequestCount(UNITS.interstitial);
    AdNetwork::FailNextDisplays(UNITS.interstitial, 1);
    ads.ShowInterstitial([&] { closed.push_back("failed"); });
    Frames(1);
    EXPECT_EQ(closed, std::vector<std::string>{"second"});
    EXPECT_EQ(AdNetwork::loadRequestCount(UNITS.interstitial), loads + 1);  // reloaded at once
}

TEST_F(AdsMaxTest, AddedCallbacksRunBesideTheShownOneUntilTheNextShow) {
    AdsMax& ads = Adapter();
    int shown = 0, added = 0;
    Engine::Listener<> extra = Engine::Listener<>::Make(this, "extra", [&] { ++added; });
    ads.ShowInterstitial([&] { ++shown; });
    ads.AddInterstitialClosed(extra);
    ads.Interstitial_OnAdHidden(UNITS.interstitial, {});
    ads.RemoveInterstitialClosed(extra);
    ads.Interstitial_OnAdHidden(UNITS.interstitial, {});
    // The callback given to the show survives a close: the first hidden call runs both, the
    // second, after the removal, runs it alone.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(added, 1);
}

TEST_F(AdsMaxTest, ACloseCallbackThatThrowsStillReloads) {
    AdsMax& ads = Adapter();
    ads.ShowInterstitial([] { throw std::runtime_error("game failed"); });
    int loads = AdNetwork::loadRequestCount(UNITS.interstitial);
    // The exception passes through the handler, but the reload has to be requested all the same,
    // or one failing callback would leave the adapter without a next interstitial.
    EXPECT_THROW(ads.Interstitial_OnAdHidden(UNITS.interstitial, {}), std::runtime_error);
    EXPECT_EQ(AdNetwork::loadRequestCount(UNITS.interstitial), loads + 1);
}

TEST_F(AdsMaxTest, EachFullScreenKindCountsAsShowingFromItsShowUntilItCloses) {
    AdsMax& ads = Adapter();
    const std::function<void()> shows[] = {[&] { ads.ShowInterstitial(nullptr); },
                                           [&] { ads.ShowRewarded(nullptr); },
                                           [&] { ads.ShowAppOpen(nullptr); }};
    for (const auto& show : shows) {
        ASSERT_FALSE(ads.IsShowingFullScreen());
        show();
        // No frame runs between the show and this check, so the state has to change within the
        // call.
        EXPECT_TRUE(ads.IsShowingFullScreen());
        RealSeconds(2.1);  // past every countdown: the close button works
        CloseAd();
        EXPECT_FALSE(ads.IsShowingFullScreen());
        Frames(2);
    }
}

TEST_F(AdsMaxTest, EmptyUnitsSwitchTheirKindsOff) {
    AdsMax& ads = Adapter({});
    EXPECT_FALSE(ads.IsInterstitialReady());
    EXPECT_FALSE(ads.IsRewardedReady());
    EXPECT_EQ(AdNetwork::loadRequestCount(""), 0);
    bool closed = false;
    // A kind that is off still answers its close callback, so a game waiting on it goes on; an ad
    // merely not loaded does not, as the next test shows.
    ads.ShowAppOpen([&] { closed = true; });
    EXPECT_TRUE(closed);  // at once
    ads.ShowMREC(Korvel::AdsViewPosition::Centered);
    Frames(2);
    EXPECT_FALSE(AdNetwork::isViewVisible(""));
    EXPECT_TRUE(analytics->events().empty());
}

TEST_F(AdsMaxTest, AppOpenShowsWhenReadyAndOnlyLoadsWhenNot) {
    AdsMax& ads = Adapter();
    int closed = 0;
    AdNetwork::FailNextLoads(UNITS.appOpen, 1);  // the reload after this show
    ads.ShowAppOpen([&] { ++closed; });
    ASSERT_TRUE(AdNetwork::isShowingFullScreen());
    RealSeconds(1.1);
    CloseAd();
    EXPECT_EQ(closed, 1);
    ASSERT_FALSE(AdNetwork::IsAppOpenReady(UNITS.appOpen));

    // Not ready: a load starts, nothing shows and the callback is not run.
    int loads = AdNetwork::loadRequestCount(UNITS.appOpen);
    ads.ShowAppOpen([&] { ++closed; });
    Frames(2);
    EXPECT_FALSE(AdNetwork::isShowingFullScreen());
    EXPECT_EQ(closed, 1);
    // The single planned failure is spent, so this load succeeds.
    EXPECT_EQ(AdNetwork::loadRequestCount(UNITS.appOpen), loads + 1);
    EXPECT_TRUE(AdNetwork::IsAppOpenReady(UNITS.appOpen));
}

// One "ad_impression" event and one ad-revenue record per paid impression, for
// full-screen ads and views alike.
TEST_F(AdsMaxTest, PaidImpressionsReachAnalyticsAndAttribution) {
    AdsMax& ads = Adapter();
    ads.ShowInterstitial(nullptr);
    Frames(1);
    ads.ShowBanner();
    Frames(1);
    ads.ShowMREC(Korvel::AdsViewPosition::BottomLeft);
    Frames(1);
    EXPECT_TRUE(AdNetwork::isViewVisible(UNITS.banner));
    EXPECT_TRUE(AdNetwork::isViewVisible(UNITS.mrec));

    auto events = analytics->events();
    ASSERT_EQ(events.size(), 3u);
    std::vector<std::string> units;
    for (const auto& e : events) {
        EXPECT_EQ(e.name, "ad_impression");
        ASSERT_EQ(e.parameters.size(), 6u);
        std::vector<std::string> names;
        for (const auto& p : e.parameters) names.push_back(p.name);
        // The order is checked first because the values below are read by position; std::get also
        // throws if a value has another type.
        EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value",
                                                   "currency"}));
        EXPECT_EQ(std::get<std::string>(e.parameters[0].value), "AppLovin");
        EXPECT_EQ(std::get<std::string>(e.parameters[1].value), "Net");
        units.push_back(std::get<std::string>(e.parameters[2].value));
        EXPECT_EQ(std::get<std::string>(e.parameters[3].value), "");  // the placement; shows name none
        EXPECT_EQ(std::get<double>(e.parameters[4].value), 0.004);
        EXPECT_EQ(std::get<std::string>(e.parameters[5].value), "USD");
    }
    EXPECT_EQ(units, (std::vector<std::string>{UNITS.interstitial, UNITS.banner, UNITS.mrec}));

    ASSERT_EQ(attribution->adRevenues.size(), 3u);
    // The second record is the banner's, as the impressions arrive in the order of the shows.
    const Platform::AdRevenueRecord& r = attribution->adRevenues[1];
    EXPECT_EQ(r.source(), "applovin_max_sdk");
    EXPECT_EQ(r.revenue(), 0.004);
    EXPECT_EQ(r.currency(), "USD");
    EXPECT_EQ(r.adRevenueNetwork, "Net");
    EXPECT_EQ(r.adRevenueUnit, UNITS.banner);
    EXPECT_EQ(r.adRevenuePlacement, "");

    // Banner show and hide go straight to the views; a reload does nothing.
    ads.HideBanner();
    // Called while the banner is hidden, so a reload that brought it back would fail the check
    // below.
    ads.ReloadBanner();
    ads.HideMREC();
    Frames(2);
    EXPECT_FALSE(AdNetwork::isViewVisible(UNITS.banner));
    EXPECT_FALSE(AdNetwork::isViewVisible(UNITS.mrec));
}

TEST_F(AdsMaxTest, NothingIsReadyBeforeTheNetworkReportsInitialised) {
    Platform::AdNetworkSettings s = AdNetwork::settings();
    s.initialiseDelaySeconds = 1;
    AdNetwork::SetSettings(s);
    // Made directly, as Adapter would step three frames and use up part of the delay.
    adsMax = std::make_unique<AdsMax>(UNITS);
    RealSeconds(0.9);
    EXPECT_FALSE(adsMax->IsInterstitialReady());
    EXPECT_EQ(AdNetwork::loadRequestCount(UNITS.interstitial), 0);
    // This makes 1.1 s in total, past the 1 s delay; with no load latency the first ad is ready
    // soon after it.
    RealSeconds(0.2);
    EXPECT_TRUE(adsMax->IsInterstitialReady());
}

}  // namespace
