/*
 * Lets the SDK run in a test process without its real ad, analytics and attribution services.
 * SdkFixture plugs the fakes into the SDK's static hooks; calls from the SDK then land in
 * counters, lists and the shared Steps() log, where tests check their order. FakeAnalytics answers
 * on worker threads by default, so its lists sit behind a mutex, and a test calls Join before it
 * relies on the results. TearDown joins those workers before it takes away the log sink and resets
 * the statics.
 */
#pragma once

// Fakes of the SDK's outside pieces and a fixture that puts every static part
// of the SDK back to its start, so each test sees a fresh launch.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/Content.h"
#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/StoredSettings.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "sdk/AdjustManager.h"
#include "sdk/AnalyticsClient.h"
#include "sdk/AppUtils.h"
#include "sdk/AttributionClient.h"
#include "sdk/FirebaseManager.h"
#include "sdk/IAdsManager.h"
#include "sdk/KorvelAdsSdk.h"
#include "sdk/KorvelConfig.h"
#include "sdk/KorvelSdk.h"
#include "engine/MainThreadQueue.h"
#include "sdk/RemoteConfig.h"
#include "sdk/SdkComponents.h"

namespace SdkTest {

// What happened, in order, across every fake and the debug log.
inline std::vector<std::string>& Steps() {
    // This vector has no lock. FakeAnalytics and the log sink therefore push to it just from the
    // main thread, and SetUp clears it for the next test.
    static std::vector<std::string> s_steps;
    return s_steps;
}

// One call to the log client's event callback. Keys and values alternate in keyValues, which is
// the layout Pairs reads.
struct LoggedCall {
    std::string eventName;
    Korvel::KeyValues keyValues;
};

// The ad provider: readiness on demand, shows kept open until the test closes them.
class FakeAdsManager : public Korvel::IAdsManager {
public:
    bool interstitialReady = true;
    bool rewardedReady = true;
    int interstitialShows = 0, rewardedShows = 0, appOpenShows = 0, bannerShows = 0, mrecShows = 0;
    // A Show call stores its callback here and the matching Close helper runs it. A second show
    // before the close overwrites the first callback, which is then lost. pendingAppOpen has no
    // helper, so a test has to call it directly.
    std::function<void()> pendingInterstitial;
    std::function<void(bool)> pendingRewarded;
    std::function<void()> pendingAppOpen;

    void ShowInterstitial(std::function<void()> onClosed) override {
        ++interstitialShows;
        pendingInterstitial = std::move(onClosed);
    }
    bool IsInterstitialReady() override { return interstitialReady; }
    void ShowRewarded(std::function<void(bool)> onRewarded) override {
        ++rewardedShows;
        pendingRewarded = std::move(onRewarded);
    }
    bool IsRewardedReady() override { return rewardedReady; }
    void ShowAppOpen(std::function<void()> onClosed) override {
        ++appOpenShows;
        pendingAppOpen = std::move(onClosed);
    }
    void ShowBanner() override { ++bannerShows; }
    void HideBanner() override {}
    void ReloadBanner() override {}
    void ShowMREC(Korvel::AdsViewPosition) override { ++mrecShows; }
    void HideMREC() override {}

    // The exchange empties the member before the callback runs, so a callback that opens another
    // ad can store its own without having it wiped. Closing with nothing pending calls an empty
    // std::function, which throws std::bad_function_call.
    void CloseInterstitial() { std::exchange(pendingInterstitial, nullptr)(); }
    void CloseRewarded(bool rewarded) { std::exchange(pendingRewarded, nullptr)(rewarded); }
};

// The analytics client: answers on worker threads, as the real one does.
class FakeAnalytics : public Korvel::IAnalyticsClient {
public:
    // Neither status nor remoteValues is guarded by the mutex, and status is read when the answer
    // runs, possibly on a worker. Set them before start-up begins or after Join.
    Korvel::DependencyStatus status = Korvel::DependencyStatus::Available;
    std::map<std::string, std::string> remoteValues;
    // When false, a callback runs inside the call that asked for it, before that call returns.
    bool answerOnWorker = true;

    // Destroying a joinable std::thread ends the process, and the workers hold a pointer to this
    // object, so they have to finish first.
    ~FakeAnalytics() override { Join(); }

    struct Event {
        std::string name;
        std::vector<Korvel::AnalyticsParameter> parameters;
    };
    // Returns a copy made under the lock, so a test can walk through the events while a worker is
    // still logging.
    std::vector<Event> events() {
        std::lock_guard lock(_mutex);
        return _events;
    }
    std::vector<std::string> eventNames() {
        std::vector<std::string> names;
        for (auto& e : events()) names.push_back(e.name);
        return names;
    }
    std::thread::id lastAnswerThread() {
        std::lock_guard lock(_mutex);
        return _answerThread;
    }
    // Waits for every answer chain started so far, including chains started by answers.
    void Join() {
        for (;;) {
            std::vector<std::thread> threads;
            {
                std::lock_guard lock(_mutex);
                // The threads are swapped out under the lock but joined without it, because an
                // answer that starts another one needs the same mutex to add its thread. If A's
                // answer starts B, round one joins A, round two joins B and round three finds the
                // list empty and returns.
                threads.swap(_threads);
            }
            if (threads.empty()) return;
            for (auto& t : threads) t.join();
        }
    }

    void CheckAndFixDependencies(std::function<void(Korvel::DependencyStatus)> done) override {
        Step("dependency check");
        Answer([this, done = std::move(done)] { done(status); });
    }
    void LogEvent(const std::string& name, const std::vector<Korvel::AnalyticsParameter>& parameters) override {
        std::lock_guard lock(_mutex);
        _events.push_back({name, parameters});
    }
    bool hasRemoteConfig() override { return true; }
    void SetConfigSettings(uint64_t timeout, uint64_t interval, std::function<void()> done) override {
        Step("settings " + std::to_string(timeout) + "/" + std::to_string(interval));
        Answer(std::move(done));
    }
    void SetDefaults(const std::map<std::string, std::string>& defaults, std::function<void()> done) override {
        Step("defaults " + std::to_string(defaults.size()));
        Answer(std::move(done));
    }
    void FetchAndActivate(std::function<void(bool)> done) override {
        Step("fetch");
        Answer([done = std::move(done)] { done(true); });
    }
    std::optional<std::vector<std::string>> ActiveKeys() override {
        std::vector<std::string> keys;
        for (auto& [k, v] : remoteValues) keys.push_back(k);
        return keys;
    }
    std::string StringValue(const std::string& key) override {
        auto it = remoteValues.find(key);
        return it == remoteValues.end() ? "" : it->second;
    }
    int64_t LongValue(const std::string& key) override { return std::stoll(Whole(key)); }
    bool BooleanValue(const std::string& key) override {
        std::string v = StringValue(key);
        if (v == "true") return true;
        if (v == "false") return false;
        throw std::runtime_error("not a boolean");
    }
    double DoubleValue(const std::string& key) override { return std::stod(Whole(key)); }

private:
    // Accepts text that std::stod consumes to its end: "12" passes, while "12abc" stops after 2 of
    // 5 characters and throws. Text with no number at the front makes stod itself throw
    // std::invalid_argument, and so does a missing key, which reads as "".
    std::string Whole(const std::string& key) {
        std::string v = StringValue(key);
        size_t used = 0;
        (void)std::stod(v, &used);
        if (used != v.size()) throw std::runtime_error("not a number");
        return v;
    }
    // Records the step in _steps whatever the thread, but copies it to the unlocked shared log
    // just from the main thread. Steps taken inside a worker's answer are therefore visible
    // through steps() alone.
    void Step(const std::string& s) {
        std::lock_guard lock(_mutex);
        _steps.push_back(s);
        if (std::this_thread::get_id() == _mainThread) Steps().push_back(s);
    }
    void Answer(std::function<void()> fn) {
        if (!answerOnWorker) {
            fn();
            return;
        }
        // The new thread takes this mutex as well, so it waits until it has been stored in
        // _threads and the lock is released; Join cannot miss it.
        std::lock_guard lock(_mutex);
        _threads.emplace_back([this, fn = std::move(fn)] {
            {
                std::lock_guard inner(_mutex);
                _answerThread = std::this_thread::get_id();
            }
            // Runs outside the lock because the callback may call LogEvent or ask for another
            // answer, and both take the mutex.
            fn();
        });
    }

    std::mutex _mutex;
    std::vector<Event> _events;
    std::vector<std::string> _steps;
    std::vector<std::thread> _threads;
    std::thread::id _answerThread;
    // Taken when the fake is constructed. The fixture does that on the thread that runs the test,
    // which is what Step compares against.
    std::thread::id _mainThread = std::this_thread::get_id();

public:
    std::vector<std::string> steps() {
        std::lock_guard lock(_mutex);
        return _steps;
    }
};

// Keeps what the attribution client is given, for tests to read back. It has no lock, so calls and
// reads must not overlap across threads.
class FakeAttribution : public Korvel::IAttributionClient {
public:
    std::vector<Platform::AttributionConfig> starts;
    std::vector<Platform::AttributionEvent> events;
    std::vector<Platform::AdRevenueRecord> adRevenues;

    void Start(const Platform::AttributionConfig& config) override {
        Steps().push_back("attribution start");
        starts.push_back(config);
    }
    void TrackEvent(const Platform::AttributionEvent& event) override { events.push_back(event); }
    void TrackAdRevenue(const Platform::AdRevenueRecord& record) override { adRevenues.push_back(record); }
};

// A fresh launch: empty stored settings in a temp data folder, the virtual
// clock at 0, the test content, fakes in place of every outside piece, and the
// debug log captured.
class SdkFixture : public ::testing::Test {
protected:
    static constexpr int64_t NOW_MS = 1'700'000'000'000;

    // Ownership is shared with the SDK, so the recorded calls stay readable after a test resets
    // the SDK to imitate a new launch.
    std::shared_ptr<FakeAnalytics> analytics = std::make_shared<FakeAnalytics>();
    std::shared_ptr<FakeAttribution> attribution = std::make_shared<FakeAttribution>();
    FakeAdsManager* ads = nullptr;  // owned by the ads facade once InitAds ran
    std::vector<LoggedCall> logCalls;
    // The clock lambda installed in SetUp reads this when it is called, so raising it mid-test
    // moves the SDK's wall clock without waiting. Game time is separate and advances by stepping
    // the world.
    int64_t nowMs = NOW_MS;

    void SetUp() override {
        // The process id and test name keep test processes that run side by side out of one
        // another's folder.
        _dataDir = std::filesystem::temp_directory_path() /
                   ("sdk-tests-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(_dataDir);
        // A parameterised test's name contains a slash, as in "Name/Yes", so the path can be
        // nested and both levels have to be created.
        std::filesystem::create_directories(_dataDir);
        // The override comes before the reload and DeleteAll, so that they work on the temp
        // folder.
        Engine::DataFolder::SetOverride(_dataDir.string());
        Engine::StoredSettings::ReloadForTests();
        Engine::StoredSettings::DeleteAll();

        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        // Fixes a frame at 1/60 s, so 30 steps make half a second of game time at scale 1 and
        // tests can reason in frames.
        Engine::TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
        Engine::Time::SetTimeScale(1);

        Korvel::RegisterSdkComponents();
        Engine::Content::Initialise(TEST_CONTENT_DIR);
        Korvel::KorvelConfig::ResetForTests();

        Korvel::KorvelSdk::ResetForTests();
        // A player who agreed to sharing; the data-sharing tests start from
        // an unanswered question themselves.
        Korvel::KorvelSdk::PresetDataSharing(Korvel::SharingChoice::Allowed);
        Korvel::DataSharing::Set(Korvel::SharingChoice::Allowed);
        Korvel::KorvelAdsSdk::ResetForTests();
        Korvel::AppUtils::ResetForTests();
        Korvel::AppUtils::SetClockForTests([this] { return nowMs; });
        Korvel::AppUtils::SetVersionForTests("1.5");
        Korvel::FirebaseManager::ResetForTests();
        Korvel::FirebaseManager::SetClientForTests(analytics);
        Korvel::AdjustManager::SetClientForTests(attribution);
        Korvel::RemoteConfig::CONFIG = std::make_shared<Korvel::RemoteConfig>();

        Korvel::KorvelSdk::SetLogClientForTests({
            [] { Steps().push_back("log client"); },
            [this](const std::string& name, const Korvel::KeyValues& values) { logCalls.push_back({name, values}); },
        });
        // The factory notes a step when it runs, which lets a test count how many providers were
        // made. The raw pointer is taken before ownership leaves; until this or InstallAds has
        // run, ads is null.
        Korvel::KorvelAdsSdk::SetAdsManagerFactoryForTests([this]() -> std::unique_ptr<Korvel::IAdsManager> {
            Steps().push_back("ads provider");
            auto made = std::make_unique<FakeAdsManager>();
            ads = made.get();
            return made;
        });

        // The queue and the steps are emptied, and the sink added, after the set-up above, so its
        // own log lines and posted work do not show up in the test.
        Engine::MainThreadQueue::Discard();
        Steps().clear();
        _sink = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view text) {
            std::lock_guard lock(_logMutex);
            _lines.push_back({level, std::string(text)});
            // Debug lines from workers stay in _lines but are kept out of the shared log, which
            // has no lock.
            if (level == Engine::LogLevel::Debug && std::this_thread::get_id() == _mainThread)
                Steps().push_back(std::string(text));
        });
    }

    void TearDown() override {
        // Workers may still log or post to the main-thread queue, so they are joined first.
        // Discarding before the join could leave a late post behind for the next test.
        analytics->Join();
        Engine::MainThreadQueue::Discard();
        Engine::Log::RemoveSink(_sink);
        Engine::World::instance().Reset();
        Korvel::KorvelSdk::ResetForTests();
        Korvel::KorvelAdsSdk::ResetForTests();
        Korvel::AppUtils::ResetForTests();
        Korvel::FirebaseManager::ResetForTests();
        Korvel::AdjustManager::SetClientForTests(nullptr);
        Korvel::RemoteConfig::CONFIG = std::make_shared<Korvel::RemoteConfig>();
        Engine::StoredSettings::ReloadForTests();
        Engine::DataFolder::SetOverride("");
        std::error_code ec;
        // The error_code overload reports a failed delete without throwing, so leftovers on disk
        // do not fail the test.
        std::filesystem::remove_all(_dataDir, ec);
    }

    // A provider of our own without running start-up.
    FakeAdsManager& InstallAds() {
        // Bypasses the factory, so no "ads provider" step is recorded. The returned reference is
        // valid while the facade keeps this provider.
        auto made = std::make_unique<FakeAdsManager>();
        ads = made.get();
        Korvel::KorvelAdsSdk::SetAdsManagerForTests(std::move(made));
        return *ads;
    }

    // Sets both ends of the age. timeFirstOpen is in seconds and nowMs in milliseconds: an age of
    // 100000 s puts the clock 100,000,000 ms after NOW_MS.
    void SetInstallAge(int64_t seconds) {
        Korvel::KorvelSdk::timeFirstOpen = NOW_MS / 1000;
        nowMs = NOW_MS + seconds * 1000;
    }

    void StepFrames(int n) {
        for (int i = 0; i < n; ++i) Engine::World::instance().Step();
    }
    // Steps until game time has reached `seconds`.
    void StepToGameTime(double seconds) {
        while (Engine::Time::time() + 1e-6 < seconds) Engine::World::instance().Step();
    }

    bool Logged(Engine::LogLevel level, const std::string& text) {
        std::lock_guard lock(_logMutex);
        for (auto& [l, t] : _lines)
            if (l == level && t == text) return true;
        return false;
    }
    bool LoggedContaining(Engine::LogLevel level, const std::string& part) {
        std::lock_guard lock(_logMutex);
        for (auto& [l, t] : _lines)
            if (l == level && t.find(part) != std::string::npos) return true;
        return false;
    }
    // Unlike Steps(), this includes debug lines logged by worker threads.
    std::vector<std::string> DebugLines() {
        std::lock_guard lock(_logMutex);
        std::vector<std::string> out;
        for (auto& [l, t] : _lines)
            if (l == Engine::LogLevel::Debug) out.push_back(t);
        return out;
    }
    void ClearLog() {
        std::lock_guard lock(_logMutex);
        _lines.clear();
    }

private:
    std::filesystem::path _dataDir;
    std::thread::id _mainThread = std::this_thread::get_id();
    int _sink = 0;
    std::mutex _logMutex;
    std::vector<std::pair<Engine::LogLevel, std::string>> _lines;
};

// "key=value" text of a facade log call's pairs, for readable comparisons.
inline std::vector<std::string> Pairs(const Korvel::KeyValues& values) {
    std::vector<std::string> out;
    // Comparing i + 1 with the size drops a trailing key without a value, so {"a", "b", "c"} gives
    // just "a=b". It also avoids the unsigned wrap that size() - 1 would have on an empty list.
    for (size_t i = 0; i + 1 < values.size(); i += 2) out.push_back(values[i].ToText() + "=" + values[i + 1].ToText());
    return out;
}

}  // namespace SdkTest
