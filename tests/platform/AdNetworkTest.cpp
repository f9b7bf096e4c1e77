// The ad-network stand-in: start-up delay, loads with latency, fill rate and
// failures on demand, full-screen ads with their countdowns and close button,
// banner and MREC views, and what is drawn over the game.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "StandInFixture.h"
#include "engine/Backend.h"
#include "engine/Content.h"
#include "engine/Drawing.h"
#include "engine/PngWriter.h"
#include "engine/Resources.h"
#include "platform/AdOverlay.h"
#include "platform/StandInSettings.h"

using namespace Platform;

namespace {

// Unit names used as plain keys; they also appear in the log lines, so the expected texts below
// spell them out.
const std::string INTER = "inter-unit", REWARDED = "rewarded-unit", BANNER = "banner-unit", MREC = "mrec-unit";

// Every notification as one line of text, in the order they came.
class AdNetworkTest : public StandInFixture {
protected:
    // Short, distinct times, so a test can step to just before and just after each one. The base
    // fixture is set up first, and Record comes last so the listeners are in place before a test
    // starts the network.
    void SetUp() override {
        StandInFixture::SetUp();
        AdNetworkSettings s;
        s.initialiseDelaySeconds = 0.5f;
        s.loadLatencySeconds = 0.25f;
        s.interstitialCountdownSeconds = 2;
        s.rewardedCountdownSeconds = 3;
        s.appOpenCountdownSeconds = 1;
        s.viewRefreshSeconds = 1;
        s.viewRetrySeconds = 1;
        s.impressionRevenue = 0.002;
        s.networkName = "Test network";
        AdNetwork::SetSettings(s);
        Record();
    }

    // Subscribes to the events and turns each into a line: what happened, the unit, and for errors
    // or rewards a number. Full-screen ads and views get different words, "loaded" and
    // "view-loaded", so a test can tell them apart. It must run again after ResetForTests.
    void Record() {
        auto info = [this](const char* what) {
            return Engine::Listener<const std::string&, const AdInfo&>::Make(
                this, what, [this, what](const std::string& unit, const AdInfo& i) {
                    log.push_back(std::string(what) + " " + unit);
                    // Kept by the events that go through this helper, so infos lines up with log
                    // as long as no failure or reward came between.
                    infos.push_back(i);
                });
        };
        auto error = [this](const char* what) {
            return Engine::Listener<const std::string&, const AdError&>::Make(
                this, what, [this, what](const std::string& unit, const AdError& e) {
                    log.push_back(std::string(what) + " " + unit + " " + std::to_string(e.code));
                });
        };
        AdNetwork::eventInitialised().Add(Engine::Listener<>::Make(this, "init", [this] { log.push_back("initialised"); }));
        for (FullScreenAdEvents* e : {&AdNetwork::interstitialEvents(), &AdNetwork::rewardedEvents(), &AdNetwork::appOpenEvents()}) {
            e->eventLoaded.Add(info("loaded"));
            e->eventLoadFailed.Add(error("load-failed"));
            e->eventDisplayed.Add(info("displayed"));
            e->eventHidden.Add(info("hidden"));
            e->eventRevenuePaid.Add(info("revenue"));
            e->eventDisplayFailed.Add(Engine::Listener<const std::string&, const AdError&, const AdInfo&>::Make(
                this, "df", [this](const std::string& unit, const AdError& err, const AdInfo&) {
                    log.push_back("display-failed " + unit + " " + std::to_string(err.code));
                }));
        }
        AdNetwork::rewardedEvents().eventReceivedReward.Add(
            Engine::Listener<const std::string&, const AdReward&, const AdInfo&>::Make(
                this, "reward", [this](const std::string& unit, const AdReward& r, const AdInfo&) {
                    log.push_back("reward " + unit + " " + std::to_string(r.amount));
                }));
        for (AdViewEvents* e : {&AdNetwork::bannerEvents(), &AdNetwork::mrecEvents()}) {
            e->eventLoaded.Add(info("view-loaded"));
            e->eventLoadFailed.Add(error("view-load-failed"));
            e->eventRevenuePaid.Add(info("view-revenue"));
            e->eventClicked.Add(info("view-clicked"));
        }
    }

    // Steps just past the 0.5 s start-up delay, then empties the log so tests compare only what
    // they cause themselves.
    void Initialised() {
        AdNetwork::Initialise();
        RealSeconds(0.55);
        ASSERT_TRUE(AdNetwork::isInitialised());
        log.clear();
    }
    // A loaded unit of the given kind.
    void Loaded(const std::string& unit, void (*load)(const std::string&)) {
        load(unit);
        // 0.3 s covers the 0.25 s latency. Log and infos are emptied afterwards, so the first
        // entry a test sees comes from showing the ad.
        RealSeconds(0.3);
        ASSERT_EQ(log.back(), "loaded " + unit);
        log.clear();
        infos.clear();
    }
    int Count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
    // Presses the middle of the close button whether or not the ad may close yet, so tests also
    // use it to check that an early press does nothing.
    void PressClose() {
        Engine::Rect r = AdNetwork::closeButtonRect();
        Press(r.x + r.w / 2, r.y + r.h / 2);
        Frame();  // notifications raised by the press arrive on the next frame
    }

    std::vector<std::string> log;
    std::vector<AdInfo> infos;
};

TEST_F(AdNetworkTest, InitialisesAfterItsDelayInRealTimeEvenWithTheGameStopped) {
    // Game time stands still for the whole test, so the delay can only run out in real time: not
    // yet at 0.45 s, over at 0.55 s.
    Engine::Time::SetTimeScale(0);
    AdNetwork::Initialise();
    RealSeconds(0.45);
    EXPECT_FALSE(AdNetwork::isInitialised());
    EXPECT_TRUE(log.empty());
    RealSeconds(0.1);
    EXPECT_TRUE(AdNetwork::isInitialised());
    EXPECT_EQ(log, std::vector<std::string>{"initialised"});

    // Asked again after that, it says so again.
    AdNetwork::Initialise();
    // Two frames are far less than the start-up delay, so the second answer comes without waiting
    // for it again.
    Frames(2);
    EXPECT_EQ(Count("initialised"), 2);
}

TEST_F(AdNetworkTest, LoadsBeforeInitialisingFail) {
    AdNetwork::LoadInterstitial(INTER);
    Frame();
    // The refusal arrives on the next frame, with code -1 and without the load latency.
    EXPECT_EQ(log, std::vector<std::string>{"load-failed inter-unit -1"});
    EXPECT_FALSE(AdNetwork::IsInterstitialReady(INTER));
}

TEST_F(AdNetworkTest, FillRateDecidesAfterTheLatency) {
    struct Case {
        float fillRate;
        const char* outcome;
    };
    // Fill rates of 1 and 0 make the outcome certain, so no chance enters the test.
    for (const Case& c : {Case{1, "loaded inter-unit"}, Case{0, "load-failed inter-unit 204"}}) {
        SCOPED_TRACE(c.fillRate);
        AdNetwork::ResetForTests();
        AdNetworkSettings s;
        s.initialiseDelaySeconds = 0;
        s.loadLatencySeconds = 0.25f;
        s.fillRate = c.fillRate;
        AdNetwork::SetSettings(s);
        log.clear();
        // The reset above cleared the listeners along with the rest, so they are added again
        // before the network starts.
        Record();
        AdNetwork::Initialise();
        Frame();
        log.clear();
        AdNetwork::LoadInterstitial(INTER);
        // At 0.2 s neither outcome may have been reported; the success and the failure both wait
        // for the 0.25 s latency.
        RealSeconds(0.2);
        EXPECT_TRUE(log.empty());
        RealSeconds(0.1);
        EXPECT_EQ(log, std::vector<std::string>{c.outcome});
        EXPECT_EQ(AdNetwork::IsInterstitialReady(INTER), c.fillRate == 1);
    }
}

TEST_F(AdNetworkTest, FailuresOnDemand) {
    Initialised();
    // Each load uses up one of the two ordered failures, so the third goes through. All three
    // count as requests.
    AdNetwork::FailNextLoads(INTER, 2);
    for (int i = 0; i < 3; ++i) {
        AdNetwork::LoadInterstitial(INTER);
        RealSeconds(0.3);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"load-failed inter-unit 204", "load-failed inter-unit 204",
                                             "loaded inter-unit"}));
    EXPECT_EQ(AdNetwork::loadRequestCount(INTER), 3);

    // A display failure uses the ad up and never shows or hides anything.
    log.clear();
    // The ad from the third load is ready, so this failure is the ordered one, with code -25;
    // showing with nothing ready gives -23.
    AdNetwork::FailNextDisplays(INTER, 1);
    AdNetwork::ShowInterstitial(INTER);
    Frame();
    EXPECT_EQ(log, std::vector<std::string>{"display-failed inter-unit -25"});
    EXPECT_FALSE(AdNetwork::isShowingFullScreen());
    EXPECT_FALSE(AdNetwork::IsInterstitialReady(INTER));

    // Units named in the settings always fail.
    AdNetworkSettings s = AdNetwork::settings();
    s.failLoadUnits = {REWARDED};
    AdNetwork::SetSettings(s);
    log.clear();
    AdNetwork::LoadRewarded(REWARDED);
    RealSeconds(0.3);
    EXPECT_EQ(log, std::vector<std::string>{"load-failed rewarded-unit 204"});
}

TEST_F(AdNetworkTest, ShowingWithoutAReadyAdFailsToDisplay) {
    Initialised();
    AdNetwork::ShowInterstitial(INTER);
    Frame();
    EXPECT_EQ(log, std::vector<std::string>{"display-failed inter-unit -23"});
}

TEST_F(AdNetworkTest, InterstitialClosesOnlyAfterItsCountdownAndTakesTheInput) {
    Initialised();
    Loaded(INTER, AdNetwork::LoadInterstitial);
    Engine::Time::SetTimeScale(0);  // a game that pauses for the ad
    AdNetwork::ShowInterstitial(INTER);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"displayed inter-unit", "revenue inter-unit"}));
    // Loaded emptied infos, so entry 0 belongs to "displayed" and entry 1 to "revenue".
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[1].revenue, 0.002);
    EXPECT_EQ(infos[1].networkName, "Test network");
    EXPECT_EQ(infos[1].adFormat, "INTER");
    EXPECT_TRUE(AdOverlayCapturesInput());
    EXPECT_FALSE(AdNetwork::IsInterstitialReady(INTER));  // shown ads are used up

    // The countdown is 2 s. The press after about 1 s is ignored, and the one after about 2.1 s
    // closes the ad, although game time is stopped throughout.
    RealSeconds(1);
    PressClose();
    EXPECT_TRUE(AdNetwork::isShowingFullScreen());  // still counting down
    RealSeconds(1.1);
    PressClose();
    EXPECT_FALSE(AdNetwork::isShowingFullScreen());
    EXPECT_FALSE(AdOverlayCapturesInput());
    EXPECT_EQ(log.back(), "hidden inter-unit");
    // Revenue is paid once per showing; neither the ignored press nor the closing adds to it.
    EXPECT_EQ(Count("revenue inter-unit"), 1);
}

TEST_F(AdNetworkTest, RewardedGrantsItsRewardOnlyWhenItsCountdownEnds) {
    Initialised();
    Loaded(REWARDED, AdNetwork::LoadRewarded);
    AdNetwork::ShowRewarded(REWARDED);
    // The countdown is 3 s: nothing at 2.9 s, the reward at 3.1 s. It is granted when the
    // countdown ends, before the ad is closed.
    RealSeconds(2.9);
    EXPECT_EQ(Count("reward rewarded-unit 1"), 0);
    RealSeconds(0.2);
    EXPECT_EQ(Count("reward rewarded-unit 1"), 1);
    PressClose();
    EXPECT_EQ(log, (std::vector<std::string>{"displayed rewarded-unit", "revenue rewarded-unit",
                                             "reward rewarded-unit 1", "hidden rewarded-unit"}));
}

TEST_F(AdNetworkTest, RewardedClosedEarlyGrantsNothing) {
    Initialised();
    Loaded(REWARDED, AdNetwork::LoadRewarded);
    AdNetwork::ShowRewarded(REWARDED);
    RealSeconds(1);
    PressClose();  // a rewarded ad can be closed at any time
    // Runs well past the 3 s countdown, so a countdown that went on after closing would show up as
    // a late reward.
    RealSeconds(5);
    EXPECT_EQ(log, (std::vector<std::string>{"displayed rewarded-unit", "revenue rewarded-unit",
                                             "hidden rewarded-unit"}));
}

TEST_F(AdNetworkTest, BannerShowsAtTheBottomCentreAndPaysPerShowAndRefresh) {
    Initialised();
    AdNetwork::CreateBanner(BANNER, AdViewPosition::BottomCenter);
    // Creating the view starts its load. Hidden before the load ends, it still reports
    // "view-loaded" but earns nothing until it is shown.
    AdNetwork::HideBanner(BANNER);
    RealSeconds(0.3);
    EXPECT_EQ(log, std::vector<std::string>{"view-loaded banner-unit"});
    EXPECT_FALSE(AdNetwork::isViewVisible(BANNER));

    AdNetwork::ShowBanner(BANNER);
    Frame();
    EXPECT_TRUE(AdNetwork::isViewVisible(BANNER));
    // The screen is 800 by 600: (800 - 320) / 2 is 240 from the left, and 600 - 50 is 550 from the
    // top.
    EXPECT_EQ(AdNetwork::viewRect(BANNER), (Engine::Rect{240, 550, 320, 50}));
    EXPECT_EQ(Count("view-revenue banner-unit"), 1);

    // The refresh after 1 s and its 0.25 s load make 1.25 s, so 1.3 s holds exactly one new
    // impression.
    RealSeconds(1.3);  // refreshed while shown: a new ad, a new impression
    EXPECT_EQ(Count("view-revenue banner-unit"), 2);

    Engine::Rect r = AdNetwork::viewRect(BANNER);
    Press(r.x + 10, r.y + 10);
    Frame();
    EXPECT_EQ(Count("view-clicked banner-unit"), 1);

    AdNetwork::HideBanner(BANNER);
    // Long enough for another refresh if the banner were still shown; hidden, it earns nothing
    // more.
    RealSeconds(2.5);
    EXPECT_FALSE(AdNetwork::isViewVisible(BANNER));
    EXPECT_EQ(Count("view-revenue banner-unit"), 2);
}

TEST_F(AdNetworkTest, MRecMovesAndRefreshesOnlyWithAutoRefresh) {
    Initialised();
    AdNetwork::CreateMRec(MREC, AdViewPosition::TopCenter);
    AdNetwork::HideMRec(MREC);
    RealSeconds(0.3);
    // Moved while still hidden; the new place counts once the view is shown. Bottom right is 800 -
    // 300 = 500 and 600 - 250 = 350.
    AdNetwork::UpdateMRecPosition(MREC, AdViewPosition::BottomRight);
    AdNetwork::ShowMRec(MREC);
    Frame();
    EXPECT_EQ(AdNetwork::viewRect(MREC), (Engine::Rect{500, 350, 300, 250}));
    // More than two refresh periods pass and the count stays at the one impression from showing
    // it, because an MREC view, unlike the banner, has to be told to refresh.
    RealSeconds(2.5);
    EXPECT_EQ(Count("view-revenue mrec-unit"), 1);  // no auto-refresh yet

    AdNetwork::StartMRecAutoRefresh(MREC);
    RealSeconds(1.3);
    EXPECT_EQ(Count("view-revenue mrec-unit"), 2);
    AdNetwork::StopMRecAutoRefresh(MREC);
    // The same wait after stopping adds nothing, though the view is still on screen.
    RealSeconds(2.5);
    EXPECT_EQ(Count("view-revenue mrec-unit"), 2);

    AdNetwork::HideMRec(MREC);
    EXPECT_FALSE(AdNetwork::isViewVisible(MREC));
    // A hidden view has an empty rectangle, and this holds right after the call, with no frame
    // between.
    EXPECT_EQ(AdNetwork::viewRect(MREC), Engine::Rect{});
}

TEST_F(AdNetworkTest, ViewWhoseLoadFailedTriesAgainByItself) {
    Initialised();
    // Set before the view is created, because creating it already starts the first load.
    AdNetwork::FailNextLoads(MREC, 1);
    AdNetwork::CreateMRec(MREC, AdViewPosition::Centered);
    RealSeconds(0.3);
    EXPECT_EQ(log, std::vector<std::string>{"view-load-failed mrec-unit 204"});
    // The load fails at 0.25 s, the retry starts 1 s later and takes another 0.25 s, so it
    // succeeds at about 1.5 s; the two waits reach 1.6 s.
    RealSeconds(1.3);  // retry after a second, then the latency
    EXPECT_EQ(log.back(), "view-loaded mrec-unit");
    AdNetwork::ShowMRec(MREC);
    // Centred on 800 by 600: (800 - 300) / 2 is 250 and (600 - 250) / 2 is 175.
    EXPECT_EQ(AdNetwork::viewRect(MREC), (Engine::Rect{250, 175, 300, 250}));
}

TEST_F(AdNetworkTest, SettingsComeFromTheSettingsAsset) {
    // Drops the settings made in SetUp, so that settings() reads them from the asset under the
    // content root set next.
    AdNetwork::ResetForTests();
    Engine::Content::SetRoot(TEST_CONTENT_DIR);
    AdNetworkSettings s = AdNetwork::settings();
    Engine::Content::SetRoot({});
    EXPECT_EQ(s.fillRate, 0.5f);
    EXPECT_EQ(s.rewardedCountdownSeconds, 7.0f);
    EXPECT_EQ(s.failLoadUnits, std::vector<std::string>{"broken-unit"});
    // A value the asset leaves out keeps the default of the settings type.
    EXPECT_EQ(s.interstitialCountdownSeconds, AdNetworkSettings{}.interstitialCountdownSeconds);  // not in the file
}

// The interstitial overlay as the player sees it, drawn over a stand-in game
// picture; the file is kept beside the test binary for a look.
TEST_F(AdNetworkTest, InterstitialOverlayDrawsOverTheGame) {
    Initialised();
    Loaded(INTER, AdNetwork::LoadInterstitial);
    AdNetwork::CreateBanner(BANNER, AdViewPosition::BottomCenter);
    RealSeconds(0.3);
    AdNetwork::ShowBanner(BANNER);
    AdNetwork::ShowInterstitial(INTER);
    // Half a second into the 2 s countdown, so the close button is still drawn as inactive.
    RealSeconds(0.5);

    auto backend = Engine::Backend::CreateHeadless(W, H);
    Engine::DrawContext& ctx = backend->BeginDraw(Engine::Color{0.2f, 0.6f, 0.3f, 1});
    ctx.FillRect(100, 100, 200, 200, Engine::Color{0.9f, 0.9f, 0.1f, 1});  // the game underneath
    DrawAdOverlays(ctx);
    std::vector<uint8_t> px;
    ASSERT_TRUE(backend->ReadPixels(px));
    ASSERT_TRUE(Engine::WritePng("ad_overlay_interstitial.png", W, H, px.data(), W * 4));
    // Reads one pixel of a rectangle, 4 in from its left edge and halfway down. The picture has 4
    // bytes a pixel and W * 4 a row.
    auto at = [&](Engine::Rect r) {
        const uint8_t* p = &px[(static_cast<size_t>(r.y + r.h / 2) * W + static_cast<size_t>(r.x + 4)) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The close button is grey while the countdown runs; the game is hidden under the scrim.
    std::vector<int> close = at(AdNetwork::closeButtonRect());
    EXPECT_LT(close[0], 128);
    // Nearly equal red and green, both dark, stand for grey.
    EXPECT_LT(std::abs(close[0] - close[1]), 10);
    // This samples the pixel at 104, 125, inside the yellow square. Undimmed, its red and green
    // would be about 230, so values under 40 show that the scrim covers the game.
    std::vector<int> game = at({100, 120, 10, 10});
    EXPECT_LT(game[0], 40);
    EXPECT_LT(game[1], 40);
}

}  // namespace
