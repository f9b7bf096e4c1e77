// The sounds' lock list against a list server on loopback: the built-in rows
// on a fresh install, downloads decided by the announced version, the list's
// format, retries, and answers too big to be a list. Remote configuration is
// announced through the analytics stand-in's values and loaded the way the SDK
// loads it; frames are driven by hand with web requests pumped, as the app's
// frame loop does.

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/StoredSettings.h"
#include "engine/Time.h"
#include "engine/WebRequest.h"
#include "engine/World.h"
#include "framework/core/MonoCallback.h"
#include "game/shell/DataItemAds.h"
#include "game/shell/RemoteCsvItem.h"
#include "platform/Analytics.h"
#include "platform/Task.h"
#include "sdk/FirebaseManager.h"
#include "engine/MainThreadQueue.h"
#include "sdk/RemoteConfig.h"
#include "tween/Tween.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Game::DataItemAds;
using Game::RemoteCsvItem;
using Korvel::FirebaseManager;

constexpr int BUILT_IN_VERSION = 2;
constexpr float FRAME = 1.0f / 60.0f;

// A list placed as the game scene places it: fields first, then alive.
class AuthoredList : public RemoteCsvItem {
public:
    void Author(int version, std::string url, std::vector<Config> rows) {
        _versionDefault = version;
        _urlDefault = std::move(url);
        configs = std::move(rows);
    }
};

// Serves /list.csv as told: a status and a body, or a body that never ends.
class ListServer {
public:
    ListServer() {
        _server.set_keep_alive_max_count(1);  // so that stopping does not wait on an idle connection
        _server.Get("/list.csv", [this](const httplib::Request&, httplib::Response& res) {
            ++_hits;
            std::lock_guard lock(_mutex);
            if (_endless) {
                res.set_chunked_content_provider("text/csv", [](size_t, httplib::DataSink& sink) {
                    static const std::string chunk(64 * 1024, 'a');
                    return sink.write(chunk.data(), chunk.size());
                });
                return;
            }
            res.status = _status;
            res.set_content(_body, "text/csv");
        });
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~ListServer() {
        _server.stop();
        _thread.join();
    }
    ListServer(const ListServer&) = delete;
    ListServer& operator=(const ListServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/list.csv"; }
    void Answer(int status, std::string body) {
        std::lock_guard lock(_mutex);
        _status = status;
        _body = std::move(body);
        _endless = false;
    }
    void AnswerWithoutEnd() {
        std::lock_guard lock(_mutex);
        _endless = true;
    }
    int hits() const { return _hits; }

private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    std::mutex _mutex;
    int _status = 200;
    std::string _body;
    bool _endless = false;
    std::atomic<int> _hits{0};
};

class RemoteCsvItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/remote-csv-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        _dir = pattern;
        Engine::Log::SetFileEnabled(false);
        Engine::DataFolder::SetOverride(_dir.string());
        Engine::StoredSettings::ReloadForTests();
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        Engine::TimeControl::UseVirtualClock(true, FRAME);
        ResetStatics();
        Engine::MainThreadQueue::Install();
    }

    void TearDown() override {
        Engine::World::instance().Reset();
        Engine::WebRequests::Shutdown();
        Tween::Reset();
        ResetStatics();
        Engine::DataFolder::SetOverride("");
        Engine::Log::SetFileEnabled(true);
        std::error_code ignored;
        fs::remove_all(_dir, ignored);
    }

    static void ResetStatics() {
        Korvel::Framework::MonoCallback::ResetForTests();
        DataItemAds::ResetForTests();
        Platform::Analytics::ResetForTests();
        FirebaseManager::ResetForTests();
        Korvel::RemoteConfig::CONFIG = std::make_shared<Korvel::RemoteConfig>();
    }

    // The list as the game's scene holds it, alive from the next frame on.
    AuthoredList* PlaceList(std::vector<RemoteCsvItem::Config> rows = {{"skin_a", true}, {"skin_b", false}}) {
        Engine::SceneObject* object = Engine::SceneObject::Create("RemoteCsvItem");
        object->SetActive(false);
        auto* list = object->AddComponent<AuthoredList>();
        list->Author(BUILT_IN_VERSION, server.url(), std::move(rows));
        object->SetActive(true);
        Frame();
        return list;
    }

    // As if the app were started again on the same data folder.
    void Restart() {
        Engine::World::instance().Reset();
        Korvel::Framework::MonoCallback::ResetForTests();
        DataItemAds::ResetForTests();
    }

    // Remote configuration arrives announcing `version`, as the SDK loads it.
    static void Announce(int version) {
        auto set = Platform::Analytics::remoteConfig().SetDefaultsAsync(
            {{"itemAdsConfigVersion", std::to_string(version)}});
        Platform::WaitForBackgroundWork();
        ASSERT_TRUE(set.isCompleted());
        FirebaseManager::LoadRemoteConfig();
        ASSERT_EQ(Korvel::RemoteConfig::CONFIG->itemAdsConfigVersion, version);
    }

    static void Frame() {
        static const std::function<void()> pump = [] { Engine::WebRequests::Pump(); };
        static const std::function<void()> noDrawing = [] {};
        const Engine::World::FrameCallbacks callbacks{pump, noDrawing};
        Engine::World::instance().Step(&callbacks);
    }
    // Frames until the list has no download on the network; bounded in real
    // time so that a broken list cannot hang the run.
    static void Settle(const RemoteCsvItem* list) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (list->isLoading()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the download never ended";
            Frame();
            std::this_thread::sleep_for(200us);
        }
    }
    // `seconds` of the virtual clock, letting every download that starts meanwhile end.
    static void Pass(const RemoteCsvItem* list, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / FRAME + 0.5f); ++i) {
            Frame();
            Settle(list);
        }
    }

    static std::map<std::string, bool> Locks(const std::vector<std::string>& skins) {
        std::map<std::string, bool> locks;
        for (const std::string& skin : skins) locks[skin] = DataItemAds::Get(skin).isAds;
        return locks;
    }

    fs::path _dir;
    ListServer server;
};

TEST_F(RemoteCsvItemTest, AFreshInstallTakesTheBuiltInRowsOnceAndKeepsThemStored) {
    EXPECT_EQ(DataItemAds::versionLocal().value(), -1);
    PlaceList({{"skin_a", true}, {"skin_b", false}, {"skin_c", true}});
    EXPECT_EQ(DataItemAds::versionLocal().value(), BUILT_IN_VERSION);
    EXPECT_EQ(Locks({"skin_a", "skin_b", "skin_c"}), (std::map<std::string, bool>{
                                                         {"skin_a", true}, {"skin_b", false}, {"skin_c", true}}));
    EXPECT_EQ(server.hits(), 0);

    // A reward opens skin_a (saved at once, as the tray does); the next start
    // leaves the player's unlock alone, the built-in list being applied already.
    DataItemAds::Get("skin_a").isAds = false;
    DataItemAds::Save();
    Restart();
    PlaceList({{"skin_a", true}, {"skin_b", false}, {"skin_c", true}});
    EXPECT_FALSE(DataItemAds::Get("skin_a").isAds);
    EXPECT_TRUE(DataItemAds::Get("skin_c").isAds);
    EXPECT_EQ(DataItemAds::versionLocal().value(), BUILT_IN_VERSION);
}

TEST_F(RemoteCsvItemTest, AListIsDownloadedOnlyWhenTheAnnouncedVersionIsNewerThanBoth) {
    struct Case {
        const char* name;
        int applied;  // the version in force when remote configuration arrives
        int announced;
        bool downloads;
    };
    const Case cases[] = {
        {"newer than the applied and the built-in list", BUILT_IN_VERSION, 3, true},
        {"the version already applied", 3, 3, false},
        {"older than the applied one", 5, 4, false},
        {"the built-in version, nothing applied", -1, BUILT_IN_VERSION, false},
        {"below the built-in version, nothing applied", -1, 1, false},
        {"nothing announced", BUILT_IN_VERSION, 0, false},
    };
    server.Answer(200, "skin_b,true,x\n");
    AuthoredList* list = PlaceList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataItemAds::versionLocal().SetValue(c.applied);
        DataItemAds::Get("skin_b").isAds = false;
        const int before = server.hits();
        Announce(c.announced);
        Settle(list);
        EXPECT_EQ(server.hits() - before, c.downloads ? 1 : 0);
        EXPECT_EQ(DataItemAds::Get("skin_b").isAds, c.downloads);
        EXPECT_EQ(DataItemAds::versionLocal().value(), c.downloads ? c.announced : c.applied);
    }
}

TEST_F(RemoteCsvItemTest, TheListsTextIsReadByItsRules) {
    struct Case {
        const char* name;
        std::string body;
        std::map<std::string, bool> locks;  // skin_a, skin_b, skin_c afterwards (built in: true, false, false)
    };
    const std::string binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe,\x01\x02", 22);
    const Case cases[] = {
        {"a header line ends the reading at once", "itemID,isAds,note\nskin_a,false,x\nskin_b,true,x\n",
         {{"skin_a", true}, {"skin_b", false}, {"skin_c", false}}},
        {"six fields are two rows", "skin_a,false,x,skin_b,TRUE,y\n",
         {{"skin_a", false}, {"skin_b", true}, {"skin_c", false}}},
        {"any line ending, blank lines, spaces and letter case around the word",
         "skin_a, False ,x\r\n\r\nskin_b,tRUE,x\rskin_c,true\n\n",
         {{"skin_a", false}, {"skin_b", true}, {"skin_c", true}}},
        {"a group with an empty skin is skipped", ",,,skin_b,true,x,,maybe,z\n",
         {{"skin_a", true}, {"skin_b", true}, {"skin_c", false}}},
        {"rows before a bad word stay, the rest is lost", "skin_b,true,x\nskin_a,maybe,x\nskin_c,true,x\n",
         {{"skin_a", true}, {"skin_b", true}, {"skin_c", false}}},
        {"a group without its word ends the reading", "skin_b,true,x,skin_c\nskin_a,false,x\n",
         {{"skin_a", true}, {"skin_b", true}, {"skin_c", false}}},
        {"a later row for the same skin wins", "skin_c,true,x\nskin_c,false,x\n",
         {{"skin_a", true}, {"skin_b", false}, {"skin_c", false}}},
        {"binary bytes change nothing", binary, {{"skin_a", true}, {"skin_b", false}, {"skin_c", false}}},
        {"a list right at the size cap is read",
         "skin_c,true,x" + std::string(RemoteCsvItem::MAX_CSV_BYTES - 13, '\n'),
         {{"skin_a", true}, {"skin_b", false}, {"skin_c", true}}},
    };
    AuthoredList* list = PlaceList({{"skin_a", true}, {"skin_b", false}, {"skin_c", false}});
    int version = BUILT_IN_VERSION;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataItemAds::Get("skin_a").isAds = true;
        DataItemAds::Get("skin_b").isAds = false;
        DataItemAds::Get("skin_c").isAds = false;
        server.Answer(200, c.body);
        Announce(++version);
        Settle(list);
        EXPECT_EQ(Locks({"skin_a", "skin_b", "skin_c"}), c.locks);
        // Whatever the text held, it arrived: its version is now the applied one.
        EXPECT_EQ(DataItemAds::versionLocal().value(), version);
    }
}

TEST_F(RemoteCsvItemTest, ANewerListLocksAgainWhatAPlayerOpenedAndIsStoredAtOnce) {
    AuthoredList* list = PlaceList();
    ASSERT_TRUE(DataItemAds::Get("skin_a").isAds);
    DataItemAds::Get("skin_a").isAds = false;  // the reward came in

    server.Answer(200, "skin_a,true,x\nskin_new,true,x\n");
    Announce(3);
    Settle(list);
    EXPECT_TRUE(DataItemAds::Get("skin_a").isAds);

    // Stored with its rows, before any pause or quit.
    DataItemAds::ResetForTests();
    EXPECT_TRUE(DataItemAds::Get("skin_a").isAds);
    EXPECT_TRUE(DataItemAds::Get("skin_new").isAds);
    EXPECT_FALSE(DataItemAds::Get("skin_b").isAds);
}

TEST_F(RemoteCsvItemTest, AFailingListIsTriedFourTimesThenOnceForEachLaterLoad) {
    server.Answer(503, "skin_b,true,x\n");
    AuthoredList* list = PlaceList();
    Announce(3);
    Settle(list);
    EXPECT_EQ(server.hits(), 1);
    EXPECT_TRUE(list->isRetryPending());
    // Retries 3 s of real time apart: not before.
    Pass(list, 2.9f);
    EXPECT_EQ(server.hits(), 1);
    Pass(list, 0.2f);
    EXPECT_EQ(server.hits(), 2);
    Pass(list, 30);
    EXPECT_EQ(server.hits(), 4);
    EXPECT_FALSE(list->isRetryPending());
    EXPECT_FALSE(DataItemAds::Get("skin_b").isAds);
    EXPECT_EQ(DataItemAds::versionLocal().value(), BUILT_IN_VERSION);

    // The next remote-configuration load tries once, and no retry follows.
    Announce(3);
    Settle(list);
    EXPECT_EQ(server.hits(), 5);
    EXPECT_FALSE(list->isRetryPending());
    Pass(list, 10);
    EXPECT_EQ(server.hits(), 5);

    // Once the list is there, a later load takes it.
    server.Answer(200, "skin_b,true,x\n");
    Announce(3);
    Settle(list);
    EXPECT_EQ(server.hits(), 6);
    EXPECT_TRUE(DataItemAds::Get("skin_b").isAds);
    EXPECT_EQ(DataItemAds::versionLocal().value(), 3);
}

TEST_F(RemoteCsvItemTest, AnswersThatAreNoListCountAsFailedDownloads) {
    struct Case {
        const char* name;
        std::function<void(ListServer&)> answer;
    };
    const Case cases[] = {
        {"an error status", [](ListServer& s) { s.Answer(404, "skin_b,true,x\n"); }},
        {"an empty body", [](ListServer& s) { s.Answer(200, ""); }},
        {"a body over the cap",
         [](ListServer& s) { s.Answer(200, "skin_b,true,x\n" + std::string(RemoteCsvItem::MAX_CSV_BYTES, ',')); }},
        {"a body that never ends", [](ListServer& s) { s.AnswerWithoutEnd(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A list of its own each time: the retry count is never reset.
        Restart();
        AuthoredList* list = PlaceList();
        c.answer(server);
        const int before = server.hits();
        Announce(3);
        Settle(list);
        EXPECT_EQ(server.hits() - before, 1);
        EXPECT_EQ(list->reloadAttempCount(), 1);
        EXPECT_TRUE(list->isRetryPending());
        EXPECT_FALSE(DataItemAds::Get("skin_b").isAds);
        EXPECT_EQ(DataItemAds::versionLocal().value(), BUILT_IN_VERSION);
    }
}

TEST_F(RemoteCsvItemTest, ARemovedListStopsItsDownloadAndItsRetry) {
    server.AnswerWithoutEnd();
    AuthoredList* list = PlaceList();
    Announce(3);
    // Removed while the answer streams in.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (server.hits() == 0 && std::chrono::steady_clock::now() < deadline) Frame();
    ASSERT_TRUE(list->isLoading());
    Engine::Destroy(list->sceneObject());
    Frame();
    EXPECT_EQ(Engine::WebRequests::activeCount(), 0u);
    server.Answer(200, "skin_b,true,x\n");
    Announce(3);
    for (int i = 0; i < 300; ++i) Frame();
    EXPECT_EQ(server.hits(), 1);
    EXPECT_FALSE(DataItemAds::Get("skin_b").isAds);
}

}  // namespace
