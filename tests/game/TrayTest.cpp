// The sound tray, drag-and-drop and the tutorial hand, driven through the
// pointer feed on a headless canvas: a conductor with six performers (each
// with a child hit image), the gameplay screen and the drag controller built
// from tests/game/content/tray/templates/Gameplay.json.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Content.h"
#include "engine/DataFolder.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/StoredSettings.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMaterial.h"
#include "framework/core/MonoCallback.h"
#include "framework/core/StaticBus.h"
#include "game/ButtonCharacter.h"
#include "game/Character.h"
#include "game/CharacterManager.h"
#include "game/Drag.h"
#include "game/GameEvents.h"
#include "game/GameManager.h"
#include "game/HandTut.h"
#include "game/StageTypes.h"
#include "game/TrayTypes.h"
#include "game/UIGameplay.h"
#include "game/shell/DataItemAds.h"
#include "game/shell/DataTutorial.h"
#include "game/shell/GameHelper.h"
#include "sdk/IAdsManager.h"
#include "sdk/KorvelAdsSdk.h"
#include "sdk/KorvelConfig.h"
#include "sdk/KorvelSdk.h"
#include "sdk/SdkComponents.h"
#include "tween/Tween.h"

namespace {

namespace fs = std::filesystem;
using Engine::ScreenPoint;
using Engine::Vec3;
using Game::DataItemAds;
using Game::DataTutorial;
using Korvel::KorvelAdsSdk;
using Korvel::KorvelSdk;
using Korvel::Framework::StaticBus;

// Every show answered at once.
class FakeAds : public Korvel::IAdsManager {
public:
    // What the fake answers, set by each test: whether a rewarded ad is ready, whether the reward
    // is earned, and whether a full-screen ad is open.
    bool rewardedReady = true, reward = true, fullScreen = false;
    int interstitialShows = 0, rewardedShows = 0;
    // Calls back before it returns, so a test sees the outcome of a show without stepping another
    // frame.
    void ShowInterstitial(std::function<void()> onClosed) override {
        ++interstitialShows;
        onClosed();
    }
    bool IsInterstitialReady() override { return true; }
    void ShowRewarded(std::function<void(bool)> onRewarded) override {
        ++rewardedShows;
        onRewarded(reward);
    }
    bool IsRewardedReady() override { return rewardedReady; }
    void ShowAppOpen(std::function<void()> onClosed) override { onClosed(); }
    void ShowBanner() override {}
    void HideBanner() override {}
    void ReloadBanner() override {}
    void ShowMREC(Korvel::AdsViewPosition) override {}
    void HideMREC() override {}
    bool IsShowingFullScreen() override { return fullScreen; }
};

// Finds the value that follows a key in a flat list of alternating keys and values. The first
// match wins, a last key without a value is not looked at, and an unknown key gives a default
// value.
Korvel::LogValue ValueOf(const Korvel::KeyValues& values, const std::string& key) {
    for (size_t i = 0; i + 1 < values.size(); i += 2)
        if (values[i] == Korvel::LogValue(key)) return values[i + 1];
    return {};
}

// One sound as the tests need it: the skin also serves as the key for its lock in DataItemAds, and
// the icon size is what the button's icon must take on.
struct SoundRow {
    CharacterType type;
    const char* skin;
    int iconWidth, iconHeight;
};

// Each mode's sounds in tray order; icons of different sizes show the native sizing.
const SoundRow NORMAL_SOUNDS[] = {{CharacterType::Blue, "blue", 40, 30},
                                  {CharacterType::Red, "red", 60, 20},
                                  {CharacterType::Green, "green", 30, 30}};
const SoundRow HORROR_SOUNDS[] = {{CharacterType::Black, "black", 20, 50}, {CharacterType::Pink, "pink", 44, 44}};
const SoundRow VESKO_SOUNDS[] = {{CharacterType::Gold, "gold", 50, 50},
                                 {CharacterType::Sun, "sun", 10, 70},
                                 {CharacterType::Tree, "tree", 70, 10}};
// Six, so that the hand has a fifth performer to point at and the reset test has an empty one
// beside its two holders.
constexpr int PERFORMERS = 6;

// Builds the scene anew for each test and records what leaves it: equips, hidden tutorials,
// returns home, ads shown and toasts.
class TrayTest : public ::testing::Test {
protected:
    static constexpr int W = 1280, H = 720;

    void SetUp() override {
        // mkdtemp writes the chosen name into this buffer, so it has to be an array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tray-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        _dir = pattern;
        // The stored settings are read again only after the data folder has changed, so they come
        // from the empty folder and not from the run before.
        Engine::DataFolder::SetOverride(_dir);
        Engine::StoredSettings::ReloadForTests();
        Engine::Log::SetFileEnabled(false);
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        // Each step takes exactly 1/60 s however long it really lasts, which lets the tests count
        // time in frames: 15 frames are 0.25 s.
        Engine::TimeControl::UseVirtualClock(true, 1 / 60.f);
        Tween::Reset();
        Engine::InputFeed::Reset();
        Engine::EventSystem::ResetPointers();
        Engine::Screen::SetSize(W, H);
        // The reset empties the performers at random moments. A fixed seed makes those moments the
        // same on each run.
        Engine::Random::InitState(1234);
        ResetStatics();

        Engine::RegisterBuiltInComponents();
        Engine::RegisterUiComponents();
        RegisterStageTypes();
        RegisterTrayTypes();
        Korvel::RegisterSdkComponents();
        _oldRoot = Engine::Content::root();
        Engine::Content::SetRoot(fs::path(TEST_CONTENT_DIR) / "tray");

        // Has to come after ResetStatics, which resets the SDK's state.
        KorvelSdk::isInitialized = true;
        // Each ad shown, as "<type> <placement>".
        auto recordShows = [this](const std::string& name, const Korvel::KeyValues& values) {
            // Other log events and other states of an ad are passed over, so adShows holds one
            // entry for each ad shown.
            if (name != "log_ads" || ValueOf(values, "state") != Korvel::LogValue("SHOW")) return;
            adShows.push_back(ValueOf(values, "type").ToText() + " " + ValueOf(values, "placement").ToText());
        };
        KorvelSdk::SetLogClientForTests({nullptr, recordShows});
        // The raw pointer is taken before ownership moves to the ads facade. It may be used until
        // ResetStatics in TearDown.
        auto made = std::make_unique<FakeAds>();
        ads = made.get();
        KorvelAdsSdk::SetAdsManagerForTests(std::move(made));
        Game::GameHelper::SetToastPusher([this](const std::string& msg) { toasts.push_back(msg); });

        StaticBus<EventEquipCharacter>::Subscribe(
            StaticBus<EventEquipCharacter>::Handler::Bind(this, &TrayTest::OnEquipPosted));
        StaticBus<EventHideTut>::Subscribe(StaticBus<EventHideTut>::Handler::Bind(this, &TrayTest::OnHideTutPosted));
        StaticBus<EventBack>::Subscribe(StaticBus<EventBack>::Handler::Bind(this, &TrayTest::OnBackPosted));

        // Comes last, because the components start to run in here and need the content root, the
        // registered types and the fake ads.
        BuildScene();
    }

    void TearDown() override {
        // The bus is static and would go on calling a fixture that is gone. Bind makes a new
        // handler here, so it is matched by its object and method, not by identity.
        StaticBus<EventEquipCharacter>::Unsubscribe(
            StaticBus<EventEquipCharacter>::Handler::Bind(this, &TrayTest::OnEquipPosted));
        StaticBus<EventHideTut>::Unsubscribe(
            StaticBus<EventHideTut>::Handler::Bind(this, &TrayTest::OnHideTutPosted));
        StaticBus<EventBack>::Unsubscribe(StaticBus<EventBack>::Handler::Bind(this, &TrayTest::OnBackPosted));
        Tween::Reset();
        // The objects go while _grey and _sprites still exist: images and sounds hold plain
        // pointers to them.
        Engine::World::instance().Reset();
        Engine::InputFeed::Reset();
        Engine::EventSystem::ResetPointers();
        ResetStatics();
        Engine::Content::SetRoot(_oldRoot);
        Engine::DataFolder::SetOverride("");
        Engine::Log::SetFileEnabled(true);
        fs::remove_all(_dir);
    }

    // State that lives in statics and would leak from one test into the next. It runs at both
    // ends, so a test relies neither on what ran before it nor on what comes after.
    static void ResetStatics() {
        Korvel::Framework::MonoCallback::ResetForTests();
        DataTutorial::ResetForTests();
        DataItemAds::ResetForTests();
        GameManager::ResetForTests();
        CharacterManager::ResetForTests();
        Korvel::KorvelConfig::ResetForTests();
        KorvelSdk::ResetForTests();
        KorvelAdsSdk::ResetForTests();
        Game::GameHelper::ResetForTests();
    }

    void AddSounds(std::vector<CharacterConfig>& list, const SoundRow* rows, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const SoundRow& row = rows[i];
            // Solid white in the given size, four bytes a pixel: 40 by 30 needs 4,800 bytes. Only
            // the size matters to the tests.
            auto texture = Engine::Texture::FromRgba(
                row.iconWidth, row.iconHeight,
                std::vector<uint8_t>(static_cast<size_t>(row.iconWidth) * row.iconHeight * 4, 255));
            // The fixture owns the sprite and the config only points to it. When the vector grows
            // it moves the owning pointers, not the sprites, so earlier icons stay valid.
            _sprites.push_back(Engine::Sprite::FromTexture(std::move(texture)));
            CharacterConfig config;
            config.characterType = row.type;
            config.icon = _sprites.back().get();
            config.skin = row.skin;
            list.push_back(config);
            // Tree has no colour entry: its button keeps the template's background.
            if (row.type != CharacterType::Tree)
                sounds->uiCharacterConfigs.push_back(
                    {row.type, {0.1f * static_cast<float>(row.type), 0.5f, 0.25f, 1}, Engine::Color::Black()});
        }
    }

    void BuildScene() {
        Engine::SceneObject* soundHolder = Engine::SceneObject::Create("Sounds");
        sounds = soundHolder->AddComponent<CharacterManager>();
        // The same material that Look() compares against to recognise a greyed icon.
        sounds->matGray = &_grey;
        // All three lists are filled before the screen exists and are not changed afterwards, so
        // pointers to their entries hold for the whole test.
        AddSounds(sounds->tunloConfigs, NORMAL_SOUNDS, std::size(NORMAL_SOUNDS));
        AddSounds(sounds->monsterConfigs, HORROR_SOUNDS, std::size(HORROR_SOUNDS));
        AddSounds(sounds->veskoConfigs, VESKO_SOUNDS, std::size(VESKO_SOUNDS));

        auto* screenTemplate = Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/Gameplay");
        ASSERT_NE(screenTemplate, nullptr);
        canvas = Engine::Instantiate(screenTemplate);
        Engine::Canvas::UpdateLayouts();
        screen = canvas->FindChild("Gameplay")->GetComponent<UIGameplay>();
        // Created after the screen, so the screen hears the start of play
        // first: the tray must follow the mode the start names.
        conductor = Engine::SceneObject::Create("Conductor")->AddComponent<GameManager>();
        drag = canvas->FindChild("Drag")->GetComponent<Drag>();
        root = canvas->FindChild("Gameplay/Root");
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(drag, nullptr);
        ASSERT_EQ(Drag::Instance(), drag);

        Engine::SceneObject* stage = canvas->FindChild("Stage");
        std::vector<Engine::Handle<Character>> list;
        for (int i = 0; i < PERFORMERS; ++i) {
            Engine::SceneObject* object = Engine::SceneObject::Create("Performer" + std::to_string(i), stage);
            Engine::RectTransform* rect = Engine::RectTransform::Ensure(object);
            rect->SetSizeDelta({120, 160});
            // Centres stand 200 pixels apart, from x = 140 to x = 1140. With a width of 120 this
            // leaves a gap between neighbours, so a point hits one performer or none.
            rect->SetPosition(Engine::Canvas::ScreenToWorld({140.f + 200.f * i, 250}));
            object->AddComponent<Engine::AudioSource>();
            Character* performer = object->AddComponent<Character>();
            Engine::SceneObject* hit = Engine::SceneObject::Create("Hit", object);
            Engine::RectTransform::Ensure(hit)->SetSizeDelta({120, 160});
            // Alpha 0 makes the image invisible, yet it is what the pointer hits. The performer
            // object itself has no image, so it has to be found from this child.
            hit->AddComponent<Engine::Image>()->color = {1, 1, 1, 0};
            performers.push_back(performer);
            list.push_back(performer);
        }
        conductor->SetCharacters(list);
        Frame();  // first frames: conductor Home, screen hidden, buttons wired
    }

    // ---- frames and pointer ----
    static void Frame(const std::function<void()>& feed = {}) {
        // The feed runs between BeginFrame and Step, so presses and moves belong to the frame that
        // is about to be stepped.
        Engine::InputFeed::BeginFrame();
        if (feed) feed();
        Engine::World::instance().Step();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // The move and the press share one frame, so the press lands at p and not where the pointer
    // was before.
    static void Press(ScreenPoint p) {
        Frame([&] {
            Engine::InputFeed::MovePointer(p);
            Engine::InputFeed::PressPointer(0);
        });
    }
    static void MoveTo(ScreenPoint p) { Frame([&] { Engine::InputFeed::MovePointer(p); }); }
    // The ads facade paces interstitials and the log throttles: both are
    // wound back so every release can be seen.
    static void ArmAds() {
        KorvelAdsSdk::SetLastTimeShowInterForTests(-1000);
        KorvelSdk::lastTimeLogAds = -1000;
    }
    // Moves and lets go in one frame, so p has not been hovered on a frame of its own unless the
    // test moved there first.
    static void Release(ScreenPoint p) {
        ArmAds();
        Frame([&] {
            Engine::InputFeed::MovePointer(p);
            Engine::InputFeed::ReleasePointer(0);
        });
    }
    // Press and release reach the scene in the same step. No frame passes with the button held.
    static void Tap(ScreenPoint p) {
        Frame([&] {
            Engine::InputFeed::MovePointer(p);
            Engine::InputFeed::PressPointer(0);
            Engine::InputFeed::ReleasePointer(0);
        });
    }
    // Press, the frame on which the drag starts, then one hover frame over `to`.
    void StartDragTo(size_t buttonIndex, ScreenPoint to) {
        Press(Center(button(buttonIndex)));
        Frame();
        // A fatal assertion leaves only this helper: the move below is skipped, and the calling
        // test runs on.
        ASSERT_TRUE(drag->isDrag);
        MoveTo(to);
    }
    void DropOn(size_t buttonIndex, ScreenPoint to) {
        StartDragTo(buttonIndex, to);
        Release(to);
    }

    // ---- scene read-outs ----
    static ScreenPoint Center(const Engine::Component* c) {
        // A tray that was just built has no positions until its layout has run, and a centre read
        // earlier would be the wrong place to press.
        Engine::Canvas::UpdateLayouts();
        return Engine::RectTransform::Of(c->sceneObject())->screenCenter();
    }
    static ScreenPoint Center(const Engine::SceneObject* o) {
        Engine::Canvas::UpdateLayouts();
        return Engine::RectTransform::Of(o)->screenCenter();
    }
    ScreenPoint PerformerPoint(int i) const { return Center(performers[i]); }
    // Null for an index outside the tray or a button that has been destroyed. Look() reports that
    // as gone, so a failing test prints a word instead of crashing.
    ButtonCharacter* button(size_t i) const {
        const auto& buttons = screen->buttonCharacters();
        return i < buttons.size() ? buttons[i].get() : nullptr;
    }
    // The address of the list entry itself. Tests compare it with what buttons and performers
    // hold, which shows that these point to the entry.
    const CharacterConfig* normal(size_t i) const { return &sounds->tunloConfigs[i]; }
    Engine::Button* UiButton(const char* name) const {
        return canvas->FindChild(std::string("Gameplay/Root/") + name)->GetComponent<Engine::Button>();
    }

    // Sums up a button in one word. Button component and background must agree, as must icon,
    // material and lock marker. Anything halfway between two looks gives mixed and so fails each
    // comparison.
    std::string Look(const ButtonCharacter* b) const {
        if (!b) return "gone";
        const Engine::Image* background = b->sceneObject()->GetComponent<Engine::Image>();
        const Engine::Image* icon = b->icon().get();
        const bool iconShown = icon->sceneObject()->activeSelf();
        const bool lockShown = b->lockMarker()->activeSelf();
        const bool on = b->enabled() && background->enabled();
        const bool off = !b->enabled() && !background->enabled();
        // The marker must match the lock state, so a locked button also counts as default as long
        // as its marker is showing.
        if (on && iconShown && !icon->material && lockShown == b->isLock()) return "default";
        if (off && iconShown && icon->material.get() == &_grey && !lockShown)
            return "equipped";
        // The look during a drag: the slot stays in the tray, but neither icon nor lock can be
        // seen.
        if (off && !iconShown && !lockShown) return "hidden";
        return "mixed";
    }

    // The event lives on the stack, which is enough because the handlers run inside Post. The
    // frame after it clears away the buttons of the tray before.
    void StartGame(Mode mode) {
        EventStartGame event(mode);
        StaticBus<EventStartGame>::Post(&event);
        Frame();
    }

    void OnEquipPosted(EventEquipCharacter* e) { equips.push_back({e->character().get(), e->type()}); }
    void OnHideTutPosted(EventHideTut*) { ++hideTuts; }
    void OnBackPosted(EventBack*) { ++backs; }

    struct Equip {
        Character* character;
        CharacterType type;
        // Lets a whole list of equips be compared with the expected one, order included.
        bool operator==(const Equip&) const = default;
    };

    CharacterManager* sounds = nullptr;
    GameManager* conductor = nullptr;
    Engine::SceneObject* canvas = nullptr;
    Engine::SceneObject* root = nullptr;
    UIGameplay* screen = nullptr;
    Drag* drag = nullptr;
    std::vector<Character*> performers;
    FakeAds* ads = nullptr;
    std::vector<std::string> adShows;
    std::vector<std::string> toasts;  // through the game's toast hook
    std::vector<Equip> equips;
    int hideTuts = 0, backs = 0;

private:
    std::string _dir;
    fs::path _oldRoot;
    Engine::UiMaterial _grey;
    std::vector<std::unique_ptr<Engine::Sprite>> _sprites;
};

// Type and placement joined the way recordShows writes them.
const std::string INTERSTITIAL = "INTERSTITIAL Gameplay_Button_Item";

TEST_F(TrayTest, EachModeBuildsItsSoundsInOrderWithIconScaleColourAndLock) {
    struct Row {
        Mode mode;
        const std::vector<CharacterConfig>* list;
        float iconScale;
    };
    const Row rows[] = {{Mode::Normal, &sounds->tunloConfigs, 0.8f},
                        {Mode::Horror, &sounds->monsterConfigs, 0.8f},
                        {Mode::Vesko, &sounds->veskoConfigs, 0.6f}};
    // The locks are set before any tray is built, since a button reads its lock when it is made.
    // One falls in Normal and one in Vesko, so Horror shows a tray without any.
    DataItemAds::Get("red").isAds = true;
    DataItemAds::Get("sun").isAds = true;
    EXPECT_FALSE(root->activeSelf());
    for (const Row& row : rows) {
        SCOPED_TRACE(ToString(row.mode));
        StartGame(row.mode);
        EXPECT_TRUE(root->activeSelf());
        const auto& buttons = screen->buttonCharacters();
        // Fatal, because the loop below indexes both lists with the same i.
        ASSERT_EQ(buttons.size(), row.list->size());
        // The previous mode's buttons are gone at the end of the frame.
        EXPECT_EQ(canvas->FindChild("Gameplay/Root/Tray")->childCount(), row.list->size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            SCOPED_TRACE(i);
            const CharacterConfig& config = (*row.list)[i];
            ButtonCharacter* b = buttons[i].get();
            ASSERT_NE(b, nullptr);
            // Compares addresses: the button must point to the entry in the mode's list, and to
            // the one at its own place.
            EXPECT_EQ(b->config(), &config);
            const Engine::Image* icon = b->icon().get();
            EXPECT_EQ(icon->sprite, config.icon);
            const Engine::Rect rect = icon->rectTransform()->rect();
            // The rect takes the icon's own size and the mode's scale stays apart from it: Blue is
            // 40 by 30 with a scale of 0.8, not 32 by 24.
            EXPECT_EQ(rect.w, config.icon->pixelSize().x);
            EXPECT_EQ(rect.h, config.icon->pixelSize().y);
            EXPECT_EQ(icon->transform()->localScale(), Vec3(row.iconScale, row.iconScale, row.iconScale));
            EXPECT_EQ(b->transform()->localScale(), Vec3(1, 1, 1));
            // Null for Tree, the one sound without a colour entry. The expected colour is then the
            // grey that the template's background has.
            const UICharacterConfig* colours = sounds->GetUICharacterConfig(config.characterType);
            const Engine::Color expected = colours ? colours->colorNormal : Engine::Color{0.5f, 0.5f, 0.5f, 1};
            EXPECT_EQ(b->sceneObject()->GetComponent<Engine::Image>()->color, expected);
            EXPECT_EQ(b->isLock(), config.skin == "red" || config.skin == "sun");
            EXPECT_EQ(Look(b), "default");
        }
    }
}

TEST_F(TrayTest, APressReleasedBeforeTheNextFrameStartsNoDragButEndsTheTutorial) {
    struct Row {
        const char* name;
        bool releaseInPressFrame;
    };
    for (const Row row : {Row{"same frame", true}, Row{"next frame", false}}) {
        SCOPED_TRACE(row.name);
        StartGame(Mode::Normal);
        // The first row finishes the tutorial and hides the hand, so both are put back for the
        // second row.
        DataTutorial::tutDragItem().SetValue(false);
        screen->handTut()->sceneObject()->SetActive(true);
        hideTuts = 0;
        const ScreenPoint p = Center(button(0));
        if (row.releaseInPressFrame) {
            Tap(p);
        } else {
            // The button is up again on the very frame on which the drag would have started, so a
            // press this short counts like a tap.
            Press(p);
            Release(p);
        }
        Frames(3);
        EXPECT_FALSE(drag->isDrag);
        EXPECT_FALSE(drag->dragObj);
        EXPECT_EQ(conductor->itemSelected(), nullptr);
        EXPECT_EQ(Look(button(0)), "default");
        EXPECT_TRUE(DataTutorial::tutDragItem().value());
        EXPECT_EQ(hideTuts, 1);
        EXPECT_FALSE(screen->handTut()->sceneObject()->activeSelf());
        // ArmAds has run on the release path, so pacing can't be the reason why no ad was shown in
        // that row.
        EXPECT_EQ(ads->interstitialShows, 0) << "no drag, no drop";
    }
}

TEST_F(TrayTest, DragOntoAnEmptyPerformerEquipsItAndGreysTheButton) {
    StartGame(Mode::Normal);
    const ScreenPoint target = PerformerPoint(1);
    Press(Center(button(0)));
    // Sampled on the press frame itself. The next frame, with the button still held, starts the
    // drag.
    EXPECT_FALSE(drag->isDrag) << "the drag starts on the next frame";
    Frame();
    ASSERT_TRUE(drag->isDrag);
    Engine::SceneObject* copy = drag->dragObj.get();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), drag->sceneObject());
    EXPECT_EQ(copy->transform()->localScale(), Vec3(1, 1, 1));
    // The copy lies under the pointer for the whole drag. If it took hits, it would cover the
    // performer below and no target would be found.
    EXPECT_FALSE(copy->GetComponent<Engine::Image>()->raycastTarget);
    // The copy is made from a tray button, so its button component is switched off to keep it from
    // acting like one.
    EXPECT_FALSE(copy->GetComponent<ButtonCharacter>()->enabled());
    EXPECT_EQ(Look(button(0)), "hidden");
    EXPECT_EQ(conductor->itemSelected(), normal(0));

    MoveTo(target);
    // The copy sits right under the pointer.
    const ScreenPoint at = Center(copy);
    EXPECT_NEAR(at.x, target.x, 0.5f);
    EXPECT_NEAR(at.y, target.y, 0.5f);
    // Hovering alone already selects the performer in the conductor and marks it. The release then
    // settles the drop.
    EXPECT_EQ(conductor->characterSelected().get(), performers[1]);
    EXPECT_TRUE(performers[1]->isSelected());

    Release(target);
    // The whole list is compared, so a second equip from the same release would fail as well.
    EXPECT_EQ(equips, (std::vector<Equip>{{performers[1], CharacterType::Blue}}));
    EXPECT_EQ(performers[1]->config(), normal(0));
    EXPECT_EQ(Look(button(0)), "equipped");
    EXPECT_FALSE(drag->isDrag);
    EXPECT_FALSE(drag->dragObj);
    EXPECT_FALSE(conductor->characterSelected());
    EXPECT_EQ(conductor->itemSelected(), nullptr);
    // One release of a drag asks for one interstitial.
    EXPECT_EQ(adShows, std::vector<std::string>{INTERSTITIAL});
    EXPECT_EQ(drag->sceneObject()->childCount(), 0u) << "the copy is destroyed";

    // An equipped button hears no press at all.
    hideTuts = 0;
    const ScreenPoint greyed = Center(button(0));
    // Held for two more frames, longer than a drag needs to start. The hide count and the
    // interstitial count must stay where they were.
    Press(greyed);
    Frames(2);
    Release(greyed);
    EXPECT_FALSE(drag->isDrag);
    EXPECT_EQ(hideTuts, 0);
    EXPECT_EQ(Look(button(0)), "equipped");
    EXPECT_EQ(ads->interstitialShows, 1);
}

TEST_F(TrayTest, DroppingOnAPerformerThatHoldsASoundGivesThatSoundsButtonBack) {
    StartGame(Mode::Normal);
    const ScreenPoint target = PerformerPoint(2);
    // Red goes on stage first, so that Blue finds the performer taken and Red's button has to come
    // back.
    DropOn(1, target);  // Red
    ASSERT_EQ(Look(button(1)), "equipped");
    DropOn(0, target);  // Blue replaces it
    EXPECT_EQ(Look(button(0)), "equipped");
    EXPECT_EQ(Look(button(1)), "default");
    EXPECT_EQ(performers[2]->config(), normal(0));
    // The replaced sound posts no equip of its own: two drops make two entries, both for the same
    // performer.
    EXPECT_EQ(equips, (std::vector<Equip>{{performers[2], CharacterType::Red}, {performers[2], CharacterType::Blue}}));
    EXPECT_EQ(adShows, (std::vector<std::string>{INTERSTITIAL, INTERSTITIAL}));
}

TEST_F(TrayTest, ADropOnNoPerformerBringsTheButtonBackAndStillAsksForTheInterstitial) {
    StartGame(Mode::Normal);
    struct Row {
        const char* name;
        ScreenPoint point;
    };
    const Row rows[] = {
        {"bare canvas", {640, 450}}, {"stage backdrop", {640, 100}}, {"tray button", Center(button(2))}};
    // The recorded shows pile up over the rows, so the expected list grows by one with each
    // release.
    int releases = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Passing over a performer first makes sure that a selection exists and has to be cleared
        // when the pointer moves away.
        StartDragTo(0, PerformerPoint(3));  // over a performer first, then away
        MoveTo(row.point);
        EXPECT_FALSE(conductor->characterSelected());
        EXPECT_FALSE(performers[3]->isSelected());
        Release(row.point);
        ++releases;
        // One more frame, so that an object destroyed on the release frame is gone before the
        // children are counted.
        Frame();
        EXPECT_TRUE(equips.empty());
        EXPECT_EQ(Look(button(0)), "default");
        EXPECT_EQ(drag->sceneObject()->childCount(), 0u);
        EXPECT_EQ(adShows, std::vector<std::string>(releases, INTERSTITIAL));
    }
    for (Character* performer : performers) EXPECT_FALSE(performer->isEquip());
}

TEST_F(TrayTest, TheReleasePointDecidesTheTargetWhateverWasHoveredTheFrameBefore) {
    struct Row {
        const char* name;
        int hovered;   // performer under the pointer on the last held frame
        int releasedOn;  // performer under the release point, -1: none
    };
    const Row rows[] = {{"moved on to another performer", 1, 3}, {"lifted just beside it", 2, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartGame(Mode::Normal);
        equips.clear();
        // Leaves the performer selected, so a release that trusted the old selection would equip
        // the wrong one.
        StartDragTo(0, PerformerPoint(row.hovered));
        ASSERT_EQ(conductor->characterSelected().get(), performers[row.hovered]);
        ScreenPoint lift = row.releasedOn >= 0 ? PerformerPoint(row.releasedOn) : PerformerPoint(row.hovered);
        // The hit area reaches 80 pixels from its centre, so 100 lie outside it.
        if (row.releasedOn < 0) lift.y += 100;  // below the 160-pixel-high hit area
        Release(lift);
        if (row.releasedOn >= 0) {
            EXPECT_EQ(equips, (std::vector<Equip>{{performers[row.releasedOn], CharacterType::Blue}}));
            EXPECT_EQ(Look(button(0)), "equipped");
        } else {
            EXPECT_TRUE(equips.empty());
            EXPECT_EQ(Look(button(0)), "default");
        }
        EXPECT_FALSE(performers[row.hovered]->isEquip());
        // Empties the stage, so the next row begins without a sound on any performer.
        StaticBus<EventBack>::Post(nullptr);
    }
}

TEST_F(TrayTest, APerformerDestroyedDuringTheDragTakesNoDrop) {
    struct Row {
        const char* name;
        bool immediately;
    };
    for (const Row row : {Row{"before the release", true}, Row{"on the release frame", false}}) {
        SCOPED_TRACE(row.name);
        StartGame(Mode::Normal);
        // The last performer is taken in each row, so five are left after the first and four after
        // the second, and the indexes of the rest don't move.
        Character* victim = performers.back();
        // The point has to be read now, while there is still an object to ask for its position.
        const ScreenPoint target = Center(victim);
        StartDragTo(0, target);
        ASSERT_EQ(conductor->characterSelected().get(), victim);
        performers.pop_back();
        // The conductor gets the shorter list before the object goes, so the only trace of the
        // victim left is the selection made by the hover.
        conductor->SetCharacters({performers.begin(), performers.end()});
        // DestroyImmediate removes the object before the release is fed. Destroy only marks it, so
        // the object is still around when the release frame begins.
        if (row.immediately) Engine::DestroyImmediate(victim->sceneObject());
        else Engine::Destroy(victim->sceneObject());
        Release(target);
        Frame();
        EXPECT_TRUE(equips.empty());
        EXPECT_EQ(Look(button(0)), "default");
        EXPECT_FALSE(drag->isDrag);
        EXPECT_FALSE(drag->dragObj);
    }
}

TEST_F(TrayTest, ALockedButtonOffersTheRewardedAdAndNeverDrags) {
    struct Row {
        const char* name;
        bool ready, earned;
    };
    const Row rows[] = {{"reward earned", true, true}, {"ad refused", true, false}, {"no ad ready", false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Locked again for each row, because an earned reward clears the flag. It must stand
        // before StartGame, where the new tray reads it.
        DataItemAds::Get("red").isAds = true;
        DataTutorial::tutDragItem().SetValue(false);
        StartGame(Mode::Normal);
        ASSERT_TRUE(button(1)->isLock());
        ads->rewardedReady = row.ready;
        ads->reward = row.earned;
        adShows.clear();
        toasts.clear();
        hideTuts = 0;
        // Winds back the log throttle. adShows is filled from the log, so a held-back entry would
        // look like an ad that was not shown.
        KorvelSdk::lastTimeLogAds = -1000;
        const ScreenPoint p = Center(button(1));
        Press(p);
        // A free button would start its drag on the first of these held frames. A locked one must
        // not do so on any of them.
        for (int i = 0; i < 3; ++i) {
            Frame();
            EXPECT_FALSE(drag->isDrag);
        }
        Release(p);
        // Just the rewarded ad: the release shows no interstitial, since there was no drag to
        // drop.
        EXPECT_EQ(adShows, row.ready ? std::vector<std::string>{"REWARDED item_unlock"} : std::vector<std::string>{});
        // A press with nothing to watch says so instead of doing nothing.
        EXPECT_EQ(toasts, row.ready ? std::vector<std::string>{}
                                    : std::vector<std::string>{"No ads available at the moment, try again later"});
        // The press ends the tutorial whether or not an ad could be watched.
        EXPECT_EQ(hideTuts, 1);
        EXPECT_TRUE(DataTutorial::tutDragItem().value());
        // Only an earned reward opens the lock. A refused ad and a missing one leave button,
        // marker and stored flag as they were.
        EXPECT_EQ(button(1)->isLock(), !row.earned);
        EXPECT_EQ(button(1)->lockMarker()->activeSelf(), !row.earned);
        EXPECT_EQ(DataItemAds::Get("red").isAds, !row.earned);
        EXPECT_EQ(Look(button(1)), "default");

        // For good: a new tray reads the same lock, and an unlocked sound drags.
        StartGame(Mode::Normal);
        // This button is a new object, so its state can only come from the stored flag.
        EXPECT_EQ(button(1)->isLock(), !row.earned);
        if (row.earned) {
            Press(Center(button(1)));
            Frame();
            EXPECT_TRUE(drag->isDrag);
            // Ends the drag over bare canvas, so no performer holds the sound when the next row
            // starts.
            Release({640, 450});
        }
    }
}

TEST_F(TrayTest, ResetEmptiesEveryPerformerWithinAQuarterSecondAndRestoresTheTrayAtOnce) {
    StartGame(Mode::Normal);
    for (size_t i = 0; i < 3; ++i) DropOn(i, PerformerPoint(static_cast<int>(i)));
    for (size_t i = 0; i < 3; ++i) ASSERT_EQ(Look(button(i)), "equipped");
    // Kept only to compare addresses. The old button must not be used once the tray has been
    // rebuilt.
    const ButtonCharacter* before = button(0);

    UiButton("Reset")->Click();
    EXPECT_NE(button(0), before) << "the tray is rebuilt";
    ASSERT_EQ(screen->buttonCharacters().size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Look(button(i)), "default");
    // No frame has passed since the click. The tray is back at once, while the performers still
    // hold their sounds.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(performers[i]->isEquip()) << "each empties at its own moment";

    std::set<int> moments;
    // Marks the performers already seen empty, so each adds only the frame on which it emptied and
    // not the ones after it.
    std::vector<bool> counted(PERFORMERS, false);
    // One frame more than the 15, for an empty-out that falls due at the very end.
    for (int frame = 1; frame <= 16; ++frame) {  // 0.25 s is 15 frames
        Frame();
        for (int i = 0; i < 3; ++i)
            if (!performers[i]->isEquip() && !counted[i]) {
                counted[i] = true;
                moments.insert(frame);
            }
    }
    for (Character* performer : performers) EXPECT_FALSE(performer->isEquip());
    // Two different frames are enough to show that the performers don't all empty together. Three
    // would be too strict, as two random moments may share a frame.
    EXPECT_GT(moments.size(), 1u);
    // The late empty-outs must leave the rebuilt tray alone.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Look(button(i)), "default");
}

TEST_F(TrayTest, ASoundGivenWhileResetIsEmptyingTheStageStaysOnStage) {
    StartGame(Mode::Normal);
    DropOn(0, PerformerPoint(0));
    UiButton("Reset")->Click();
    // Right after the reset, before any performer's turn to empty out has come,
    // a drop gives the second sound to the second performer.
    EventEquipCharacter equip(Engine::Handle<Character>(performers[1]), normal(1)->characterType);
    StaticBus<EventEquipCharacter>::Post(&equip);
    // The second half of a drop: the equip above gives the performer its sound, this event greys
    // the button that belongs to it.
    EventCheckSelectUI select(normal(1), true);
    StaticBus<EventCheckSelectUI>::Post(&select);

    // 20 frames are more than the quarter second in which the reset does its work, so an empty-out
    // still aimed at the second performer would have struck by now.
    for (int frame = 0; frame < 20; ++frame) Frame();
    EXPECT_FALSE(performers[0]->isEquip());
    EXPECT_TRUE(performers[1]->isEquip());
    EXPECT_EQ(performers[1]->config(), normal(1));
    EXPECT_EQ(Look(button(1)), "equipped");
    EXPECT_EQ(Look(button(0)), "default");
}

TEST_F(TrayTest, ASoundDroppedAgainDuringTheResetEndsOnExactlyThePerformerItWasDroppedOn) {
    // What a drop posts: the sound to the performer, its button greyed, and
    // the button of the sound the performer held back in colour.
    auto drop = [this](int performer, const CharacterConfig* sound) {
        // Read before the equip is posted, because the post replaces the config and the old sound
        // would be lost.
        const CharacterConfig* held = performers[performer]->config();
        EventEquipCharacter equip(Engine::Handle<Character>(performers[performer]), sound->characterType);
        StaticBus<EventEquipCharacter>::Post(&equip);
        EventCheckSelectUI equipped(sound, true);
        StaticBus<EventCheckSelectUI>::Post(&equipped);
        // Without the second test, dropping a sound on the performer that already holds it would
        // grey its button and colour it again at once.
        if (held && held != sound) {
            EventCheckSelectUI released(held, false);
            StaticBus<EventCheckSelectUI>::Post(&released);
        }
    };
    constexpr int HOLDER = 1, OTHER_HOLDER = 4;
    struct Target {
        const char* name;
        int performer;
    };
    // Later in the stage order than the holder, so a look-up of the sound's
    // holder finds the wrong performer first.
    const Target targets[] = {{"the same performer", HOLDER}, {"another holder", OTHER_HOLDER}, {"an empty one", 5}};
    // Ten seeds, three targets and 21 waits give 630 runs, so the drop falls before, between and
    // after the empty-outs in many orders.
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        for (const Target& target : targets) {
            // The reset is over after 15 frames. Waits up to 20 also cover a drop on a stage that
            // is already empty.
            for (int wait = 0; wait <= 20; ++wait) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", " + target.name + ", " + std::to_string(wait) +
                             " frames after the reset");
                // Clears what the run before left on stage, so each run starts with two holders
                // and no more.
                StaticBus<EventBack>::Post(nullptr);
                StartGame(Mode::Normal);
                drop(HOLDER, normal(0));
                drop(OTHER_HOLDER, normal(1));
                // Seeded right before the click, so the moments drawn by the reset depend on the
                // seed alone and not on the runs before.
                Engine::Random::InitState(seed);
                UiButton("Reset")->Click();
                Frames(wait);
                drop(target.performer, normal(0));
                Frames(20);  // every empty-out has come due
                // One rule covers all targets: the sound stays where it was dropped, and the other
                // five performers end empty, the old holder included.
                for (int p = 0; p < PERFORMERS; ++p)
                    EXPECT_EQ(performers[p]->config(), p == target.performer ? normal(0) : nullptr) << "performer " << p;
                EXPECT_EQ(Look(button(0)), "equipped");
                // This sound is off the stage in each case: either the reset takes it from its
                // holder or the drop replaces it there.
                EXPECT_EQ(Look(button(1)), "default");
            }
        }
    }
}

TEST_F(TrayTest, AFullScreenAdSilencesTheStageUntilItClosesAndLeavesMuteAsThePlayerSetIt) {
    StartGame(Mode::Normal);
    DropOn(0, PerformerPoint(0));
    DropOn(1, PerformerPoint(1));
    Frames(2);  // the first sound's clip has started
    performers[1]->OnMute(true);
    std::vector<float> gains;
    // The state before the ad, one playing and one muted by the player, which must come back
    // unchanged.
    for (Character* p : performers) gains.push_back(p->audioSource()->effectiveGain());
    ASSERT_EQ(gains[0], 1);
    ASSERT_EQ(gains[1], 0);

    ads->fullScreen = true;
    // The test only changes what the fake answers and sends no event, so the stage has to find out
    // by asking during the frame.
    Frame();
    for (Character* p : performers) EXPECT_EQ(p->audioSource()->effectiveGain(), 0);
    // Unmuting under the ad changes the player's setting but must not get through. The mute is put
    // back below, so the gains can be compared with those from before.
    performers[1]->OnMute(false);  // what plays under the ad stays silent
    Frame();
    EXPECT_EQ(performers[1]->audioSource()->effectiveGain(), 0);
    performers[1]->OnMute(true);

    ads->fullScreen = false;
    Frame();
    for (size_t i = 0; i < performers.size(); ++i) EXPECT_EQ(performers[i]->audioSource()->effectiveGain(), gains[i]) << i;
}

TEST_F(TrayTest, BackHidesTheScreenAndPostsBack) {
    StartGame(Mode::Horror);
    ASSERT_TRUE(root->activeSelf());
    UiButton("Back")->Click();
    // Checked without a step in between: the click itself hides the screen.
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(backs, 1);
}

TEST_F(TrayTest, TheHandLoopsFromTheFirstButtonToAboveTheFifthPerformerUntilTheFirstPress) {
    HandTut* hand = screen->handTut().get();
    ASSERT_TRUE(hand->sceneObject()->activeSelf()) << "a fresh tutorial flag shows the hand";
    StartGame(Mode::Normal);
    // A reset before the first press aims it again, at the new first button.
    UiButton("Reset")->Click();
    // Taken after the reset, because the buttons from the start of play have been replaced by
    // then.
    ButtonCharacter* first = button(0);
    Engine::Canvas::UpdateLayouts();  // where the tray's grid puts it
    const Vec3 start = first->transform()->position();
    const Vec3 target = performers[4]->transform()->position();
    // The path ends 100 units above the fifth performer, with z at 0 like its start.
    const Vec3 end{target.x, target.y + 100, 0};
    const Vec3 placed = hand->transform()->position();
    EXPECT_NEAR(placed.x, start.x, 1e-3f);
    EXPECT_NEAR(placed.y, start.y, 1e-3f);
    EXPECT_EQ(placed.z, 0);
    const Engine::Image* item = hand->item().get();
    EXPECT_EQ(item->sprite, first->icon()->sprite);
    EXPECT_EQ(item->rectTransform()->rect().w, first->icon()->sprite->pixelSize().x);
    // Larger than the 0.8 of the icon in the tray, though sprite and native size are the same.
    EXPECT_EQ(item->transform()->localScale(), Vec3(1.2f, 1.2f, 1.2f));

    const struct {
        int frames;
        float share;
    } steps[] = {{30, 0.5f}, {15, 0.75f}, {30, 0.25f}};  // 0.5 s, 0.75 s, then 1.25 s: the second pass
    for (const auto& step : steps) {
        SCOPED_TRACE(step.share);
        // The frames add up over the rows: 30, 45, then 75. At 1.25 s a loop that starts over
        // stands at 0.25, while one that ran back and forth would stand at 0.75.
        Frames(step.frames);
        const Vec3 at = hand->transform()->position();
        EXPECT_NEAR(at.x, start.x + (end.x - start.x) * step.share, 0.5f);
        EXPECT_NEAR(at.y, start.y + (end.y - start.y) * step.share, 0.5f);
    }

    // The hand lies over the first button, yet the press reaches the button.
    Tap(Center(first));
    // The tap reached the button although the hand lies on top, so the hand must let the pointer
    // through.
    EXPECT_FALSE(hand->sceneObject()->activeSelf());
    EXPECT_TRUE(DataTutorial::tutDragItem().value());
    StaticBus<EventBack>::Post(nullptr);
    StartGame(Mode::Normal);
    // The finished flag outlasts the round: a new game doesn't bring the hand back.
    EXPECT_FALSE(hand->sceneObject()->activeSelf());
}

TEST_F(TrayTest, AFinishedTutorialKeepsTheHandHiddenFromTheFirstFrame) {
    // Set before a second screen is made, because the fixture's own screen was built while the
    // tutorial was still open.
    DataTutorial::tutDragItem().SetValue(true);
    Engine::SceneObject* other =
        Engine::Instantiate(Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/Gameplay"));
    Frame();
    HandTut* hand = other->FindChild("Gameplay")->GetComponent<UIGameplay>()->handTut().get();
    EXPECT_FALSE(hand->sceneObject()->activeSelf());
    // The move tween isn't even made, so nothing runs behind the hidden hand.
    EXPECT_FALSE(hand->twMove());
}

// Uses no fixture: making components by name needs the registry alone, neither a scene nor
// content.
TEST(TrayTypesTest, RegisteringTwiceIsHarmlessAndEveryTypeIsMadeByName) {
    RegisterTrayTypes();
    EXPECT_NO_THROW(RegisterTrayTypes());
    for (const char* name : {"ButtonCharacter", "Drag", "UIGameplay", "HandTut"}) {
        SCOPED_TRACE(name);
        // Create gives null for a name it doesn't know, so this also catches a type registered
        // under another name.
        EXPECT_NE(Engine::ComponentRegistry::Create(name), nullptr);
    }
}

}  // namespace
