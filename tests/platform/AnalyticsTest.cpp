// The analytics and remote-configuration stand-in: the asynchronous
// dependency check, events as JSON lines, remote values fetched from a file
// or a loopback HTTP server, kept across runs, and typed readings.

#include <httplib.h>

#include <atomic>
#include <optional>
#include <thread>

#include "StandInFixture.h"
#include "engine/Content.h"

using namespace Platform;

namespace {

class AnalyticsTest : public StandInFixture {
protected:
    RemoteValues& remote() { return Analytics::remoteConfig(); }

    // Fetch-and-activate run to its end.
    Task<bool> Fetch() {
        Task<bool> task = remote().FetchAndActivateAsync();
        // A faulted task counts as completed too, so this passes for a failed fetch; a fault has
        // to be looked for with isFaulted.
        EXPECT_TRUE(Await(task));
        return task;
    }
    void Source(const std::string& source) {
        Analytics::CheckAndFixDependenciesAsync();  // installs the main-thread hook, as start-up does
        Analytics::SetRemoteSource(source);
    }
};

TEST_F(AnalyticsTest, DependencyCheckAnswersOnTheWorkerAndCanContinueOnTheMainThread) {
    struct Case {
        const char* setting;
        DependencyStatus status;
    };
    for (const Case& c : {Case{"Available", DependencyStatus::Available},
                          Case{"UnavailableMissing", DependencyStatus::UnavailableMissing},
                          Case{"no such status", DependencyStatus::UnavailableOther}}) {
        SCOPED_TRACE(c.setting);
        AnalyticsSettings s;
        s.dependencyStatus = c.setting;
        Analytics::SetSettings(s);
        std::atomic<bool> onWorker{false}, onMain{false};
        std::optional<DependencyStatus> answered;
        const auto mainThread = std::this_thread::get_id();
        Task<DependencyStatus> task = Analytics::CheckAndFixDependenciesAsync();
        // The check may be over before this is attached; the continuation must still go to the
        // worker, since running it inline here would leave onWorker false.
        task.ContinueWith([&](const Task<DependencyStatus>&) { onWorker = std::this_thread::get_id() != mainThread; });
        task.ContinueWithOnMainThread([&](const Task<DependencyStatus>& t) {
            onMain = std::this_thread::get_id() == mainThread;
            answered = t.result();
        });
        // Drains the worker without stepping a frame, which is what separates the two
        // continuations: the first has run by now, the second is still queued.
        WaitForBackgroundWork();
        EXPECT_TRUE(onWorker);
        EXPECT_FALSE(answered);  // main-thread continuations wait for a frame
        Frame();
        EXPECT_TRUE(onMain);
        EXPECT_EQ(answered, c.status);
    }
}

TEST_F(AnalyticsTest, EventsAreAppendedAsJsonLinesWithTypedParametersInOrder) {
    Analytics::LogEvent(Analytics::EVENT_LOGIN);
    Analytics::LogEvent("level_up", {{"mode", "normal"}, {"level", 3}, {"value", 0.25}, {"big", int64_t{1} << 40}});
    std::thread other([] { Analytics::LogEvent("from_worker"); });
    other.join();
    Analytics::LogEvent("");  // refused

    auto lines = ReadJsonLines(Analytics::eventsFilePath());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["name"], "login");
    EXPECT_TRUE(lines[0]["params"].empty());
    EXPECT_GT(lines[0]["time_ms"].get<int64_t>(), 0);
    const auto& params = lines[1]["params"];
    // The lines are parsed into ordered_json, which keeps the written order; plain json would sort
    // the keys and hide a change of order.
    EXPECT_EQ(params.dump(), R"({"mode":"normal","level":3,"value":0.25,"big":1099511627776})");
    EXPECT_TRUE(params["level"].is_number_integer());
    EXPECT_EQ(lines[2]["name"], "from_worker");
}


// The events file of a long-lived install cannot grow without bound: past its
// size it keeps one older file beside it, and no event is split between them.
TEST_F(AnalyticsTest, TheEventsFileStartsAfreshPastItsSizeKeepingOneOlderFile) {
    // Each blob is 102,400 bytes. Forty take 4,096,000, under the 4,194,304-byte limit, and a
    // forty-first would pass it, so 45 events cause one changeover.
    const std::string blob(100 * 1024, 'x');
    const int events = 45;  // about 4.5 MB
    for (int i = 0; i < events; ++i) Analytics::LogEvent("e" + std::to_string(i), {{"blob", blob}});

    const std::filesystem::path current = Analytics::eventsFilePath();
    const std::filesystem::path older = current.parent_path() / "analytics_events.previous.jsonl";
    ASSERT_TRUE(std::filesystem::exists(older));
    EXPECT_LE(std::filesystem::file_size(older), 4u * 1024 * 1024);
    // ReadJsonLines throws on a line that is not whole JSON, so an event split between the files
    // fails here.
    const auto before = ReadJsonLines(older), after = ReadJsonLines(current);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(before.front()["name"], "e0");
    EXPECT_EQ(before.size() + after.size(), static_cast<size_t>(events));
    // Names count from zero: if the older file holds 40 events it ends with e39, and the current
    // one must begin with e40.
    EXPECT_EQ(after.front()["name"], "e" + std::to_string(before.size()));
    EXPECT_EQ(after.back()["name"], "e" + std::to_string(events - 1));
}
TEST_F(AnalyticsTest, RemoteValuesFromAFileBecomeActiveAndStayForTheNextRun) {
    WriteFile("remote.json", R"({"upAppVersion": "3", "blockAdsStr": "a, b", "count": 12, "flag": true,
                                 "adsConfigStr": {"showAppOpenFirst": true}})");
    Source("remote.json");
    EXPECT_TRUE(remote().keys().empty());
    Task<bool> task = Fetch();
    ASSERT_FALSE(task.isFaulted()) << task.error();
    EXPECT_TRUE(task.result());
    EXPECT_EQ(remote().keys(),
              (std::vector<std::string>{"adsConfigStr", "blockAdsStr", "count", "flag", "upAppVersion"}));
    EXPECT_EQ(remote().GetValue("blockAdsStr").stringValue(), "a, b");
    EXPECT_EQ(remote().GetValue("count").longValue(), 12);
    EXPECT_TRUE(remote().GetValue("flag").booleanValue());
    // A nested object is handed out as text written anew: the space after the colon in the file is
    // gone.
    EXPECT_EQ(remote().GetValue("adsConfigStr").stringValue(), R"({"showAppOpenFirst":true})");
    EXPECT_EQ(remote().GetValue("upAppVersion").source(), RemoteValueSource::Remote);

    // Next run: the activated values are there before any fetch.
    Analytics::ResetForTests();
    // No source is set after the reset, so the 3 has to come from what the first run saved in the
    // data folder.
    EXPECT_EQ(remote().GetValue("upAppVersion").stringValue(), "3");
    EXPECT_EQ(remote().keys().size(), 5u);
}

TEST_F(AnalyticsTest, MinimumFetchIntervalKeepsTheLastFetch) {
    WriteFile("remote.json", R"({"v": "1"})");
    Source("remote.json");
    // The second figure is the minimum interval, here an hour in milliseconds, so the next fetch
    // comes too early to take the changed file.
    remote().SetConfigSettingsAsync({10000, 3600 * 1000});
    Fetch();
    WriteFile("remote.json", R"({"v": "2"})");
    Task<bool> again = Fetch();
    EXPECT_FALSE(again.result());
    EXPECT_EQ(remote().GetValue("v").stringValue(), "1");

    remote().SetConfigSettingsAsync({10000, 0});
    EXPECT_TRUE(Fetch().result());
    EXPECT_EQ(remote().GetValue("v").stringValue(), "2");
}

TEST_F(AnalyticsTest, BadSourcesFaultTheFetchAndLeaveTheActiveValues) {
    WriteFile("remote.json", R"({"v": "1"})");
    Source("remote.json");
    remote().SetConfigSettingsAsync({10000, 0});
    Fetch();
    struct Case {
        const char* source;
        const char* text;  // written to the file first, when set
        const char* error;
    };
    for (const Case& c : {Case{"remote.json", "[1, 2]", "not a JSON object"}, Case{"remote.json", "{\"v\": ", "not a JSON object"},
                          Case{"missing.json", nullptr, "cannot be read"}, Case{"", nullptr, "no remote source"}}) {
        SCOPED_TRACE(c.source);
        if (c.text) WriteFile(c.source, c.text);
        Analytics::SetRemoteSource(c.source);
        Task<bool> task = Fetch();
        ASSERT_TRUE(task.isFaulted());
        EXPECT_NE(task.error().find(c.error), std::string::npos) << task.error();
        // The first two cases overwrite remote.json, so this 1 comes from the values already
        // active, not from reading the file again.
        EXPECT_EQ(remote().GetValue("v").stringValue(), "1");
    }
}

TEST_F(AnalyticsTest, RemoteValuesFromALoopbackServer) {
    httplib::Server server;
    server.set_keep_alive_max_count(1);  // so that stopping does not wait on an idle connection
    // Atomic because the handler reads it on a server thread while the test changes it.
    std::atomic<int> status{200};
    server.Get("/config", [&](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(R"({"itemAdsConfigVersion": "4"})", "application/json");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    Source("http://127.0.0.1:" + std::to_string(port) + "/config");
    remote().SetConfigSettingsAsync({10000, 0});
    Task<bool> ok = Fetch();
    ASSERT_FALSE(ok.isFaulted()) << ok.error();
    EXPECT_EQ(remote().GetValue("itemAdsConfigVersion").longValue(), 4);

    // The handler still sends the same valid JSON, so the fetch has to fail on the status alone.
    status = 503;
    Task<bool> failed = Fetch();
    EXPECT_TRUE(failed.isFaulted());
    EXPECT_NE(failed.error().find("503"), std::string::npos) << failed.error();
    EXPECT_EQ(remote().GetValue("itemAdsConfigVersion").longValue(), 4);

    // listen_after_bind returns once the server is stopped, so joining first would wait forever.
    server.stop();
    serving.join();
}

TEST_F(AnalyticsTest, TypedReadingsFailWhenTheTextDoesNotFit) {
    // An empty optional means that the reading must throw instead of returning a substitute.
    struct Case {
        const char* text;
        std::optional<int64_t> asLong;
        std::optional<bool> asBool;
        std::optional<double> asDouble;
    };
    // Bool takes 1, 0, TRUE and false but not 3. 9223372036854775808 is one more than int64_t can
    // hold, so it fails as a long yet reads as a double; 1e999 is too large even for a double. A
    // space on either side spoils the number.
    const Case cases[] = {
        {"3", 3, std::nullopt, 3.0},
        {"1", 1, true, 1.0},
        {"0", 0, false, 0.0},
        {"-12", -12, std::nullopt, -12.0},
        {"TRUE", std::nullopt, true, std::nullopt},
        {"false", std::nullopt, false, std::nullopt},
        {"2.5", std::nullopt, std::nullopt, 2.5},
        {"1e3", std::nullopt, std::nullopt, 1000.0},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt, std::nullopt},
        {" 3", std::nullopt, std::nullopt, std::nullopt},
        {"3 ", std::nullopt, std::nullopt, std::nullopt},
        {"9223372036854775808", std::nullopt, std::nullopt, 9223372036854775808.0},
        {"nan", std::nullopt, std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RemoteValue v(c.text, RemoteValueSource::Remote);
        EXPECT_EQ(v.stringValue(), c.text);
        if (c.asLong) EXPECT_EQ(v.longValue(), *c.asLong);
        else EXPECT_THROW(v.longValue(), RemoteValueTypeError);
        if (c.asBool) EXPECT_EQ(v.booleanValue(), *c.asBool);
        else EXPECT_THROW(v.booleanValue(), RemoteValueTypeError);
        if (c.asDouble) EXPECT_EQ(v.doubleValue(), *c.asDouble);
        else EXPECT_THROW(v.doubleValue(), RemoteValueTypeError);
    }
    // A key nobody set reads as an empty static value.
    EXPECT_EQ(remote().GetValue("nothing").source(), RemoteValueSource::Static);
    EXPECT_THROW(remote().GetValue("nothing").longValue(), RemoteValueTypeError);
}

TEST_F(AnalyticsTest, DefaultsFillKeysTheRemoteLacks) {
    // The returned task is not awaited: the defaults must be readable as soon as the call returns.
    remote().SetDefaultsAsync({{"d", "7"}});
    EXPECT_EQ(remote().keys(), std::vector<std::string>{"d"});
    EXPECT_EQ(remote().GetValue("d").source(), RemoteValueSource::Default);
    EXPECT_EQ(remote().GetValue("d").longValue(), 7);
}

TEST_F(AnalyticsTest, DamagedStateFileStartsEmpty) {
    WriteFile("platform/remote_config.json", "{not json");
    EXPECT_TRUE(remote().keys().empty());
}

TEST_F(AnalyticsTest, SettingsAssetIsReadAtTheDependencyCheck) {
    Engine::Content::SetRoot(TEST_CONTENT_DIR);
    Task<DependencyStatus> task = Analytics::CheckAndFixDependenciesAsync();
    // The root is cleared before the worker is waited for, so the asset has to be read within the
    // call above. The fixture does not restore the root; left set, it would carry over into later
    // tests.
    Engine::Content::SetRoot({});
    WaitForBackgroundWork();
    EXPECT_EQ(task.result(), DependencyStatus::UnavailableMissing);
}

}  // namespace
