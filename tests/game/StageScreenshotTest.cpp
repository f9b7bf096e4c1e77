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

class StageScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("beatstage-stage-shots-" + std::to_string(getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir / "content" / "scenes");
        Engine::Log::SetFileEnabled(false);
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
};

TEST_F(StageScreenshotTest, SpaceThreeTimesWritesScreenshotsZeroToTwoInTheDataFolder) {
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
    ASSERT_NE(GameManager::instance(), nullptr);
    while (app.Frame()) {
    }
    EXPECT_EQ(GameManager::instance()->indexScreenShot(), 3);
    app.Shutdown();

    for (int i = 0; i < 3; ++i) {
        const fs::path shot = _dir / "data" / ("screenshot" + std::to_string(i) + ".png");
        ASSERT_TRUE(fs::exists(shot)) << shot;
        EXPECT_GT(fs::file_size(shot), 0u) << shot;
    }
    EXPECT_FALSE(fs::exists(_dir / "data" / "screenshot3.png"));
}

}  // namespace
