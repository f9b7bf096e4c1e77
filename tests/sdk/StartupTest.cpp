/*
 * Runs the SDK's start-up against the fixture's fakes and checks the order of its steps, where a
 * missing token stops it, and which values outlive a launch. Order is read from the shared Steps()
 * log. A later launch is imitated by saving and reloading the stored settings, resetting the SDK's
 * statics and starting again, so a value that is still there came from storage. The data-sharing
 * test adds what is held back until the player answers.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SdkTestSupport.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "platform/AdNetwork.h"
#include "sdk/KorvelAppOpenManager.h"
#include "engine/MainThreadQueue.h"

using namespace SdkTest;
using Korvel::KorvelSdk;

namespace {

// The steps of interest, in the order they were recorded.
std::vector<std::string> StartupSteps() {
    // Steps() also receives main-thread debug lines, so the log is cut down to these names. Order
    // and repeats are kept. A new start-up step has to be added here before the order checks can
    // notice it.
    static const std::vector<std::string> known = {
        "Korvel SDK RuntimeInit", "log client", "AdjustManager Init", "attribution start",
        "FirebaseManager Init", "dependency check", "ads provider",
    };
    std::vector<std::string> out;
    for (const auto& s : Steps())
        if (std::find(known.begin(), known.end(), s) != known.end()) out.push_back(s);
    return out;
}

// Searches the root objects of the scene kept across loads and then of the loaded scenes, so the
// trigger is found in either place. Name and component must both match, and an object below a root
// is not seen.
bool HasAppOpenTrigger() {
    for (Engine::SceneObject* root : Engine::Scenes::kept().GetRootObjects())
        if (root->name() == "KorvelAppOpen" && root->GetComponent<Korvel::KorvelAppOpenManager>()) return true;
    for (size_t i = 0; i < Engine::Scenes::loadedCount(); ++i)
        for (Engine::SceneObject* root : Engine::Scenes::GetLoadedAt(i).GetRootObjects())
            if (root->name() == "KorvelAppOpen" && root->GetComponent<Korvel::KorvelAppOpenManager>()) return true;
    return false;
}

}  // namespace

class StartupTest : public SdkFixture {};

TEST_F(StartupTest, RunsTheStepsInOrderAndThenCountsAsStarted) {
    Engine::Scenes::CreateEmpty("Splash");
    KorvelSdk::InitOnStartup();

    // The comparison is exact, so a missing, repeated or swapped step fails it. The dependency
    // check appears because start-up makes that call on the main thread; FakeAnalytics keeps
    // worker steps out of this log.
    EXPECT_EQ(StartupSteps(), (std::vector<std::string>{"Korvel SDK RuntimeInit", "log client", "AdjustManager Init",
                                                        "attribution start", "FirebaseManager Init",
                                                        "dependency check", "ads provider"}));
    EXPECT_TRUE(KorvelSdk::isInitialized);
    ASSERT_EQ(attribution->starts.size(), 1u);
    EXPECT_EQ(attribution->starts[0].appToken, "test-attribution-token");
    EXPECT_EQ(attribution->starts[0].environment, Platform::AttributionEnvironment::Production);
    EXPECT_EQ(attribution->starts[0].logLevel, Platform::AttributionLogLevel::Suppress);
    EXPECT_NE(Korvel::KorvelAdsSdk::adsManager(), nullptr);
    EXPECT_TRUE(HasAppOpenTrigger());
}

TEST_F(StartupTest, ASecondStartDoesNotMakeASecondProviderOrClient) {
    Engine::Scenes::CreateEmpty("Splash");
    KorvelSdk::InitOnStartup();
    KorvelSdk::InitOnStartup();
    // The factory and the log client add a step whenever they run, so a count of 1 after two
    // starts shows the second start ran neither again.
    EXPECT_EQ(std::count(Steps().begin(), Steps().end(), "ads provider"), 1);
    EXPECT_EQ(std::count(Steps().begin(), Steps().end(), "log client"), 1);
}

TEST_F(StartupTest, MissingAttributionTokenStopsStartUpWithTheConfigError) {
    Engine::Scenes::CreateEmpty("Splash");
    Korvel::KorvelConfig::Require().adjustAppToken.clear();

    // The exception is caught by hand because its text is checked as well as its type; FAIL covers
    // the case where nothing is thrown.
    try {
        KorvelSdk::InitOnStartup();
        FAIL() << "start-up went on without an attribution token";
    } catch (const Korvel::SdkConfigError& e) {
        EXPECT_STREQ(e.what(), "You must config Adjust in KorvelConfig file!");
    }
    // The list ends at "AdjustManager Init": the token is checked before the attribution client
    // starts, and neither analytics nor ads is reached.
    EXPECT_EQ(StartupSteps(), (std::vector<std::string>{"Korvel SDK RuntimeInit", "log client", "AdjustManager Init"}));
    EXPECT_FALSE(KorvelSdk::isInitialized);
    EXPECT_EQ(Korvel::KorvelAdsSdk::adsManager(), nullptr);
    EXPECT_TRUE(attribution->starts.empty());

    // Logging stays off.
    KorvelSdk::LogEvent("play");
    // The log client had already been set up by then, as the steps above show, so an empty list
    // means the event was held back by the SDK not counting as started.
    EXPECT_TRUE(logCalls.empty());
}

TEST_F(StartupTest, FirstOpenTimeIsStoredOnceAndReadBackOnLaterLaunches) {
    KorvelSdk::InitOnStartup();
    const int64_t first = NOW_MS / 1000;
    EXPECT_EQ(KorvelSdk::timeFirstOpen, first);
    EXPECT_EQ(Engine::StoredSettings::GetString(KorvelSdk::PREF_TIME_FIRST_OPEN), std::to_string(first));

    // A later launch, a day on: the stored time stands.
    ASSERT_TRUE(Engine::StoredSettings::Save());
    // Reloading after the save makes the value checked below come from the stored file and not
    // from memory.
    Engine::StoredSettings::ReloadForTests();
    Engine::World::instance().Reset();
    KorvelSdk::ResetForTests();
    Korvel::KorvelAdsSdk::ResetForTests();
    // The new launch gets a log client that does nothing, so it adds no steps or log calls.
    KorvelSdk::SetLogClientForTests({[] {}, [](const std::string&, const Korvel::KeyValues&) {}});
    // One day in milliseconds. A first-open time written again would be first + 86400, so the
    // equality below can tell the two apart.
    nowMs += 86'400'000;
    KorvelSdk::InitOnStartup();
    EXPECT_EQ(KorvelSdk::timeFirstOpen, first);
    EXPECT_EQ(Engine::StoredSettings::GetString(KorvelSdk::PREF_TIME_FIRST_OPEN), std::to_string(first));
}

TEST_F(StartupTest, PlayCountIsKeptAcrossLaunchesAndCountsOnlyPlays) {
    // Counting works before start-up.
    KorvelSdk::LogPlay(Korvel::GameLoggerLevelPlayState::PLAY);
    KorvelSdk::LogPlay(Korvel::GameLoggerLevelPlayState::PLAY);
    KorvelSdk::LogPlay(Korvel::GameLoggerLevelPlayState::WIN);
    KorvelSdk::LogPlay(Korvel::GameLoggerLevelPlayState::LOSE);
    // Two of the four calls were PLAY; the win and the loss must not add to the count.
    EXPECT_EQ(KorvelSdk::countPlay, 2);
    EXPECT_EQ(Engine::StoredSettings::GetInt(KorvelSdk::PREF_COUNT_PLAY), 2);
    EXPECT_TRUE(logCalls.empty());

    ASSERT_TRUE(Engine::StoredSettings::Save());
    Engine::StoredSettings::ReloadForTests();
    // Clearing the static means the 2 expected after start-up can come just from the stored
    // settings.
    KorvelSdk::countPlay = 0;
    KorvelSdk::InitOnStartup();
    EXPECT_EQ(KorvelSdk::countPlay, 2);
    KorvelSdk::LogPlay(Korvel::GameLoggerLevelPlayState::PLAY);
    // Counting goes on from the restored 2. Had start-up not read it back, this play would have
    // stored 1.
    EXPECT_EQ(Engine::StoredSettings::GetInt(KorvelSdk::PREF_COUNT_PLAY), 3);
}

TEST_F(StartupTest, DamagedFirstOpenTimeIsLoggedAndStartsAfresh) {
    // This text does not parse as a number. Start-up is expected to log an error that names the
    // key and take the current time, not to fail.
    Engine::StoredSettings::SetString(KorvelSdk::PREF_TIME_FIRST_OPEN, "yesterday");
    KorvelSdk::InitOnStartup();
    EXPECT_EQ(KorvelSdk::timeFirstOpen, NOW_MS / 1000);
    EXPECT_TRUE(LoggedContaining(Engine::LogLevel::Error, "pref_time_first_open"));
}

// A first start: nothing reaches analytics or attribution, and the ads are
// not personalised, until the player answers. The answer is stored at once
// and read back by the next launch; a yes sends what waited in order, a no
// drops it and everything after it.
class DataSharingStartupTest : public StartupTest, public testing::WithParamInterface<bool> {};

TEST_P(DataSharingStartupTest, NothingLeavesBeforeTheAnswerThenTheAnswerDecidesAndIsKept) {
    const bool allowed = GetParam();
    Engine::Scenes::CreateEmpty("Splash");
    KorvelSdk::PresetDataSharing(std::nullopt);  // unlike the fixture's player, this one has not answered
    KorvelSdk::InitOnStartup();
    // The workers are joined before the queue is drained, so main-thread work posted by their
    // answers is there to run. In the other order a late post would stay queued, and the "login"
    // event expected first below could be missing.
    analytics->Join();
    Engine::MainThreadQueue::Drain();
    EXPECT_EQ(KorvelSdk::dataSharing(), Korvel::SharingChoice::Undecided);
    EXPECT_TRUE(attribution->starts.empty());
    EXPECT_TRUE(analytics->eventNames().empty());
    EXPECT_FALSE(Platform::AdNetwork::hasUserConsent());
    // Logged while the question is open: it must not reach the client yet, but it has to be
    // remembered in case the answer is yes.
    Korvel::FirebaseManager::Log("ad_show_interstitial");
    EXPECT_TRUE(analytics->eventNames().empty());

    KorvelSdk::SetDataSharing(allowed);
    EXPECT_EQ(Engine::StoredSettings::GetString(KorvelSdk::PREF_DATA_SHARING), allowed ? "allowed" : "refused");
    EXPECT_EQ(Platform::AdNetwork::hasUserConsent(), allowed);
    // Comes after the answer. With a yes it must follow the two events that waited, "login" and
    // the interstitial; with a no it is dropped like them.
    Korvel::FirebaseManager::Log("ad_show_rewarded");
    if (allowed) {
        EXPECT_EQ(attribution->starts.size(), 1u);
        EXPECT_EQ(analytics->eventNames(),
                  (std::vector<std::string>{"login", "ad_show_interstitial", "ad_show_rewarded"}));
    } else {
        EXPECT_TRUE(attribution->starts.empty());
        EXPECT_TRUE(analytics->eventNames().empty());
    }

    // The next launch asks nothing and starts the way the answer says.
    ASSERT_TRUE(Engine::StoredSettings::Save());
    Engine::StoredSettings::ReloadForTests();
    Engine::World::instance().Reset();
    KorvelSdk::ResetForTests();
    Korvel::KorvelAdsSdk::ResetForTests();
    KorvelSdk::SetLogClientForTests({[] {}, [](const std::string&, const Korvel::KeyValues&) {}});
    // The fake is the same object for both launches, so its list is emptied to make the count
    // below cover the second start alone.
    attribution->starts.clear();
    // No choice is preset for this launch, so the one checked next has to be read from the stored
    // answer.
    KorvelSdk::InitOnStartup();
    EXPECT_EQ(KorvelSdk::dataSharing(), allowed ? Korvel::SharingChoice::Allowed : Korvel::SharingChoice::Refused);
    EXPECT_EQ(attribution->starts.size(), allowed ? 1u : 0u);
    EXPECT_EQ(Platform::AdNetwork::hasUserConsent(), allowed);
}

// Bool() runs the test for false and for true. The generator names the runs "No" and "Yes", and
// the fixture's data folder takes its path from that name.
INSTANTIATE_TEST_SUITE_P(Answer, DataSharingStartupTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Yes" : "No"; });
