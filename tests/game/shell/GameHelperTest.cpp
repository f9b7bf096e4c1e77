/*
 * Runs the game's ad, toast and logging helpers against a started SDK whose ad provider and log
 * client are replaced. Calls pass from GameHelper through the SDK's ads facade to FakeAds, which
 * answers before it returns, so a test can check the outcome right after the call. Toasts and
 * reward answers land in one list, which fixes their order; logged events go to another. The SDK's
 * state is static, so the fixture resets it around each test and sets the last-ad and last-log
 * times far back. A separate test pins the placement texts and numbers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "game/shell/AdPlacements.h"
#include "game/shell/GameHelper.h"
#include "sdk/IAdsManager.h"
#include "sdk/KorvelAdsSdk.h"
#include "sdk/KorvelConfig.h"
#include "sdk/KorvelSdk.h"
#include "sdk/RemoteConfig.h"
#include "sdk/SdkComponents.h"

#include "CleanWorldTest.h"

namespace {

using Game::GameHelper;
using Korvel::GameLoggerLevelPlayState;
using Korvel::KeyValues;
using Korvel::LogValue;

// The ad provider: readiness on demand, each show answered at once with `reward`.
class FakeAds : public Korvel::IAdsManager {
public:
    bool interstitialReady = true, rewardedReady = true, reward = true;
    // Count the requests that got as far as the provider, so a zero shows that the helper or the
    // facade stopped the call.
    int interstitialShows = 0, rewardedShows = 0, bannerShows = 0, mrecShows = 0, mrecHides = 0;

    void ShowInterstitial(std::function<void()> onClosed) override {
        ++interstitialShows;
        // Runs inside the call, so the callback must be set: calling an empty std::function
        // throws.
        onClosed();
    }
    bool IsInterstitialReady() override { return interstitialReady; }
    void ShowRewarded(std::function<void(bool)> onRewarded) override {
        ++rewardedShows;
        // With `reward` false this is an ad that was shown but earned nothing, unlike one that was
        // not ready.
        onRewarded(reward);
    }
    bool IsRewardedReady() override { return rewardedReady; }
    void ShowAppOpen(std::function<void()> onClosed) override { onClosed(); }
    void ShowBanner() override { ++bannerShows; }
    void HideBanner() override {}
    void ReloadBanner() override {}
    void ShowMREC(Korvel::AdsViewPosition) override { ++mrecShows; }
    void HideMREC() override { ++mrecHides; }
};

struct LoggedCall {
    std::string eventName;
    // A flat list with keys at even positions, each followed by its value.
    KeyValues keyValues;
};

// The value logged under `key`, or an empty value.
LogValue ValueOf(const KeyValues& values, const std::string& key) {
    // Steps over pairs and returns the first match. Testing i + 1 against the size keeps a last
    // key without a value from reading past the end, and also copes with an empty list, where
    // size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < values.size(); i += 2)
        if (values[i] == LogValue(key)) return values[i + 1];
    return {};
}

// A started SDK whose logs are recorded, with an ad provider that may show at once.
class GameHelperTest : public CleanWorldTest {
protected:
    void SetUp() override {
        CleanWorldTest::SetUp();
        Korvel::RegisterSdkComponents();
        // Remembered because the content root is global; TearDown puts it back for the tests that
        // follow.
        _oldRoot = Engine::Content::root();
        // Switched before the resets, so that content read by the SDK from here on comes from the
        // test's own folder.
        Engine::Content::SetRoot(std::filesystem::path(TEST_CONTENT_DIR) / "gamehelper");
        Korvel::KorvelConfig::ResetForTests();
        Korvel::KorvelSdk::ResetForTests();
        Korvel::KorvelAdsSdk::ResetForTests();
        GameHelper::ResetForTests();

        // Marks the SDK as started without running its real start. It follows the resets, which
        // could otherwise undo it.
        Korvel::KorvelSdk::isInitialized = true;
        // The recorder holds `this`, so TearDown has to reset the SDK before the fixture is gone.
        Korvel::KorvelSdk::SetLogClientForTests(
            {nullptr, [this](const std::string& name, const KeyValues& values) { logs.push_back({name, values}); }});
        auto made = std::make_unique<FakeAds>();
        // Taken before the move, which leaves `made` null. The SDK owns the provider afterwards,
        // so treat `ads` as borrowed and do not use it once the provider has been replaced.
        ads = made.get();
        Korvel::KorvelAdsSdk::SetAdsManagerForTests(std::move(made));
        // Far from the last full-screen ad, and past the log throttle.
        Korvel::KorvelAdsSdk::SetLastTimeShowInterForTests(-1000);
        Korvel::KorvelSdk::lastTimeLogAds = -1000;
        Korvel::KorvelSdk::lastTimeLogPlay = -1000;
        // Goes into the same list as the reward answers, with a prefix to tell them apart, so one
        // comparison checks both content and order.
        GameHelper::SetToastPusher([this](const std::string& msg) { events.push_back("toast " + msg); });
    }
    void TearDown() override {
        // Lets go of the toast pusher, which also holds `this`.
        GameHelper::ResetForTests();
        Korvel::KorvelSdk::ResetForTests();
        Korvel::KorvelAdsSdk::ResetForTests();
        Korvel::KorvelConfig::ResetForTests();
        Engine::Content::SetRoot(_oldRoot);
        CleanWorldTest::TearDown();
    }

    std::function<void(bool)> Recorder() {
        return [this](bool rewarded) { events.push_back(rewarded ? "rewarded" : "not rewarded"); };
    }
    // The pointers lead into `logs`, so they are good only until that vector is cleared or grows;
    // fetch them again after further calls.
    std::vector<const LoggedCall*> Logs(const std::string& eventName) const {
        std::vector<const LoggedCall*> out;
        for (const auto& call : logs)
            if (call.eventName == eventName) out.push_back(&call);
        return out;
    }

    FakeAds* ads = nullptr;
    std::vector<LoggedCall> logs;
    std::vector<std::string> events;

private:
    std::filesystem::path _oldRoot;
};

TEST_F(GameHelperTest, ShowRewardedWithNoAdReadyShowsTheToastThenAnswersFalse) {
    // The provider exists but has nothing to show, so the helper must answer by itself; the show
    // count stays at zero.
    ads->rewardedReady = false;
    GameHelper::ShowRewarded(Recorder(), "item_unlock", {std::string("item"), std::string("Blue")});
    EXPECT_EQ(events, (std::vector<std::string>{"toast No ads available at the moment, try again later",
                                                "not rewarded"}));
    EXPECT_EQ(ads->rewardedShows, 0);

    // Without a callback only the toast; without a provider at all the same.
    events.clear();
    GameHelper::ShowRewarded(nullptr, "item_unlock");
    // From here on `ads` may no longer point at a live object, and the rest of the test leaves it
    // alone.
    Korvel::KorvelAdsSdk::SetAdsManagerForTests(nullptr);
    GameHelper::ShowRewarded(Recorder(), "item_unlock");
    // The first toast belongs to the call without a callback; the second toast and the answer
    // belong to the call without a provider.
    EXPECT_EQ(events, (std::vector<std::string>{"toast No ads available at the moment, try again later",
                                                "toast No ads available at the moment, try again later",
                                                "not rewarded"}));
    // With no toast pusher set yet, nothing breaks.
    GameHelper::ResetForTests();
    events.clear();
    GameHelper::ShowRewarded(Recorder(), "item_unlock");
    EXPECT_EQ(events, (std::vector<std::string>{"not rewarded"}));
}

TEST_F(GameHelperTest, ShowRewardedWithAnAdReadyPassesPlacementParametersAndTheAnswer) {
    for (bool earned : {true, false}) {
        SCOPED_TRACE(earned);
        events.clear();
        logs.clear();
        // The first round's show counts as a recent log, so without this the throttle could
        // swallow the second round's event.
        Korvel::KorvelSdk::lastTimeLogAds = -1000;
        ads->reward = earned;
        GameHelper::ShowRewarded(Recorder(), "item_unlock", {std::string("item"), std::string("Blue")});
        EXPECT_EQ(events, std::vector<std::string>{earned ? "rewarded" : "not rewarded"});
        auto shows = Logs("log_ads");
        // Stops the test here, since shows[0] below would be out of range on an empty list.
        ASSERT_FALSE(shows.empty());
        EXPECT_EQ(ValueOf(shows[0]->keyValues, "placement"), LogValue("item_unlock"));
        EXPECT_EQ(ValueOf(shows[0]->keyValues, "item"), LogValue("Blue"));
    }
    EXPECT_EQ(ads->rewardedShows, 2);
}

TEST_F(GameHelperTest, ShowRewardedWithNoAdReadyIsGrantedWhenTheFacadeGivesItWithoutAnAd) {
    struct Row {
        const char* name;
        bool freeAds;
        const char* blocked;
        std::vector<std::string> events;
    };
    const std::string toast = "toast No ads available at the moment, try again later";
    // The second row has a space after the comma and must still match item_unlock. The third shows
    // that blocking one placement grants nothing for another.
    const Row rows[] = {{"free ads", true, "", {"rewarded"}},
                        {"placement blocked", false, "home, item_unlock", {"rewarded"}},
                        {"another placement blocked", false, "home", {toast, "not rewarded"}}};
    ads->rewardedReady = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        events.clear();
        Korvel::KorvelConfig::Require().freeAds = row.freeAds;
        // A new object for each row, so that no blocked placement carries over from the row
        // before.
        auto config = std::make_shared<Korvel::RemoteConfig>();
        config->blockAdsStr = row.blocked;
        // Turns the text into the form the facade checks, so it has to run after blockAdsStr is
        // set.
        config->DecodeData();
        Korvel::RemoteConfig::CONFIG = config;
        GameHelper::ShowRewarded(Recorder(), "item_unlock");
        EXPECT_EQ(events, row.events);
    }
    // Two of the rows were rewarded, yet the provider was not asked once.
    EXPECT_EQ(ads->rewardedShows, 0);
    // The configuration is static and the fixture does not set it itself, so a blank one is put
    // back for later tests.
    Korvel::RemoteConfig::CONFIG = std::make_shared<Korvel::RemoteConfig>();
}

TEST_F(GameHelperTest, ShowInterstitialHandsThePlacementOnAndIgnoresTheAnswer) {
    GameHelper::ShowInterstitial(Game::ToString(Game::InterstitialPlacement::Gameplay_Button_Item));
    EXPECT_EQ(ads->interstitialShows, 1);
    auto shows = Logs("log_ads");
    ASSERT_FALSE(shows.empty());
    EXPECT_EQ(ValueOf(shows[0]->keyValues, "placement"), LogValue("Gameplay_Button_Item"));

    ads->interstitialReady = false;
    GameHelper::ShowInterstitial("Gameplay_Button_Item");
    // Still 1 from the first call: with no ad ready the request does not reach the provider.
    EXPECT_EQ(ads->interstitialShows, 1);
}

TEST_F(GameHelperTest, BannerGoesThroughTheFacadeAndMRECsDoNothing) {
    GameHelper::ShowBanner();
    EXPECT_EQ(ads->bannerShows, 1);
    // The facade's own rules still apply.
    Korvel::KorvelAdsSdk::SetRemoveAds(true);
    GameHelper::ShowBanner();
    EXPECT_EQ(ads->bannerShows, 1);
    // Turned off again because the setting belongs to the SDK and not to this test.
    Korvel::KorvelAdsSdk::SetRemoveAds(false);

    GameHelper::ShowMREC("home");
    GameHelper::HideMREC();
    EXPECT_EQ(ads->mrecShows, 0);
    EXPECT_EQ(ads->mrecHides, 0);
}

TEST_F(GameHelperTest, LogPlayModeSendsTheModeAsLocation) {
    GameHelper::LogPlayMode("Horror");
    ASSERT_EQ(logs.size(), 1u);
    // The event sent is the general log_evt; the actual event name travels as one of its values.
    EXPECT_EQ(logs[0].eventName, "log_evt");
    EXPECT_EQ(ValueOf(logs[0].keyValues, "eventName"), LogValue("game_mode"));
    EXPECT_EQ(ValueOf(logs[0].keyValues, "location"), LogValue("Horror"));
}

TEST_F(GameHelperTest, LogPlaySendsTheLevelCountedFromOne) {
    const struct {
        GameLoggerLevelPlayState state;
        // Counted from zero, while the log counts from one: 0 is sent as 1 and 4 as 5. An index of
        // -1 is not rejected and goes out as 0. For 2147483647 the sum is 2147483648, which needs
        // 64 bits.
        int levelIndex;
        LogValue level;
    } cases[] = {
        {GameLoggerLevelPlayState::PLAY, 0, LogValue(int32_t{1})},
        {GameLoggerLevelPlayState::WIN, 4, LogValue(int32_t{5})},
        {GameLoggerLevelPlayState::LOSE, -1, LogValue(int32_t{0})},
        // No 32-bit successor: sent wider instead of wrapping.
        {GameLoggerLevelPlayState::PLAY, std::numeric_limits<int32_t>::max(), LogValue(int64_t{2147483648})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelIndex);
        logs.clear();
        // Each case logs once, and without this the throttle could drop every case after the
        // first.
        Korvel::KorvelSdk::lastTimeLogPlay = -1000;
        GameHelper::LogPlay(c.state, c.levelIndex);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].eventName, "log_play");
        EXPECT_EQ(ValueOf(logs[0].keyValues, "level"), c.level);
        EXPECT_EQ(ValueOf(logs[0].keyValues, "state"), LogValue(Korvel::ToString(c.state)));
    }
}

TEST(AdPlacementsTest, NamesAreAsWrittenAndUnknownValuesShowTheirNumber) {
    using Game::InterstitialPlacement;
    using Game::RewardPlacement;
    // The last row casts a number that has no enumerator, 4, and expects its digits instead of a
    // failure or an empty text.
    const std::pair<InterstitialPlacement, const char*> interstitials[] = {
        {InterstitialPlacement::Unset, "Unset"},
        {InterstitialPlacement::Home_Button_Normal, "Home_Button_Normal"},
        {InterstitialPlacement::Home_Button_Horror, "Home_Button_Horror"},
        {InterstitialPlacement::Home_Button_Setting, "Home_Button_Setting"},
        {InterstitialPlacement::Gameplay_Button_Back, "Gameplay_Button_Back"},
        {InterstitialPlacement::Gameplay_Button_Item, "Gameplay_Button_Item"},
        {static_cast<InterstitialPlacement>(4), "4"},
    };
    for (auto [value, text] : interstitials) EXPECT_EQ(Game::ToString(value), text);
    // Pins the number as well as the name, so that inserting or reordering entries cannot shift it
    // unnoticed.
    EXPECT_EQ(static_cast<int32_t>(InterstitialPlacement::Gameplay_Button_Item), 101);

    // The spelling is checked as it stands. Placement texts end up in logged events, so renaming
    // an entry would change what is sent.
    const std::pair<RewardPlacement, const char*> rewards[] = {
        {RewardPlacement::Unset, "Unset"},
        {RewardPlacement::Home_Button_Reward, "Home_Button_Reward"},
        {RewardPlacement::Home_Shop_Button_Gold, "Home_Shop_Button_Gold"},
        {RewardPlacement::Gameplay_Button_Revive, "Gameplay_Button_Revive"},
        {RewardPlacement::EndGame_Button_Spin, "EndGame_Button_Spin"},
        {RewardPlacement::EndGame_Button_ReawardLose, "EndGame_Button_ReawardLose"},
        {static_cast<RewardPlacement>(201), "201"},
    };
    for (auto [value, text] : rewards) EXPECT_EQ(Game::ToString(value), text);
    EXPECT_EQ(static_cast<int32_t>(RewardPlacement::EndGame_Button_ReawardLose), 301);
}

}  // namespace
