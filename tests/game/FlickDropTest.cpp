// Quick flicks from the tray onto every performer of the authored game scene,
// played in this process through the input-script player exactly as a
// scripted session would play "drag FROM TO N". Frames run without drawing,
// so a few thousand of them stay cheap. Positions come from the scene (tray
// buttons' centres, each performer's hit area by path), never from pixels.

#include <gtest/gtest.h>

#ifdef GAME_CONTENT_DIR

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GameSceneWorld.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Content.h"
#include "engine/DataFolder.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Log.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/StoredSettings.h"
#include "engine/World.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/MonoCallback.h"
#include "framework/core/StaticBus.h"
#include "game/ButtonCharacter.h"
#include "game/Character.h"
#include "game/CharacterManager.h"
#include "game/Drag.h"
#include "game/GameContentTypes.h"
#include "game/GameEvents.h"
#include "game/GameManager.h"
#include "game/Loading.h"
#include "game/TutorialManager.h"
#include "game/UIGameplay.h"
#include "game/shell/DataItemAds.h"
#include "game/shell/DataTutorial.h"
#include "sdk/KorvelAdsSdk.h"
#include "sdk/KorvelConfig.h"
#include "sdk/KorvelSdk.h"
#include "tween/Tween.h"

namespace Engine {
void RegisterDrawingComponents();
}

namespace {

namespace fs = std::filesystem;
using Korvel::Framework::StaticBus;

struct ScreenShape {
    int width, height;
};

void PrintTo(const ScreenShape& s, std::ostream* os) { *os << s.width << "x" << s.height; }

constexpr int LONGEST_FLICK = 30;

class FlickDropTest : public ::testing::TestWithParam<ScreenShape> {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("beatstage-flick-" + std::to_string(getpid()) + "-" +
                                            std::to_string(GetParam().width));
        _oldRoot = GameSceneWorld::Begin(_dir);

        Engine::RunOptions options;
        options.headless = true;
        options.width = GetParam().width;
        options.height = GetParam().height;
        options.contentDir = GAME_CONTENT_DIR;
        options.dataDir = _dir.string();
        options.scene = "Game";
        _app = std::make_unique<Engine::App>(options);
        _app->Start();
        Frames(2);  // creation, then every first frame
        conductor = GameManager::instance();
        gameplay = Engine::FindFirstActive<UIGameplay>();
        ASSERT_NE(conductor, nullptr);
        ASSERT_NE(gameplay, nullptr);
        // As a player starts: the home screen hides itself and starts the mode.
        Engine::SceneObject* canvas = nullptr;
        for (Engine::SceneObject* root : Engine::Scenes::active().GetRootObjects())
            if (root->name() == "Canvas") canvas = root;
        ASSERT_NE(canvas, nullptr);
        Engine::SceneObject* normal = canvas->FindChild("Home/Screen/Normal");
        ASSERT_NE(normal, nullptr);
        normal->GetComponent<Engine::Button>()->Click();
        Frames(2);  // the start, then the tray's layout pass
        ASSERT_EQ(conductor->state(), State::Gameplay);
    }

    void TearDown() override {
        _player.reset();
        if (_app) _app->Shutdown();
        _app.reset();
        GameSceneWorld::End(_dir, _oldRoot);
    }

    // One frame of the engine loop without drawing; the script player feeds
    // the input right after the clock, as in a scripted run.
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

    // "drag X Y PATH steps", played to its end and one frame beyond.
    void Flick(Engine::ScreenPoint from, const std::string& to, int steps) {
        const std::string text = "drag " + std::to_string(from.x) + " " + std::to_string(from.y) + " \"" + to +
                                 "\" " + std::to_string(steps) + "\n";
        Engine::InputScriptPlayer::Callbacks callbacks;
        callbacks.resolveTarget = [](std::string_view path) { return Engine::App::Locate(path); };
        callbacks.onError = [](const std::string& message) { ADD_FAILURE() << message; };
        _player = std::make_unique<Engine::InputScriptPlayer>(Engine::InputScript::Parse(text, "flick"), callbacks);
        _scriptFrame = 0;
        Frames(steps + 2);
        EXPECT_TRUE(_player->finished());
        _player.reset();
    }

    // The first tray button that can be pressed: its sound is not on stage.
    ButtonCharacter* FreeButton() const {
        for (const auto& handle : gameplay->buttonCharacters())
            if (ButtonCharacter* button = handle.get(); button && button->enabled()) return button;
        return nullptr;
    }

    static Engine::ScreenPoint Centre(const Engine::Component* c) {
        Engine::Canvas::UpdateLayouts();
        return Engine::RectTransform::Of(c->sceneObject())->screenCenter();
    }

    GameManager* conductor = nullptr;
    UIGameplay* gameplay = nullptr;

private:
    fs::path _dir, _oldRoot;
    std::unique_ptr<Engine::App> _app;
    std::unique_ptr<Engine::InputScriptPlayer> _player;
    long _scriptFrame = 0;
};

TEST_P(FlickDropTest, AFlickLandsOnThePerformerWhereTheFingerLifts) {
    const auto& performers = conductor->characters();
    ASSERT_FALSE(performers.empty());
    for (size_t p = 0; p < performers.size(); ++p) {
        Character* target = performers[p].get();
        ASSERT_NE(target, nullptr);
        const std::string path = "Canvas/Stage/Performers/" + target->sceneObject()->name() + "/Hit";
        for (int steps = 1; steps <= LONGEST_FLICK; ++steps) {
            SCOPED_TRACE(path + ", " + std::to_string(steps) + " steps");
            ButtonCharacter* button = FreeButton();
            ASSERT_NE(button, nullptr);
            const CharacterConfig* sound = button->config();
            const CharacterConfig* before = target->config();
            Flick(Centre(button), path, steps);
            EXPECT_FALSE(Drag::Instance()->isDrag);
            if (steps == 1) {
                // Released before the press's next frame: no drag starts at all.
                EXPECT_EQ(target->config(), before);
                EXPECT_TRUE(button->enabled()) << "the button stays in the tray";
            } else {
                EXPECT_EQ(target->config(), sound);
                EXPECT_FALSE(button->enabled()) << "the button shows its sound on stage";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, FlickDropTest, ::testing::Values(ScreenShape{1280, 720}, ScreenShape{2400, 1080}),
                         [](const ::testing::TestParamInfo<ScreenShape>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace

#endif  // GAME_CONTENT_DIR
