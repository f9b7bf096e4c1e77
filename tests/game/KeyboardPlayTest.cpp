// The keyboard on the authored game scene, played in this process through the
// input-script player's key commands exactly as a scripted session plays
// them: the home screen's mode keys, the focus ring over the tray, giving
// sounds to performers by number, the panel chords, reset, and keys that a
// popup over the screen must not let through. Frames run without drawing.

#include <gtest/gtest.h>

#ifdef GAME_CONTENT_DIR

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "GameSceneWorld.h"
#include "engine/App.h"
#include "engine/InputScript.h"
#include "engine/ObjectTemplate.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/UIPopupHelper.h"
#include "framework/ui/UIPopupBehaviour.h"
#include "game/ButtonCharacter.h"
#include "game/Character.h"
#include "game/GameManager.h"
#include "game/GroupButton.h"
#include "game/KeyboardPlay.h"
#include "game/UIGameplay.h"
#include "game/shell/DataItemAds.h"

namespace {

namespace fs = std::filesystem;

class KeyboardPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("beatstage-keys-" + std::to_string(getpid()));
        _oldRoot = GameSceneWorld::Begin(_dir);
        Engine::RunOptions options;
        options.headless = true;
        options.contentDir = GAME_CONTENT_DIR;
        options.dataDir = _dir.string();
        options.scene = "Game";
        _app = std::make_unique<Engine::App>(options);
        _app->Start();
        Frames(2);
        conductor = GameManager::instance();
        gameplay = Engine::FindFirstActive<UIGameplay>();
        ASSERT_NE(conductor, nullptr);
        ASSERT_NE(gameplay, nullptr);
        ASSERT_EQ(conductor->state(), State::Home);
    }

    void TearDown() override {
        _player.reset();
        if (_app) _app->Shutdown();
        _app.reset();
        GameSceneWorld::End(_dir, _oldRoot);
    }

    void Frame() {
        Engine::InputFeed::BeginFrame();
        const std::function<void()> afterClock = [this] {
            if (_player) _player->Step(_scriptFrame++, 0);
        };
        const std::function<void()> noDraw;
        Engine::World::FrameCallbacks callbacks{afterClock, noDraw};
        Engine::World::instance().Step(&callbacks);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // Input-script lines, played to their end and two frames beyond.
    void Play(const std::string& script) {
        Engine::InputScriptPlayer::Callbacks callbacks;
        callbacks.resolveTarget = [](std::string_view path) { return Engine::App::Locate(path); };
        callbacks.onError = [](const std::string& message) { ADD_FAILURE() << message; };
        _player = std::make_unique<Engine::InputScriptPlayer>(Engine::InputScript::Parse(script, "keys"), callbacks);
        _scriptFrame = 0;
        for (int i = 0; i < 600 && !_player->finished(); ++i) Frame();
        EXPECT_TRUE(_player->finished());
        _player.reset();
        Frames(2);
    }

    void StartNormal() {
        Play("key 1\n");
        ASSERT_EQ(conductor->state(), State::Gameplay);
        ASSERT_EQ(conductor->mode(), Mode::Normal);
        keys = Engine::FindFirstActive<KeyboardPlay>();
        ASSERT_NE(keys, nullptr);
    }

    ButtonCharacter* Button(size_t index) const { return gameplay->buttonCharacters().at(index).get(); }
    Character* Performer(size_t number) const { return conductor->characters().at(number - 1).get(); }

    // The ring's and the focused button's centres on the screen.
    static Engine::SceneObject* Ring() {
        for (Engine::SceneObject* root : Engine::Scenes::active().GetRootObjects())
            if (root->name() == "Canvas") return root->FindChild("Gameplay/Screen/Keys/Ring");
        return nullptr;
    }
    static float Distance(Engine::ScreenPoint a, Engine::ScreenPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

    GameManager* conductor = nullptr;
    UIGameplay* gameplay = nullptr;
    KeyboardPlay* keys = nullptr;

private:
    fs::path _dir, _oldRoot;
    std::unique_ptr<Engine::App> _app;
    std::unique_ptr<Engine::InputScriptPlayer> _player;
    long _scriptFrame = 0;
};

TEST_F(KeyboardPlayTest, ModeKeysStartTheirModesAndReturnPressesTheRingedOne) {
    Play("key 2\n");
    EXPECT_EQ(conductor->mode(), Mode::Horror);
    EXPECT_EQ(conductor->state(), State::Gameplay);
    // The 2 that opened the stage gave nobody a sound.
    for (const auto& performer : conductor->characters()) EXPECT_FALSE(performer->isEquip());
    Play("key escape\n");
    ASSERT_EQ(conductor->state(), State::Home);
    EXPECT_EQ(Korvel::Framework::UIPopupBehaviour::popupCount(), 0) << "one back, not a back and a quit question";
    Play("key right\nkey right\nkey right\nkey return\n");  // past the last one the ring stays on Vesko
    EXPECT_EQ(conductor->mode(), Mode::Vesko);
}

TEST_F(KeyboardPlayTest, ArrowsMoveTheRingOverTheTrayAcrossItsRows) {
    StartNormal();
    Engine::SceneObject* ring = Ring();
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->activeSelf()) << "no ring before a key is used";
    const size_t perRow = 10;
    struct Step {
        const char* key;
        size_t focus;
    };
    for (const Step& step : {Step{"left", 0}, Step{"right", 1}, Step{"down", 1 + perRow}, Step{"right", 2 + perRow},
                             Step{"down", 2 + perRow}, Step{"up", 2}, Step{"up", 2}}) {
        SCOPED_TRACE(step.key);
        Play(std::string("key ") + step.key + "\n");
        EXPECT_EQ(keys->focus(), step.focus);
        ASSERT_TRUE(ring->activeSelf());
        Engine::Canvas::UpdateLayouts();
        const auto* ringRect = Engine::RectTransform::Of(ring);
        const auto* buttonRect = Engine::RectTransform::Of(Button(step.focus)->sceneObject());
        EXPECT_LT(Distance(ringRect->screenCenter(), buttonRect->screenCenter()), 1.5f);
        EXPECT_GT(ringRect->screenRect().w, buttonRect->screenRect().w);
    }
}

TEST_F(KeyboardPlayTest, NumbersGiveTheRingedSoundAndChordsPressThatPerformersPanel) {
    StartNormal();
    Play("key right\nkey 5\n");
    const CharacterConfig* brown = Button(1)->config();
    EXPECT_EQ(Performer(5)->config(), brown);
    EXPECT_FALSE(Button(1)->enabled()) << "greyed in the tray as after a drag";
    // A sound on stage is not given a second time.
    Play("key 2\n");
    EXPECT_FALSE(Performer(2)->isEquip());

    // Held 5 with M mutes the fifth; letting 5 go then gives nothing.
    Play("key left\nkeydown 5\nkey m\nkeyup 5\n");
    EXPECT_TRUE(Performer(5)->isMute());
    EXPECT_EQ(Performer(5)->config(), brown);
    Play("keydown 5\nkey m\nkey s\nkeyup 5\n");
    EXPECT_FALSE(Performer(5)->isMute());
    EXPECT_TRUE(Engine::HandleCast<GroupButton>(Performer(5)->groupButton())->isHeadphone());
    // A chord on an empty performer does nothing.
    Play("keydown 6\nkey m\nkeyup 6\n");
    EXPECT_FALSE(Performer(6)->isMute());
    EXPECT_FALSE(Performer(6)->isEquip());
    Play("keydown 5\nkey x\nkeyup 5\n");
    EXPECT_FALSE(Performer(5)->isEquip());
    EXPECT_TRUE(Button(1)->enabled()) << "back in the tray";

    Play("key 3\nkey right\nkey 4\n");
    EXPECT_TRUE(Performer(3)->isEquip());
    EXPECT_TRUE(Performer(4)->isEquip());
    Play("key r\nwait 40\n");
    for (const auto& performer : conductor->characters()) EXPECT_FALSE(performer->isEquip());
}

TEST_F(KeyboardPlayTest, KeysDoNotReachTheStageUnderAPopupAndALockedSoundOffersItsAd) {
    StartNormal();
    // The quit question's template stands for any popup over the stage.
    const auto* popup = Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/QuitConfirm");
    ASSERT_NE(popup, nullptr);
    Korvel::Framework::UIPopupHelper::Create(popup);
    Play("wait 30\nkey 1\nkey right\nkey r\n");
    EXPECT_FALSE(Performer(1)->isEquip());
    EXPECT_EQ(keys->focus(), 0u);

    Play("key escape\nwait 30\n");
    ASSERT_EQ(Korvel::Framework::UIPopupBehaviour::popupCount(), 0);
    // The lock list comes with the splash, which this scene runs without.
    Game::DataItemAds::Get(Button(2)->config()->skin).isAds = true;
    Button(2)->OnDefault();
    ASSERT_TRUE(Button(2)->isLock());
    Play("key right\nkey right\nkey 1\n");
    EXPECT_FALSE(Performer(1)->isEquip()) << "a locked sound is not given";
    EXPECT_TRUE(Button(2)->enabled());
}

}  // namespace

#endif  // GAME_CONTENT_DIR
