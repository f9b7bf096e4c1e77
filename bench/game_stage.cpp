#include "game_stage.h"

#include <unistd.h>

#include <exception>
#include <stdexcept>
#include <system_error>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/ColorRect.h"
#include "engine/ComponentRegistry.h"
#include "engine/Content.h"
#include "engine/DataFolder.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/RenderLoaders.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "framework/core/StaticBus.h"
#include "framework/core/UIPopupRootSetter.h"
#include "game/GameContentTypes.h"
#include "game/Character.h"
#include "game/CharacterManager.h"
#include "game/GameEvents.h"
#include "game/GameManager.h"
#include "game/GameModelTypes.h"
#include "game/Home.h"
#include "game/PoolController.h"
#include "game/StageTypes.h"
#include "game/TrayTypes.h"
#include "game/TutorialManager.h"
#include "game/UIGameplay.h"
#include "game/shell/DataTutorial.h"
#include "sdk/KorvelSdk.h"
#include "sdk/SdkComponents.h"
#include "skeleton/SkeletonContent.h"
#include "tween/Tween.h"

namespace GameBench {

namespace fs = std::filesystem;
using Korvel::Framework::StaticBus;

namespace {

constexpr int SCREEN_WIDTH = 1280, SCREEN_HEIGHT = 720;
// The first-frame hooks (the conductor enters Home, the screens hide) run on
// the first of these.
constexpr int SETTLE_FRAMES = 3;
// Tray places of the sounds the seven performers take: one of each dance,
// the three with a delay after the beat, and the two with four clips.
constexpr size_t SOUND_PICKS[Stage::PERFORMERS] = {0, 4, 6, 8, 12, 14, 16};
// No beat within this many frames means the stage does not play.
constexpr int BEAT_FRAME_LIMIT = 60 * 10;

fs::path FreshFolder(const char* what) {
    fs::path folder = fs::temp_directory_path() / ("beatstage-game-bench-" + std::to_string(getpid()) + "-" + what);
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    return folder;
}

}  // namespace

Stage::Stage(Source source, Player player) : _player(player) {
    PrepareEngine();
    RegisterContentTypes();
#ifdef GAME_CONTENT_DIR
    if (source == Source::PreferGameScene) {
        try {
            LoadGameScene();
            StartPlay();
            _description = "game scene";
            return;
        } catch (const std::exception& e) {
            _description = std::string("built-in stage (the game scene did not load: ") + e.what() + ")";
            TearDown();
            PrepareEngine();
        }
    }
#else
    if (source == Source::PreferGameScene) _description = "built-in stage (no assembled content folder)";
#endif
    if (_description.empty()) _description = "built-in stage";
    try {
        BuildInCode();
        StartPlay();
    } catch (const std::exception& e) {
        _error = std::string("the built-in stage failed: ") + e.what();
    }
}

Stage::~Stage() { TearDown(); }

void Stage::PrepareEngine() {
    Engine::Log::SetFileEnabled(false);
    _dataDir = FreshFolder("data");
    Engine::DataFolder::SetOverride(_dataDir.string());
    Tween::Reset();
    Engine::World::instance().Reset();
    GameManager::ResetForTests();
    CharacterManager::ResetForTests();
    Korvel::KorvelSdk::ResetForTests();
    Engine::TimeControl::Reset();
    Engine::TimeControl::UseVirtualClock(true, FRAME_SECONDS);
    Engine::InputFeed::Reset();
    Engine::EventSystem::ResetPointers();
    Engine::Screen::SetSize(SCREEN_WIDTH, SCREEN_HEIGHT);
    // No device on the virtual clock: each frame's end renders its samples into nothing.
    Engine::AudioSystem::Start(false);
    // Kept in memory across stages of one run; each stage says afresh which player it is.
    Game::DataTutorial::tutDragItem().SetValue(_player == Player::Returning);
    _beats = 0;
}

// What the game program registers before its first scene, but the demo's types.
void Stage::RegisterContentTypes() {
    Engine::ComponentRegistry::Register<Engine::Camera>("Engine.Camera");
    Engine::ComponentRegistry::Register<Engine::ColorRect>("Engine.ColorRect");
    Engine::RegisterRenderLoaders();
    Engine::RegisterAudioLoaders();
    Engine::RegisterAudioComponents();
    Engine::RegisterUiComponents();
    Engine::RegisterAnimatorComponents();
    Engine::RegisterRigidbody2DComponents();
    RegisterGameContentTypes();
}

void Stage::LoadGameScene() {
#ifdef GAME_CONTENT_DIR
    Engine::Content::Initialise(GAME_CONTENT_DIR);
    Engine::Scenes::LoadNow("Game");
    for (int i = 0; i < SETTLE_FRAMES; ++i) Frame();
    // As the player does it: the home screen's Normal button.
    Home* home = Engine::FindFirstActive<Home>();
    if (!home) throw std::runtime_error("the scene has no home screen");
    home->BtnTunlo_Onclick();
#endif
}

// Seven sounds dropped on the seven performers, as the drag controller
// reports each drop, after the first press has put the tutorial away (in a
// first session; a returning player never saw the hand).
void Stage::StartPlay() {
    GameManager* conductor = Engine::FindFirstActive<GameManager>();
    UIGameplay* gameplay = Engine::FindFirstActive<UIGameplay>();
    CharacterManager* sounds = Engine::FindFirstActive<CharacterManager>();
    if (!conductor || !gameplay || !sounds) throw std::runtime_error("no conductor, gameplay screen or sound holder");
    _conductor = conductor;
    _gameplay = gameplay;
    if (conductor->state() != State::Gameplay) throw std::runtime_error("the conductor did not start play");
    if (conductor->characters().size() < PERFORMERS)
        throw std::runtime_error("the conductor has " + std::to_string(conductor->characters().size()) +
                                 " performers, not " + std::to_string(PERFORMERS));
    const std::vector<CharacterConfig>* configs = sounds->GetCharacterConfigs(Mode::Normal);
    if (!configs || configs->size() <= SOUND_PICKS[PERFORMERS - 1])
        throw std::runtime_error("Normal mode has too few sounds");
    Frame();

    Game::DataTutorial::tutDragItem().SetValue(true);
    StaticBus<EventHideTut>::Post(nullptr);
    for (int i = 0; i < PERFORMERS; ++i) {
        const CharacterConfig& config = (*configs)[SOUND_PICKS[i]];
        EventEquipCharacter equip(conductor->characters()[static_cast<size_t>(i)], config.characterType);
        StaticBus<EventEquipCharacter>::Post(&equip);
        EventCheckSelectUI equipped(&config, true);
        StaticBus<EventCheckSelectUI>::Post(&equipped);
    }
    for (const Engine::Handle<Character>& c : conductor->characters())
        if (Character* character = c.get(); character && !character->isEquip())
            throw std::runtime_error("performer '" + character->sceneObject()->name() + "' took no sound");
    _beats = 0;
}

void Stage::TearDown() {
    Tween::Reset();
    Engine::World::instance().Reset();
    Engine::AudioSystem::Shutdown();
    GameManager::ResetForTests();
    CharacterManager::ResetForTests();
    Engine::Resources::UnloadAll();
    _owned.clear();
    _conductor.Reset();
    _gameplay.Reset();
    Engine::InputFeed::Reset();
    Engine::EventSystem::ResetPointers();
    std::error_code ec;
    if (!_builtInContent.empty()) fs::remove_all(_builtInContent, ec);
    _builtInContent.clear();
    Engine::DataFolder::SetOverride("");
    if (!_dataDir.empty()) fs::remove_all(_dataDir, ec);
}

void Stage::Frame() {
    Engine::InputFeed::BeginFrame();
    Engine::World::instance().Step();
    if (beatNow()) ++_beats;
}

bool Stage::beatNow() const {
    const GameManager* conductor = _conductor.get();
    return conductor && conductor->isPlayBeat() && conductor->beatFrame() == Engine::Time::frameCount();
}

bool Stage::nextFrameBeats() const {
    const GameManager* conductor = _conductor.get();
    if (!conductor || !conductor->isPlayBeat()) return false;
    // The conductor's own test: a beat is due on the frame whose moment's
    // sample reaches it. Frames here are even, so the next moment is known.
    const double next = Engine::Time::unscaledTime() + Engine::TimeControl::virtualFrameSeconds();
    return Engine::AudioSystem::SampleOfMoment(next) >= conductor->beatClock().nextBeat();
}

bool Stage::RunBeats(int beats) {
    for (int seen = 0; seen < beats; ++seen) {
        if (!RunUntilBeatIsNext()) return false;
        Frame();
    }
    const GameManager* conductor = _conductor.get();
    const float half = conductor ? conductor->timeBeat() / 2 : 1.0f;
    for (float t = 0; t < half; t += FRAME_SECONDS) Frame();
    return true;
}

bool Stage::RunUntilBeatIsNext() {
    for (int frames = 0; !nextFrameBeats(); ++frames) {
        if (frames > BEAT_FRAME_LIMIT) return false;
        Frame();
    }
    return true;
}

int Stage::playingPerformers() const {
    const GameManager* conductor = _conductor.get();
    if (!conductor) return 0;
    int playing = 0;
    for (const Engine::Handle<Character>& c : conductor->characters())
        if (const Character* character = c.get(); character && character->isEquip() && character->indexClip() > 0)
            ++playing;
    return playing;
}

size_t Stage::trayButtons() const {
    const UIGameplay* gameplay = _gameplay.get();
    if (!gameplay) return 0;
    size_t live = 0;
    for (const auto& button : gameplay->buttonCharacters())
        if (button) ++live;
    return live;
}

}  // namespace GameBench
