// The authored game scene as the game loads it: scenes/Game.json from the
// assembled content folder (the repository's content plus the generated
// sounds, pictures and settings), run headless through the frame loop in this
// process with every content type the game registers.

#include <gtest/gtest.h>

#ifdef GAME_CONTENT_DIR

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameSceneWorld.h"
#include "engine/App.h"
#include "engine/Component.h"
#include "engine/Content.h"
#include "engine/DataFolder.h"
#include "engine/FieldVisitor.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/StoredSettings.h"
#include "engine/World.h"
#include "engine/Backend.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/Animator.h"
#include "engine/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/MonoCallback.h"
#include "framework/core/StaticBus.h"
#include "framework/core/UIPopupHelper.h"
#include "framework/core/UIPopupRootSetter.h"
#include "framework/ui/AnimationSequence.h"
#include "game/GameContentTypes.h"
#include "game/ButtonCharacter.h"
#include "game/ButtonRecord.h"
#include "game/PanelSoundName.h"
#include "game/SoundNameLabel.h"
#include "game/shell/UINotificationText.h"
#include "engine/audio/MixRecorder.h"
#include "game/Character.h"
#include "game/CharacterManager.h"
#include "game/Drag.h"
#include "game/GameEvents.h"
#include "game/GameManager.h"
#include "game/GameModelTypes.h"
#include "game/GroupButton.h"
#include "game/HandTut.h"
#include "game/Home.h"
#include "game/Loading.h"
#include "game/PoolController.h"
#include "game/StageTypes.h"
#include "game/TrayTypes.h"
#include "game/TutorialManager.h"
#include "game/UIGameplay.h"
#include "game/shell/DataItemAds.h"
#include "game/shell/DataTutorial.h"
#include "sdk/KorvelAdsSdk.h"
#include "sdk/KorvelConfig.h"
#include "sdk/KorvelSdk.h"
#include "sdk/SdkComponents.h"
#include "skeleton/SkeletonContent.h"
#include "skeleton/SkeletonUiView.h"
#include "tween/Tween.h"

namespace Engine {
void RegisterDrawingComponents();
void DrawWorld(DrawContext& context);
}

namespace {

namespace fs = std::filesystem;

constexpr int W = 1280, H = 720;
// The ad network's banner is 50 pixels high along the bottom edge; the tray
// must stay clear of it.
constexpr float BANNER_HEIGHT = 50;
constexpr size_t PERFORMERS = 7;
constexpr size_t SOUNDS_PER_MODE = 20;

// The authored references of one component that point at nothing, as paths
// ("_characters[3]", "tunloConfigs[2].clips[0]").
class EmptyReferences : public Engine::FieldVisitor {
public:
    std::vector<std::string> found;

    void Field(const char* name, bool&) override { Step(name); }
    void Field(const char* name, int&) override { Step(name); }
    void Field(const char* name, float&) override { Step(name); }
    void Field(const char* name, double&) override { Step(name); }
    void Field(const char* name, std::string&) override { Step(name); }
    void Field(const char* name, Engine::Vec2&) override { Step(name); }
    void Field(const char* name, Engine::Vec3&) override { Step(name); }
    void Field(const char* name, Engine::Color&) override { Step(name); }
    using Engine::FieldVisitor::Field;
    void Reference(const char* name, Engine::Object*& target, const Engine::ReferenceType&) override {
        const std::string at = Step(name);
        if (!target) found.push_back(at);
    }
    void Enum(const char* name, int&, std::span<const Engine::EnumEntry>) override { Step(name); }
    bool BeginList(const char* name, size_t&) override {
        _path.push_back({Step(name), 0});
        return true;
    }
    void EndList() override { _path.pop_back(); }
    bool BeginRecord(const char* name) override {
        _path.push_back({Step(name), -1});
        return true;
    }
    void EndRecord() override { _path.pop_back(); }

private:
    struct Level {
        std::string path;
        int nextIndex;  // -1 inside a record
    };
    // The path of the value the current call stands for.
    std::string Step(const char* name) {
        if (_path.empty()) return name ? name : "";
        Level& level = _path.back();
        if (!name) return level.path + "[" + std::to_string(level.nextIndex++) + "]";
        return level.path + "." + name;
    }
    std::vector<Level> _path;
};

std::vector<Engine::Component*> AllComponents() {
    std::vector<Engine::Component*> out;
    auto visit = [&](Engine::Scene scene) {
        for (Engine::SceneObject* root : scene.GetRootObjects()) root->GetComponentsInChildren(out, true);
    };
    for (size_t i = 0; i < Engine::Scenes::loadedCount(); ++i) visit(Engine::Scenes::GetLoadedAt(i));
    visit(Engine::Scenes::kept());
    return out;
}

// The components whose every authored reference the game relies on.
bool IsGameComponent(const Engine::Component* c) {
    return dynamic_cast<const GameManager*>(c) || dynamic_cast<const Character*>(c) ||
           dynamic_cast<const GroupButton*>(c) || dynamic_cast<const UIGameplay*>(c) ||
           dynamic_cast<const ButtonCharacter*>(c) || dynamic_cast<const Drag*>(c) ||
           dynamic_cast<const HandTut*>(c) || dynamic_cast<const Home*>(c) || dynamic_cast<const Loading*>(c) ||
           dynamic_cast<const TutorialManager*>(c) || dynamic_cast<const CharacterManager*>(c) ||
           dynamic_cast<const ButtonRecord*>(c) || dynamic_cast<const SoundNameLabel*>(c) ||
           dynamic_cast<const PanelSoundName*>(c) ||
           dynamic_cast<const Skeleton::SkeletonUiView*>(c);
}

bool IsWithin(const Engine::SceneObject* object, const Engine::SceneObject* ancestor) {
    for (; object; object = object->parent())
        if (object == ancestor) return true;
    return false;
}

bool Shown(const Engine::Component* c) { return c && c->sceneObject()->activeInHierarchy(); }

using Json = nlohmann::json;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("beatstage-game-scene-" + std::to_string(getpid()));
        _oldRoot = GameSceneWorld::Begin(_dir);

        Engine::RunOptions options;
        options.headless = true;
        options.width = _width;
        options.height = _height;
        options.contentDir = GAME_CONTENT_DIR;
        options.dataDir = _dir.string();
        options.scene = "Game";
        _app = std::make_unique<Engine::App>(options);
        _app->Start();
        Frames(2);  // creation, then every first frame: the conductor at Home, buttons wired

        conductor = GameManager::instance();
        sounds = CharacterManager::instance();
        gameplay = Engine::FindFirstActive<UIGameplay>();
        home = Find("Canvas/Home/Screen");
        ASSERT_NE(conductor, nullptr);
        ASSERT_NE(sounds, nullptr);
        ASSERT_NE(gameplay, nullptr);
        ASSERT_NE(home, nullptr);
        raycaster = Find("Canvas")->GetComponent<Engine::Raycaster>();
        ASSERT_NE(raycaster, nullptr);
    }

    void TearDown() override {
        if (_app) _app->Shutdown();
        _app.reset();
        GameSceneWorld::End(_dir, _oldRoot);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(_app->Frame());
    }

    static Engine::SceneObject* Find(const std::string& path) {
        const size_t slash = path.find('/');
        for (Engine::SceneObject* o : Engine::Scenes::active().GetRootObjects())
            if (o->name() == path.substr(0, slash))
                return slash == std::string::npos ? o : o->FindChild(path.substr(slash + 1));
        return nullptr;
    }

    void Click(const std::string& path) {
        Engine::SceneObject* object = Find(path);
        ASSERT_NE(object, nullptr) << path;
        Engine::Button* button = object->GetComponent<Engine::Button>();
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(button->isClickable()) << path;
        button->Click();
        Frames(1);
    }

    // One frame with input that lands inside it, as the platform's events
    // do: fed before an app frame, a press would be over before it began.
    static void DuringNextFrame(const std::function<void()>& feed) {
        Engine::InputFeed::BeginFrame();
        feed();
        Engine::World::instance().Step();
    }

    // Everything under a screen point, topmost first.
    std::vector<Engine::RaycastHit> HitsAt(Engine::ScreenPoint point) const {
        std::vector<Engine::RaycastHit> hits;
        raycaster->Raycast(point, hits);
        return hits;
    }

    // The performer a drop at `point` would give its sound to: the drag takes
    // the first hit whose parent carries one.
    Character* PerformerAt(Engine::ScreenPoint point) const {
        for (const Engine::RaycastHit& hit : HitsAt(point))
            if (Engine::SceneObject* parent = hit.sceneObject ? hit.sceneObject->parent() : nullptr)
                if (Character* c = parent->GetComponent<Character>()) return c;
        return nullptr;
    }

    int _width = W, _height = H;
    fs::path _dir, _oldRoot;
    std::unique_ptr<Engine::App> _app;
    GameManager* conductor = nullptr;
    CharacterManager* sounds = nullptr;
    UIGameplay* gameplay = nullptr;
    Engine::SceneObject* home = nullptr;
    Engine::Raycaster* raycaster = nullptr;
};

TEST_F(GameSceneTest, EveryAuthoredReferenceResolvesAndTheGameOpensAtHome) {
    size_t checked = 0;
    for (Engine::Component* component : AllComponents()) {
        if (!IsGameComponent(component)) continue;
        ++checked;
        EmptyReferences empty;
        component->BindFields(empty);
        for (const std::string& field : empty.found)
            ADD_FAILURE() << component->sceneObject()->path() << " (" << component->typeName() << "): " << field
                          << " is empty";
    }
    // Conductor, sound holder, two screens, drag, hand, loading, tutorial,
    // seven performers with panels and bodies, two speakers.
    EXPECT_GE(checked, 8 + 3 * PERFORMERS + 2);

    ASSERT_EQ(conductor->characters().size(), PERFORMERS);
    for (size_t i = 0; i < PERFORMERS; ++i) {
        Character* performer = conductor->characters()[i].get();
        ASSERT_NE(performer, nullptr) << i;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(conductor->characters()[j].get(), performer) << i;
        EXPECT_EQ(performer->sceneObject()->name(), "Performer " + std::to_string(i + 1));
    }
    EXPECT_EQ(conductor->state(), State::Home);
    EXPECT_TRUE(home->activeInHierarchy());
    EXPECT_FALSE(Find("Canvas/Gameplay/Screen")->activeInHierarchy());
    EXPECT_NE(Drag::Instance(), nullptr);
    EXPECT_NE(Korvel::Framework::UIPopupHelper::popupRoot(), nullptr);
    // The home screen covers the stage: a press there reaches no performer.
    for (const auto& handle : conductor->characters()) {
        const Engine::ScreenPoint centre = Engine::RectTransform::Of(handle->sceneObject())->screenCenter();
        const auto hits = HitsAt(centre);
        ASSERT_FALSE(hits.empty());
        EXPECT_TRUE(IsWithin(hits.front().sceneObject, home)) << hits.front().sceneObject->path();
    }
}

// How many of a mode's clips have their samples in memory, of how many.
std::pair<size_t, size_t> LoadedClips(const CharacterManager& sounds, Mode mode) {
    size_t loaded = 0, all = 0;
    for (const CharacterConfig& config : *sounds.GetCharacterConfigs(mode))
        for (const auto& clip : config.clips) {
            ++all;
            loaded += clip->isLoaded();
        }
    return {loaded, all};
}

struct ModeCase {
    const char* button;  // on the home screen
    Mode mode;
    bool decorated;      // speakers and lights shown
    const char* backgrounds;
};

TEST_F(GameSceneTest, EachModeFillsTheTrayWithItsTwentySoundsAllWithinReach) {
    const ModeCase cases[] = {{"Normal", Mode::Normal, true, "normal"},
                              {"Horror", Mode::Horror, false, "horror"},
                              {"Vesko", Mode::Vesko, true, "normal"}};
    // The game brings the lock list in with the splash, which this test skips.
    ASSERT_NE(Engine::Instantiate(Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/RemoteCsvItem")),
              nullptr);
    Frames(1);
    const Mode modes[] = {Mode::Normal, Mode::Horror, Mode::Vesko};
    for (Mode m : modes) EXPECT_EQ(LoadedClips(*sounds, m).first, 0u) << "at home no mode's sound is read yet";
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.button);
        Click(std::string("Canvas/Home/Screen/") + c.button);
        Frames(1);  // the tray's layout pass
        ASSERT_EQ(conductor->mode(), c.mode);
        // The mode's sounds are in memory before any is dropped; the others
        // have been let go (the modes share no clip).
        for (Mode m : modes) {
            const auto [loaded, all] = LoadedClips(*sounds, m);
            EXPECT_GT(all, 0u);
            EXPECT_EQ(loaded, m == c.mode ? all : 0u) << ToString(m);
        }
        EXPECT_EQ(conductor->state(), State::Gameplay);
        EXPECT_FALSE(home->activeInHierarchy());

        // Built from the mode the conductor stored before the screen heard the
        // start: the conductor is created first.
        const std::vector<CharacterConfig>* configs = sounds->GetCharacterConfigs(c.mode);
        ASSERT_NE(configs, nullptr);
        ASSERT_EQ(configs->size(), SOUNDS_PER_MODE);
        const auto& buttons = gameplay->buttonCharacters();
        ASSERT_EQ(buttons.size(), SOUNDS_PER_MODE);
        for (size_t i = 0; i < buttons.size(); ++i) {
            SCOPED_TRACE("tray button " + std::to_string(i));
            ButtonCharacter* button = buttons[i].get();
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->config(), &(*configs)[i]);
            EmptyReferences empty;
            button->BindFields(empty);
            EXPECT_TRUE(empty.found.empty()) << empty.found.front();
            const auto* rect = Engine::RectTransform::Of(button->sceneObject());
            const Engine::Rect box = rect->screenRect();
            EXPECT_GE(box.x, 0);
            EXPECT_GE(box.y, 0);
            EXPECT_LE(box.x + box.w, W);
            EXPECT_LE(box.y + box.h, H - BANNER_HEIGHT);
            // Nothing lies over it, not even the tutorial hand.
            const auto hits = HitsAt(rect->screenCenter());
            ASSERT_FALSE(hits.empty());
            EXPECT_EQ(hits.front().sceneObject, button->sceneObject()) << hits.front().sceneObject->path();
        }
        // A first play: the hand shows how to drag.
        EXPECT_TRUE(Shown(gameplay->handTut().get()));
        // A fresh install: the built-in lock list is in force, with a padlock
        // on each sound it locks; the hand's sound is free.
        const Json list = Json::parse(ReadText(fs::path(GAME_CONTENT_DIR) / "templates" / "RemoteCsvItem.json"));
        std::map<std::string, bool> builtIn;
        for (const Json& row : list.at("template").at("components").at(0).at("fields").at("configs"))
            builtIn[row.at("itemID")] = row.at("isAds");
        int locked = 0;
        for (size_t i = 0; i < buttons.size(); ++i) {
            const std::string& skin = (*configs)[i].skin;
            ASSERT_TRUE(builtIn.count(skin)) << skin;
            EXPECT_EQ(buttons[i]->isLock(), builtIn[skin]) << skin;
            EXPECT_EQ(buttons[i]->lockMarker()->activeSelf(), builtIn[skin]) << skin;
            locked += builtIn[skin];
        }
        EXPECT_GT(locked, 0);
        EXPECT_FALSE(buttons.front()->isLock());

        // Every performer takes a drop on its body, and only there.
        for (size_t i = 0; i < PERFORMERS; ++i) {
            Character* performer = conductor->characters()[i].get();
            const Engine::SceneObject* body = performer->skeletonGraphic()->sceneObject();
            EXPECT_EQ(PerformerAt(Engine::RectTransform::Of(body)->screenCenter()), performer) << i;
        }

        for (const char* path : {"Canvas/Stage/Speakers/Speaker 1", "Canvas/Stage/Speakers/Speaker 2", "Canvas/Stage/TurningLight",
                                 "Canvas/Stage/FlickerLight"})
            EXPECT_EQ(Find(path)->activeInHierarchy(), c.decorated) << path;
        const std::string set = std::string("sprites/backgrounds/") + c.backgrounds + "/";
        const char* layers[] = {"Backdrop/Sky", "Backdrop/Far", "Near"};
        const char* files[] = {"sky", "far", "near"};
        for (int layer = 0; layer < 3; ++layer)
            EXPECT_EQ(Find(std::string("Canvas/Stage/") + layers[layer])->GetComponent<Engine::Image>()->sprite.get(),
                      Engine::Resources::LoadAsset<Engine::Sprite>(set + files[layer]))
                << layers[layer];

        Click("Canvas/Gameplay/Screen/Back");
        EXPECT_EQ(conductor->state(), State::Home);
        EXPECT_TRUE(home->activeInHierarchy());
        EXPECT_FALSE(Find("Canvas/Gameplay/Screen")->activeInHierarchy());
    }
}

// A press on a mode button begins decoding that mode's backgrounds on worker
// threads, so that the frame first showing them need not; a press that slides
// off lets them go again, and play lets go of the set it no longer shows.
TEST_F(GameSceneTest, AModeButtonPressDecodesItsBackgroundsAheadAndPlayLetsTheOldSetGo) {
    auto set = [](const std::string& name) {
        std::vector<const Engine::Texture*> pictures;
        for (const char* file : {"sky", "far", "near"})
            pictures.push_back(
                Engine::Resources::LoadAsset<Engine::Sprite>("sprites/backgrounds/" + name + "/" + file)->texture());
        return pictures;
    };
    const std::vector<const Engine::Texture*> normal = set("normal"), horror = set("horror");
    Frames(6);  // home, over the normal stage
    for (const Engine::Texture* t : horror) {
        EXPECT_FALSE(t->hasPixelsInMemory()) << t->name();
        EXPECT_FALSE(t->isDecodingAhead()) << t->name();
    }
    // A press on the mode already behind the home screen: it is drawn from the
    // renderer's copies, and a decode begun for it would never be taken.
    const Engine::ScreenPoint same = Engine::RectTransform::Of(Find("Canvas/Home/Screen/Normal"))->screenCenter();
    DuringNextFrame([&] {
        Engine::InputFeed::MovePointer(same);
        Engine::InputFeed::PressPointer(0);
    });
    for (const Engine::Texture* t : normal) EXPECT_FALSE(t->isDecodingAhead()) << t->name();
    DuringNextFrame([] { Engine::InputFeed::MovePointer({5, 300}); });
    DuringNextFrame([] { Engine::InputFeed::ReleasePointer(0); });
    ASSERT_EQ(conductor->state(), State::Home);

    const Engine::ScreenPoint button = Engine::RectTransform::Of(Find("Canvas/Home/Screen/Horror"))->screenCenter();
    DuringNextFrame([&] {
        Engine::InputFeed::MovePointer(button);
        Engine::InputFeed::PressPointer(0);
    });
    for (const Engine::Texture* t : horror) EXPECT_TRUE(t->isDecodingAhead()) << t->name();

    DuringNextFrame([] { Engine::InputFeed::MovePointer({5, 300}); });
    DuringNextFrame([] { Engine::InputFeed::ReleasePointer(0); });
    EXPECT_EQ(conductor->state(), State::Home);
    Frames(static_cast<int>(GameManager::READY_FRAMES) + 2);
    for (const Engine::Texture* t : horror) {
        EXPECT_FALSE(t->isDecodingAhead()) << t->name();
        EXPECT_FALSE(t->hasPixelsInMemory()) << t->name();
    }

    // Play without a press first (a click from code): the set decodes ahead all the same.
    Frames(3);
    Find("Canvas/Home/Screen/Horror")->GetComponent<Engine::Button>()->Click();
    ASSERT_EQ(conductor->mode(), Mode::Horror);
    for (const Engine::Texture* t : horror) EXPECT_TRUE(t->isDecodingAhead()) << t->name();
    for (const Engine::Texture* t : normal) EXPECT_FALSE(t->hasPixelsInMemory()) << t->name();
    Frames(1);
    for (const Engine::Texture* t : horror) {
        EXPECT_TRUE(t->hasPixelsInMemory()) << t->name();
        EXPECT_FALSE(t->isDecodingAhead()) << t->name();
    }
}

// A press on a mode button reads that mode's clips (and decodes its tray
// icons) on the worker threads, and play takes those very reads; a press that
// slides off lets them go again. A
// sound dragged onto a performer needs the performer atlas's pixels for the
// parts its skin shows: they are decoded ahead as the sound is pressed, and
// stay while the stage fills, so a join does not decode them on the frame.
TEST_F(GameSceneTest, AModePressReadsItsClipsAheadAndAJoinDecodesNoAtlasOnTheFrame) {
    auto clipsOf = [&](Mode mode) {
        std::vector<Engine::AudioClip*> clips;
        for (const CharacterConfig& config : *sounds->GetCharacterConfigs(mode))
            for (const Engine::Handle<Engine::AudioClip>& clip : config.clips)
                if (Engine::AudioClip* c = clip.get(); c && std::find(clips.begin(), clips.end(), c) == clips.end())
                    clips.push_back(c);
        return clips;
    };
    auto press = [&](const std::string& path) {
        const Engine::ScreenPoint at = Engine::RectTransform::Of(Find(path))->screenCenter();
        DuringNextFrame([&] {
            Engine::InputFeed::MovePointer(at);
            Engine::InputFeed::PressPointer(0);
        });
        return at;
    };
    const std::vector<Engine::AudioClip*> horror = clipsOf(Mode::Horror), vesko = clipsOf(Mode::Vesko);
    ASSERT_FALSE(horror.empty());
    Frames(6);
    for (const Engine::AudioClip* c : horror) ASSERT_FALSE(c->isLoaded()) << c->name();

    // Pressed and let go on the button: play starts with every clip read, once.
    const int64_t resident = Engine::AudioClip::residentSampleBytes();
    const Engine::ScreenPoint button = press("Canvas/Home/Screen/Horror");
    for (const Engine::AudioClip* c : horror) EXPECT_TRUE(c->isLoadingAhead()) << c->name();
    DuringNextFrame([&] {
        Engine::InputFeed::MovePointer(button);
        Engine::InputFeed::ReleasePointer(0);
    });
    ASSERT_EQ(conductor->mode(), Mode::Horror);
    int64_t bytes = 0, smallest = INT64_MAX;
    for (const Engine::AudioClip* c : horror) {
        ASSERT_TRUE(c->isLoaded()) << c->name();
        EXPECT_FALSE(c->isLoadingAhead()) << c->name();
        const auto held = static_cast<int64_t>(c->mixData()->samples.capacity() * sizeof(int16_t));
        bytes += held;
        smallest = std::min(smallest, held);
    }
    // (The button's own click sound may have come in meanwhile.)
    const int64_t extra = Engine::AudioClip::residentSampleBytes() - resident - bytes;
    EXPECT_GE(extra, 0);
    EXPECT_LT(extra, smallest) << "a clip was read twice or a read was left over";
    Frames(3);

    // Two sounds dragged onto two performers, a second apart.
    std::vector<const Engine::Texture*> atlases;
    conductor->characters()[0]->skeletonGraphic()->AddPicturesShown(atlases);
    ASSERT_EQ(atlases.size(), 1u);
    const Engine::Texture* atlas = atlases[0];
    const auto& buttons = gameplay->buttonCharacters();
    auto join = [&](size_t sound, size_t performer) {
        const Engine::ScreenPoint from = Engine::RectTransform::Of(buttons[sound]->sceneObject())->screenCenter();
        const std::string hit = "Canvas/Stage/Performers/Performer " + std::to_string(performer + 1) + "/Hit";
        const Engine::ScreenPoint to = Engine::RectTransform::Of(Find(hit))->screenCenter();
        DuringNextFrame([&] {
            Engine::InputFeed::MovePointer(from);
            Engine::InputFeed::PressPointer(0);
        });
        EXPECT_TRUE(atlas->hasPixelsInMemory() || atlas->isDecodingAhead()) << "pressed, the atlas is on its way";
        Frames(2);
        Engine::InputFeed::MovePointer(to);
        Frames(2);
        DuringNextFrame([] { Engine::InputFeed::ReleasePointer(0); });
        Frames(3);
        EXPECT_TRUE(conductor->characters()[performer]->isEquip()) << performer;
    };
    const int waited = atlas->decodesWaitedFor();
    join(0, 0);
    EXPECT_TRUE(atlas->isKeptAWhile());
    Frames(60);
    EXPECT_TRUE(atlas->hasPixelsInMemory()) << "kept past the renderer's copies while the stage fills";
    join(1, 1);
    Frames(10);
    EXPECT_EQ(atlas->decodesWaitedFor(), waited) << "a join decoded the atlas on the frame";

    // Back home, a press on another mode that slides off: its reads are given up.
    Click("Canvas/Gameplay/Screen/Back");
    Frames(3);
    ASSERT_EQ(conductor->state(), State::Home);
    std::vector<const Engine::Texture*> icons;
    for (const CharacterConfig& config : *sounds->GetCharacterConfigs(Mode::Vesko))
        if (const Engine::Sprite* icon = config.icon.get(); icon && !icon->texture()->hasPixelsInMemory())
            icons.push_back(icon->texture());
    ASSERT_FALSE(icons.empty());
    press("Canvas/Home/Screen/Vesko");
    for (const Engine::AudioClip* c : vesko)
        EXPECT_TRUE(c->isLoaded() || c->isLoadingAhead()) << c->name();
    for (const Engine::Texture* icon : icons) EXPECT_TRUE(icon->isDecodingAhead()) << icon->name();
    // The clips of the mode played last go as the new ones are read: both
    // sets at once would add a mode's clips to the switch's peak.
    for (const Engine::AudioClip* c : horror)
        if (std::find(vesko.begin(), vesko.end(), c) == vesko.end()) {
            EXPECT_FALSE(c->isLoaded()) << c->name();
        }
    DuringNextFrame([] { Engine::InputFeed::MovePointer({5, 300}); });
    DuringNextFrame([] { Engine::InputFeed::ReleasePointer(0); });
    Frames(static_cast<int>(GameManager::READY_FRAMES) + 2);
    ASSERT_EQ(conductor->state(), State::Home);
    for (const Engine::AudioClip* c : vesko) EXPECT_FALSE(c->isLoadingAhead() || c->isLoaded()) << c->name();
    for (const Engine::Texture* icon : icons) EXPECT_FALSE(icon->isDecodingAhead() || icon->hasPixelsInMemory()) << icon->name();
}

// The stage drawn the fast way (its backdrop composed once and copied,
// stretched and tinted pictures from kept copies, turned ones by our own
// mapping) looks as the stage drawn plainly layer by layer through SDL, in
// each set of backgrounds: the same frame drawn both ways, the game standing
// still in between.
TEST_F(GameSceneTest, ComposedBackdropLooksAsDrawingItLayerByLayer) {
    Engine::Backend& backend = _app->backend();
    const auto draw = [&](bool layers, std::vector<uint8_t>& rgba) {
        Engine::Backend::SetStaticLayers(layers);
        Engine::Backend::SetScaledCopies(layers);
        Engine::DrawContext& context = backend.BeginDraw(Engine::Color::Black());
        Engine::DrawWorld(context);
        Engine::DrawCanvases(context);
        ASSERT_TRUE(backend.ReadPixels(rgba));
        backend.Present();
        Engine::Backend::SetStaticLayers(true);
        Engine::Backend::SetScaledCopies(true);
    };
    // Composed once per set of backgrounds: the home screen already shows the normal one.
    const std::pair<const char*, uint64_t> modes[] = {{"Normal", 1}, {"Horror", 2}};
    for (const auto& [mode, compositions] : modes) {
        SCOPED_TRACE(mode);
        Click(std::string("Canvas/Home/Screen/") + mode);
        Frames(3);
        EXPECT_EQ(backend.staticLayerCompositions(), compositions);
        std::vector<uint8_t> composed, layered;
        draw(true, composed);
        draw(false, layered);
        ASSERT_EQ(composed.size(), layered.size());
        long total = 0;
        size_t off = 0;
        for (size_t i = 0; i < composed.size(); i += 4) {
            int worst = 0;
            for (size_t k = 0; k < 4; ++k) {
                const int d = std::abs(int{composed[i + k]} - int{layered[i + k]});
                worst = std::max(worst, d);
                total += d;
            }
            off += worst > 12;
        }
        // The same but for pixels at the edges of turned pictures (the beams,
        // the performers' parts) and a texel step here and there (measured:
        // mean 0.24 and 0.13, 0.23% of pixels more than 12 off).
        EXPECT_LE(static_cast<double>(total) / static_cast<double>(composed.size()), 0.4);
        EXPECT_LE(off, composed.size() / 4 / 200);
        Click("Canvas/Gameplay/Screen/Back");
    }
}

// Every control a player can press, on every screen shape from 4:3 to 21:9
// and in a portrait window: on the screen, inside the game's part of it, clear
// of the banner, overlapping no other control, and the first thing a press at
// its centre reaches.
struct Shape {
    int w, h;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.w << "x" << s.h; }

class GameSceneShapeTest : public GameSceneTest, public ::testing::WithParamInterface<Shape> {
protected:
    GameSceneShapeTest() {
        _width = GetParam().w;
        _height = GetParam().h;
    }

    struct Control {
        std::string name;
        const Engine::SceneObject* object;
        Engine::Rect box;
    };

    static Control Of(const std::string& name, const Engine::SceneObject* object) {
        return {name, object, Engine::RectTransform::Of(object)->screenRect()};
    }

    // The part of the window the game's canvas covers.
    static Engine::Rect GameArea() { return Find("Canvas")->GetComponent<Engine::Canvas>()->screenArea(); }

    void ExpectLaidOut(const std::vector<Control>& controls, bool clearOfBanner) const {
        const Engine::Rect area = GameArea();
        for (const Control& c : controls) {
            SCOPED_TRACE(c.name);
            EXPECT_GT(c.box.w, 0);
            EXPECT_GE(c.box.x, area.x - 0.01f);
            EXPECT_GE(c.box.y, area.y - 0.01f);
            EXPECT_LE(c.box.x + c.box.w, area.x + area.w + 0.01f);
            EXPECT_LE(c.box.y + c.box.h, area.y + area.h + 0.01f);
            if (clearOfBanner) {
                EXPECT_LE(c.box.y + c.box.h, _height - BANNER_HEIGHT);
            }
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const Engine::Rect o = controls[i].box.Intersect(controls[j].box);
                EXPECT_FALSE(o.w > 0.01f && o.h > 0.01f) << controls[i].name << " overlaps " << controls[j].name;
            }
    }

    void ExpectReachable(const Control& c) const {
        const Engine::Rect& b = c.box;
        const auto hits = HitsAt({b.x + b.w / 2, b.y + b.h / 2});
        ASSERT_FALSE(hits.empty()) << c.name;
        EXPECT_EQ(hits.front().sceneObject, c.object) << c.name << " is under " << hits.front().sceneObject->path();
    }
};

TEST_P(GameSceneShapeTest, EveryControlIsOnScreenReachableAndClearOfTheOthers) {
    // The mode buttons rise into place as the home screen shows; judge them where they stop.
    auto* entrance = Find("Canvas/Home/Screen/Entrance")->GetComponent<Korvel::Framework::AnimationSequence>();
    ASSERT_NE(entrance, nullptr);
    for (int i = 0; i < 600 && entrance->sequence().isPlaying(); ++i) Frames(1);
    EXPECT_FALSE(entrance->sequence().isPlaying());
    std::vector<Control> modes;
    for (const char* name : {"Normal", "Horror", "Vesko"})
        modes.push_back(Of(name, Find(std::string("Canvas/Home/Screen/") + name)));
    ExpectLaidOut(modes, false);
    for (const Control& c : modes) ExpectReachable(c);

    Click("Canvas/Home/Screen/Normal");
    // A sound on every performer, so that every panel is up.
    const std::vector<CharacterConfig>* configs = sounds->GetCharacterConfigs(Mode::Normal);
    for (size_t i = 0; i < PERFORMERS; ++i) {
        EventEquipCharacter equip(conductor->characters()[i], (*configs)[i].characterType);
        Korvel::Framework::StaticBus<EventEquipCharacter>::Post(&equip);
    }
    Frames(2);

    std::vector<Control> controls;
    for (const char* name : {"Back", "Reset", "Record"}) controls.push_back(Of(name, Find(std::string("Canvas/Gameplay/Screen/") + name)));
    const auto& buttons = gameplay->buttonCharacters();
    ASSERT_EQ(buttons.size(), SOUNDS_PER_MODE);
    for (size_t i = 0; i < buttons.size(); ++i)
        controls.push_back(Of("tray button " + std::to_string(i), buttons[i]->sceneObject()));
    ExpectLaidOut(controls, true);
    for (const Control& c : controls) ExpectReachable(c);

    for (size_t i = 0; i < PERFORMERS; ++i) {
        Character* performer = conductor->characters()[i].get();
        const std::string name = performer->sceneObject()->name();
        Control hit = Of(name, performer->sceneObject()->FindChild("Hit"));
        EXPECT_EQ(PerformerAt({hit.box.x + hit.box.w / 2, hit.box.y + hit.box.h / 2}), performer) << name;
        controls.push_back(hit);
        PerformerPanel* panel = performer->groupButton().get();
        ASSERT_NE(panel, nullptr) << name;
        for (const char* button : {"Sound", "Headphone", "Close"}) {
            Engine::SceneObject* b = panel->sceneObject()->FindChild(std::string("Root/") + button);
            ASSERT_NE(b, nullptr) << name << " " << button;
            ASSERT_TRUE(b->activeInHierarchy()) << name << " " << button;
            controls.push_back(Of(name + " " + button, b));
            ExpectReachable(controls.back());
        }
    }
    ExpectLaidOut(controls, false);
}

// Sets one float field of a component by its authored name, as content would.
class SetFloatField : public Engine::FieldVisitor {
public:
    SetFloatField(const char* name, float value) : _name(name), _value(value) {}
    void Field(const char* name, float& v) override {
        if (name && std::string(name) == _name) v = _value;
    }
    void Field(const char*, bool&) override {}
    void Field(const char*, int&) override {}
    void Field(const char*, double&) override {}
    void Field(const char*, std::string&) override {}
    void Field(const char*, Engine::Vec2&) override {}
    void Field(const char*, Engine::Vec3&) override {}
    void Field(const char*, Engine::Color&) override {}
    using Engine::FieldVisitor::Field;
    void Reference(const char*, Engine::Object*&, const Engine::ReferenceType&) override {}
    void Enum(const char*, int&, std::span<const Engine::EnumEntry>) override {}
    bool BeginList(const char*, size_t&) override { return false; }
    void EndList() override {}
    bool BeginRecord(const char*) override { return false; }
    void EndRecord() override {}

private:
    std::string _name;
    float _value;
};

TEST_F(GameSceneTest, ASoundIsNamedOnHoverAfterAStillHoldAndOnItsPerformersPanel) {
    Click("Canvas/Home/Screen/Normal");
    Frames(1);
    const std::vector<CharacterConfig>& configs = *sounds->GetCharacterConfigs(Mode::Normal);
    for (const CharacterConfig& c : configs) EXPECT_FALSE(c.name.empty()) << c.skin;
    SoundNameLabel* label = SoundNameLabel::Current();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isShown());
    const auto& buttons = gameplay->buttonCharacters();
    auto centre = [&](size_t i) { return Engine::RectTransform::Of(buttons[i]->sceneObject())->screenCenter(); };
    auto labelBox = [&] { return Engine::RectTransform::Of(label->txtName()->sceneObject()->parent())->screenRect(); };

    // The mouse rests on a button, then on its neighbour, then leaves the tray.
    Engine::InputFeed::MovePointer(centre(1));
    Frames(1);
    ASSERT_TRUE(label->isShown());
    EXPECT_EQ(label->txtName()->text(), configs[1].name);
    const Engine::Rect button = Engine::RectTransform::Of(buttons[1]->sceneObject())->screenRect();
    EXPECT_LE(labelBox().y + labelBox().h, button.y + 0.5f) << "the name sits above its button";
    EXPECT_NEAR(labelBox().x + labelBox().w / 2, button.x + button.w / 2, 1);
    Engine::InputFeed::MovePointer(centre(2));
    Frames(1);
    EXPECT_EQ(label->txtName()->text(), configs[2].name);
    Engine::InputFeed::MovePointer({5, 300});
    Frames(1);
    EXPECT_FALSE(label->isShown());

    // A finger lands on a button: nothing at once, the name once it has held still 0.4 s.
    DuringNextFrame([&] {
        Engine::InputFeed::MovePointer(centre(4));
        Engine::InputFeed::PressPointer(0);
    });
    EXPECT_FALSE(label->isShown());
    Frames(21);  // 0.37 s
    EXPECT_FALSE(label->isShown());
    Frames(4);
    ASSERT_TRUE(label->isShown());
    EXPECT_EQ(label->txtName()->text(), configs[4].name);
    // Let go where the hold began: the mouse rests on the button again.
    DuringNextFrame([] { Engine::InputFeed::ReleasePointer(0); });
    Frames(1);
    EXPECT_TRUE(label->isShown());
    Engine::InputFeed::MovePointer({5, 300});
    Frames(1);
    EXPECT_FALSE(label->isShown());

    // A finger of a touch screen has no hover at all: the name comes after the hold, and goes as it lifts.
    DuringNextFrame([&] { Engine::InputFeed::TouchDown(1, centre(5)); });
    EXPECT_FALSE(label->isShown());
    Frames(25);
    ASSERT_TRUE(label->isShown());
    EXPECT_EQ(label->txtName()->text(), configs[5].name);
    DuringNextFrame([&] { Engine::InputFeed::TouchUp(1, centre(5)); });
    Frames(1);
    EXPECT_FALSE(label->isShown());

    // A finger that moves off (a drag) before the time shows no name.
    Engine::InputFeed::MovePointer({5, 300});
    Frames(1);
    DuringNextFrame([&] {
        Engine::InputFeed::MovePointer(centre(6));
        Engine::InputFeed::PressPointer(0);
    });
    Frames(4);
    Engine::InputFeed::MovePointer({centre(6).x, centre(6).y - 60});
    Frames(40);
    EXPECT_FALSE(label->isShown());
    DuringNextFrame([] { Engine::InputFeed::ReleasePointer(0); });
    Frames(1);

    // The performer's panel names the sound it plays.
    Character* performer = conductor->characters()[2].get();
    EventEquipCharacter equip(conductor->characters()[2], configs[9].characterType);
    Korvel::Framework::StaticBus<EventEquipCharacter>::Post(&equip);
    Frames(2);
    auto* name = performer->groupButton()->sceneObject()->GetComponent<PanelSoundName>();
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(Shown(name->txtName()));
    EXPECT_EQ(name->txtName()->text(), configs[9].name);
}

// The toast's text, once one has shown.
std::string ToastText() {
    auto* toast = Engine::FindFirstActive<Game::UINotificationText>();
    return toast && toast->txtMain() ? toast->txtMain()->text() : std::string();
}

TEST_F(GameSceneTest, RecordingRunsUntilPressedAgainOrBackAndNeverReusesAName) {
    Click("Canvas/Home/Screen/Normal");
    Engine::SceneObject* object = Find("Canvas/Gameplay/Screen/Record");
    ASSERT_NE(object, nullptr);
    auto* record = object->GetComponent<ButtonRecord>();
    ASSERT_NE(record, nullptr);
    Engine::SceneObject* indicator = object->FindChild("Recording");
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->activeInHierarchy());

    Click("Canvas/Gameplay/Screen/Record");
    ASSERT_TRUE(record->isRecording());
    EXPECT_TRUE(indicator->activeInHierarchy());
    const std::string first = record->path();
    EXPECT_EQ(fs::path(first).parent_path(), _dir / "mixes");
    EXPECT_EQ(fs::path(first).filename().string().rfind("mix-2024-01-01_00-00-", 0), 0u) << first;
    Frames(75);
    EXPECT_EQ(object->FindChild("Recording/Time")->GetComponent<Engine::RichText>()->text(), "0:01");
    Click("Canvas/Gameplay/Screen/Record");
    EXPECT_FALSE(record->isRecording());
    EXPECT_FALSE(indicator->activeInHierarchy());
    EXPECT_EQ(ToastText(), "Mix saved: " + fs::path(first).filename().string());
    const uintmax_t firstSize = fs::file_size(first);
    EXPECT_GT(firstSize, Engine::MixRecorder::HEADER_BYTES + 48000u * 4);

    // Again within the same second: a name of its own. Back ends it.
    Click("Canvas/Gameplay/Screen/Record");
    ASSERT_TRUE(record->isRecording());
    const std::string second = record->path();
    EXPECT_NE(second, first);
    Frames(10);
    Click("Canvas/Gameplay/Screen/Back");
    EXPECT_FALSE(record->isRecording());
    EXPECT_EQ(fs::file_size(first), firstSize);
    EXPECT_GT(fs::file_size(second), Engine::MixRecorder::HEADER_BYTES);
    EXPECT_EQ(ToastText(), "Mix saved: " + fs::path(second).filename().string());
}

TEST_F(GameSceneTest, ARecordingStopsByItselfAtItsLongestAndQuitClosesOne) {
    Click("Canvas/Home/Screen/Normal");
    auto* record = Find("Canvas/Gameplay/Screen/Record")->GetComponent<ButtonRecord>();
    ASSERT_NE(record, nullptr);
    // The authored longest is ten minutes; a second here.
    SetFloatField shorter("_maxSeconds", 1);
    record->BindFields(shorter);
    Click("Canvas/Gameplay/Screen/Record");
    const std::string path = record->path();
    Frames(70);
    EXPECT_FALSE(record->isRecording());
    EXPECT_EQ(fs::file_size(path), Engine::MixRecorder::HEADER_BYTES + 48000u * 4);
    EXPECT_EQ(ToastText(), "Mix saved: " + fs::path(path).filename().string());

    SetFloatField longer("_maxSeconds", 600);
    record->BindFields(longer);
    Click("Canvas/Gameplay/Screen/Record");
    const std::string last = record->path();
    Frames(30);
    _app->Shutdown();
    _app.reset();
    const uintmax_t size = fs::file_size(last);
    EXPECT_GT(size, Engine::MixRecorder::HEADER_BYTES);
    std::ifstream in(last, std::ios::binary);
    std::string header(Engine::MixRecorder::HEADER_BYTES, '\0');
    in.read(header.data(), header.size());
    uint32_t dataBytes = 0;
    std::memcpy(&dataBytes, header.data() + 40, 4);
    EXPECT_EQ(dataBytes + Engine::MixRecorder::HEADER_BYTES, size) << "quit left the header short of the data";
}

INSTANTIATE_TEST_SUITE_P(Shapes, GameSceneShapeTest,
                         ::testing::Values(Shape{800, 480}, Shape{1280, 720}, Shape{1600, 1200}, Shape{1024, 768},
                                           Shape{2400, 1080}, Shape{2520, 1080}, Shape{1080, 1920}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace

#endif  // GAME_CONTENT_DIR
