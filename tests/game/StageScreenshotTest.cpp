// The screenshot key through the frame loop, headless: a scene with the
// conductor built from content, three presses of space, three files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/App.h"
#include "engine/Content.h"
#include "engine/DataFolder.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "game/GameManager.h"
#include "game/GameModelTypes.h"
#include "game/StageTypes.h"
#include "tween/Tween.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so the bytes come back unchanged. A file that can't be
// opened gives an empty string, not an error.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class StageScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        // What an earlier process with the same id left there is cleared first.
        _dir = fs::temp_directory_path() / ("beatstage-stage-shots-" + std::to_string(getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir / "content" / "scenes");
        Engine::Log::SetFileEnabled(false);
        // The content root outlives a single test, so the old one is kept here for TearDown to put
        // back.
        _oldRoot = Engine::Content::root();
        Engine::World::instance().Reset();
        GameManager::ResetForTests();
        RegisterGameModelTypes();
        RegisterStageTypes();
        RegisterStageTypes();  // a second call changes nothing
    }
    void TearDown() override {
        Tween::Reset();
        Engine::World::instance().Reset();
        GameManager::ResetForTests();  // the run ended with the quit hooks
        Engine::InputFeed::Reset();
        Engine::DataFolder::ResetForTests();
        Engine::Content::SetRoot(_oldRoot);
        Engine::Log::SetFileEnabled(true);
        fs::remove_all(_dir);
    }
    fs::path _dir, _oldRoot;

    // The stage with the conductor, and three presses of space.
    void RunThreePresses() {
        // Each temporary stream closes at the end of its statement, so the file is complete on
        // disk before the app starts.
        std::ofstream(_dir / "content" / "build.json") << R"({"scenes": ["Stage"]})";
        std::ofstream(_dir / "content" / "scenes" / "Stage.json")
            << R"({"objects": [{"name": "GameManager", "components": [{"type": "GameManager", "fields": {
                   "_animIdle": "idle", "_animAction": "action", "_characters": []}}]}]})";
        std::ofstream(_dir / "session.input") << "wait 3\nkey space\nkey space\nwait 1\nkey space\nwait 2\nquit\n";

        Engine::RunOptions options;
        options.headless = true;
        options.width = 64;
        options.height = 36;
        options.contentDir = (_dir / "content").string();
        options.dataDir = (_dir / "data").string();
        options.script = (_dir / "session.input").string();
        options.frames = 120;
        Engine::App app(options);
        app.Start();
        // A fatal assertion leaves only this helper, not the test. _lastIndex is then still -1, so
        // the test's check on it fails as well.
        ASSERT_NE(GameManager::instance(), nullptr);
        while (app.Frame()) {
        }
        // Read before Shutdown, while the conductor is still there to ask.
        _lastIndex = GameManager::instance()->indexScreenShot();
        app.Shutdown();
    }
    fs::path Shot(int i) const { return _dir / "data" / ("screenshot" + std::to_string(i) + ".png"); }
    int _lastIndex = -1;
};

TEST_F(StageScreenshotTest, SpaceThreeTimesWritesScreenshotsZeroToTwoInTheDataFolder) {
    RunThreePresses();
    EXPECT_EQ(_lastIndex, 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(fs::exists(Shot(i))) << Shot(i);
        EXPECT_GT(fs::file_size(Shot(i)), 0u) << Shot(i);
    }
    EXPECT_FALSE(fs::exists(Shot(3)));
}

// A new session takes the numbers the player's earlier screenshots left free.
TEST_F(StageScreenshotTest, TheNumbersGoOnPastThePlayersEarlierScreenshots) {
    // An output stream creates no folders: without this line the two earlier files would not be
    // written.
    fs::create_directories(_dir / "data");
    std::ofstream(Shot(0)) << "the player's first";
    std::ofstream(Shot(2)) << "the player's second";
    RunThreePresses();
    // Numbers 0 and 2 are taken, so the three presses write 1, 3 and 4, and the index ends one
    // past the last of them, at 5.
    EXPECT_EQ(_lastIndex, 5);
    EXPECT_EQ(ReadText(Shot(0)), "the player's first");
    EXPECT_EQ(ReadText(Shot(2)), "the player's second");
    // A PNG file opens with one non-text byte and then the letters PNG, hence three characters
    // from position 1.
    for (int i : {1, 3, 4}) EXPECT_EQ(ReadText(Shot(i)).substr(1, 3), "PNG") << i;
    EXPECT_FALSE(fs::exists(Shot(5)));
}

}  // namespace
