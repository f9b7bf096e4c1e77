/*
 * Drives the remote configuration start-up against a fake analytics client. Init begins work that
 * finishes on another thread; Join waits for it, and the next frame loads the values on the main
 * thread, replaces RemoteConfig::CONFIG and raises eventRemoteConfigLoaded. Tests therefore have
 * to join before stepping a frame, or call LoadRemoteConfig directly when only the decoding
 * matters. A listener records how often the event came, on which thread and with which record.
 */
#include <gtest/gtest.h>

#include <thread>

#include "SdkTestSupport.h"

using namespace SdkTest;
using Korvel::FirebaseManager;
using Korvel::RemoteConfig;

class FirebaseManagerTest : public SdkFixture {
protected:
    // configSeen is taken inside the callback, so a test can tell whether CONFIG had already been
    // replaced when the event was raised.
    struct Listener {
        int calls = 0;
        std::thread::id thread;
        std::shared_ptr<RemoteConfig> configSeen;
        void OnLoaded() {
            ++calls;
            thread = std::this_thread::get_id();
            configSeen = RemoteConfig::CONFIG;
        }
    } listener;

    void SetUp() override {
        SdkFixture::SetUp();
        FirebaseManager::eventRemoteConfigLoaded.Add(Engine::Listener<>::Bind(&listener, &Listener::OnLoaded));
    }

    // Start, let every worker step finish, then run one frame for the main-thread part.
    void StartAndSettle() {
        FirebaseManager::Init();
        analytics->Join();
        StepFrames(1);
    }
};

TEST_F(FirebaseManagerTest, LoadsRemoteValuesOnTheMainThreadAndAnnouncesThem) {
    analytics->remoteValues = {{"upAppVersion", "3"}, {"blockAdsStr", "a, b"}, {"unrelated", "x"}};
    // Holding the old record keeps its address in use, so the later inequality can only mean a
    // different object.
    auto before = RemoteConfig::CONFIG;

    FirebaseManager::Init();
    analytics->Join();
    EXPECT_TRUE(FirebaseManager::firebaseInitialized);
    EXPECT_EQ(analytics->steps(), (std::vector<std::string>{"dependency check", "settings 10000/1000", "defaults 0",
                                                            "fetch"}));
    EXPECT_EQ(analytics->eventNames(), (std::vector<std::string>{"login"}));
    EXPECT_NE(analytics->lastAnswerThread(), std::this_thread::get_id());
    // Not yet: the load waits for the main thread.
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(RemoteConfig::CONFIG, before);

    StepFrames(1);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.thread, std::this_thread::get_id());
    EXPECT_NE(RemoteConfig::CONFIG, before);
    EXPECT_EQ(listener.configSeen, RemoteConfig::CONFIG);
    EXPECT_EQ(RemoteConfig::CONFIG->upAppVersion, 3);
    // The text "a, b" is split at the comma, and the space before b is trimmed.
    EXPECT_EQ(RemoteConfig::CONFIG->setBlockAds, (std::set<std::string>{"a", "b"}));
    EXPECT_TRUE(LoggedContaining(Engine::LogLevel::Debug, "LoadRemoteConfig Complete: {"));

    StepFrames(5);
    EXPECT_EQ(listener.calls, 1) << "raised once per run";
}

TEST_F(FirebaseManagerTest, NoRemoteValuesStillAnnounceTheDefaultRecordDecoded) {
    StartAndSettle();
    EXPECT_EQ(listener.calls, 1);
    // No blockAdsStr was supplied, so these two names come from the default record and show that
    // the load decodes it too.
    EXPECT_EQ(RemoteConfig::CONFIG->setBlockAds, (std::set<std::string>{"test1", "test2"}));
    EXPECT_EQ(RemoteConfig::CONFIG->upAppVersion, -1);
}

TEST_F(FirebaseManagerTest, AValueThatDoesNotConvertKeepsThePreviousRecordAndIsNotAnnounced) {
    auto before = RemoteConfig::CONFIG;
    // before is the live record, so 7 marks it: the test would read the default -1 if the failed
    // load went back to a default record.
    before->upAppVersion = 7;
    analytics->remoteValues = {{"upAppVersion", "seven"}, {"blockAdsStr", "x"}};
    StartAndSettle();
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(RemoteConfig::CONFIG, before);
    EXPECT_EQ(RemoteConfig::CONFIG->upAppVersion, 7);
    EXPECT_TRUE(LoggedContaining(Engine::LogLevel::Error, "upAppVersion"));
}

TEST_F(FirebaseManagerTest, AMalformedPacingTextKeepsThePacingInForce) {
    // A first load with good pacing, then one whose pacing text is broken.
    analytics->remoteValues = {{"adsConfigStr", R"({"listTimeBetweenShowInterstitial": [33]})"}};
    FirebaseManager::LoadRemoteConfig();
    ASSERT_EQ(RemoteConfig::CONFIG->adsConfig->listTimeBetweenShowInterstitial, (std::vector<float>{33}));

    // The array is left unclosed, so only the pacing part fails: upAppVersion still becomes 4, the
    // gap of 33 stays, and the load is announced like the first one.
    analytics->remoteValues = {{"adsConfigStr", R"({"listTimeBetweenShowInterstitial": [)"}, {"upAppVersion", "4"}};
    FirebaseManager::LoadRemoteConfig();
    EXPECT_EQ(RemoteConfig::CONFIG->upAppVersion, 4);
    EXPECT_EQ(RemoteConfig::CONFIG->adsConfig->listTimeBetweenShowInterstitial, (std::vector<float>{33}));
    EXPECT_TRUE(LoggedContaining(Engine::LogLevel::Error, "adsConfigStr"));
    EXPECT_EQ(listener.calls, 2);
}

TEST_F(FirebaseManagerTest, UnavailableDependenciesMeanNoEventsAndNoRemoteConfiguration) {
    analytics->status = Korvel::DependencyStatus::UnavailableMissing;
    StartAndSettle();
    EXPECT_FALSE(FirebaseManager::firebaseInitialized);
    // The chain stops at the dependency check, so neither the settings nor the fetch is reached,
    // and Log sends nothing to the client.
    EXPECT_EQ(analytics->steps(), (std::vector<std::string>{"dependency check"}));
    EXPECT_EQ(listener.calls, 0);
    FirebaseManager::Log("ad_show_rewarded");
    EXPECT_TRUE(analytics->events().empty());
    EXPECT_TRUE(LoggedContaining(Engine::LogLevel::Debug, "UnavailableMissing"));
}

TEST_F(FirebaseManagerTest, TypedReadsFallBackToTheirDefaults) {
    analytics->remoteValues = {{"n", "12"}, {"text", "abc"}, {"empty", ""}, {"flag", "true"}, {"ratio", "0.25"}};
    EXPECT_EQ(FirebaseManager::GetIntValueConfig("n", 7), 12);
    EXPECT_EQ(FirebaseManager::GetIntValueConfig("text", 7), 7);
    EXPECT_EQ(FirebaseManager::GetStringValueConfig("text", "d"), "abc");
    // An empty value counts as no value.
    EXPECT_EQ(FirebaseManager::GetStringValueConfig("empty", "d"), "d");
    EXPECT_TRUE(FirebaseManager::GetBoolValueConfig("flag", false));
    // The default is true here because a failed read that simply gave false would otherwise pass
    // unnoticed.
    EXPECT_TRUE(FirebaseManager::GetBoolValueConfig("text", true));
    EXPECT_FLOAT_EQ(FirebaseManager::GetFloatValueConfig("ratio", 1), 0.25f);
    EXPECT_FLOAT_EQ(FirebaseManager::GetFloatValueConfig("text", 1.5f), 1.5f);

    // A failing text reading takes the fallback table.
    FirebaseManager::defaultConfig = {{"k", "fallback"}};
    // Only the text read throws. The fallback table is asked next and the caller's default comes
    // last: k gives "fallback", while other, absent from the table, gives "d".
    class Throwing : public FakeAnalytics {
    public:
        std::string StringValue(const std::string&) override { throw std::runtime_error("broken"); }
    };
    FirebaseManager::SetClientForTests(std::make_shared<Throwing>());
    EXPECT_EQ(FirebaseManager::GetStringValueConfig("k", "d"), "fallback");
    EXPECT_EQ(FirebaseManager::GetStringValueConfig("other", "d"), "d");
}
