/*
 * Tests how CharacterManager finds sound records by mode and kind, what two bus events carry, and
 * how the same data loads from JSON. CharacterManagerTest fills the manager's lists by hand, which
 * lets the tests compare returned pointers with the addresses of list elements. AuthoredModelTest
 * instead writes a small content folder to disk and loads its scene and config asset through the
 * engine. The world and the manager's singleton outlive a single test, so both fixtures reset them
 * before and after each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/Content.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "framework/core/StaticBus.h"
#include "game/CharacterManager.h"
#include "game/FactoryConfig.h"
#include "game/GameEvents.h"
#include "game/GameModelTypes.h"
#include "game/Mode.h"

namespace {

namespace fs = std::filesystem;
using Engine::World;

TEST(ModeText, NamesAreTheLoggedTexts) {
    // The expected texts are what ToString must return for each mode, with the bare number as the
    // fallback.
    const std::pair<Mode, const char*> cases[] = {
        {Mode::None, "None"}, {Mode::Normal, "Normal"}, {Mode::Horror, "Horror"}, {Mode::Vesko, "Vesko"},
        // A value outside the enumeration must still show something in the log.
        {static_cast<Mode>(7), "7"},
    };
    for (const auto& [mode, text] : cases) EXPECT_EQ(ToString(mode), text);
    EXPECT_EQ(ToString(CharacterType::Skyblue), "Skyblue");
}

// Sets just the kind and skin and leaves the other fields at their defaults. The lookup tests
// compare addresses, so the skin serves as a label.
CharacterConfig Sound(CharacterType type, const char* skin) {
    CharacterConfig config;
    config.characterType = type;
    config.skin = skin;
    return config;
}

class CharacterManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::instance().Reset();
        Engine::TimeControl::Reset();
        Engine::TimeControl::UseVirtualClock(true, 1 / 60.f);
        CharacterManager::ResetForTests();
        // The world is empty here and the result is used unchecked, so the tests rely on
        // instance() supplying a manager when no scene has placed one.
        _manager = CharacterManager::instance();
        // The lists are chosen for the lookups below: Black is in both Normal and Horror, Blue in
        // Normal alone, and Gold twice in Vesko.
        _manager->tunloConfigs = {Sound(CharacterType::Black, "n-black"), Sound(CharacterType::Blue, "n-blue")};
        _manager->monsterConfigs = {Sound(CharacterType::Black, "h-black")};
        _manager->veskoConfigs = {Sound(CharacterType::Gold, "v-gold-1"), Sound(CharacterType::Gold, "v-gold-2")};
        _manager->uiCharacterConfigs = {{CharacterType::Blue, {0, 0, 1, 1}, {}}, {CharacterType::Blue, {1, 0, 0, 1}, {}}};
    }
    void TearDown() override {
        World::instance().Reset();
        CharacterManager::ResetForTests();
    }
    CharacterManager* _manager = nullptr;
};

// The lookup must return the address of the manager's own list, not of a copy. A mode without a
// list gives null and does not fall back to another mode's.
TEST_F(CharacterManagerTest, EachModeHasItsOwnListAndNoneHasNone) {
    EXPECT_EQ(_manager->GetCharacterConfigs(Mode::Normal), &_manager->tunloConfigs);
    EXPECT_EQ(_manager->GetCharacterConfigs(Mode::Horror), &_manager->monsterConfigs);
    EXPECT_EQ(_manager->GetCharacterConfigs(Mode::Vesko), &_manager->veskoConfigs);
    EXPECT_EQ(_manager->GetCharacterConfigs(Mode::None), nullptr);
    EXPECT_EQ(_manager->GetCharacterConfigs(static_cast<Mode>(4)), nullptr);
    // With no list to search, a lookup of any named kind has to return null and not follow the
    // null list pointer.
    for (const auto& entry : CHARACTER_TYPE_NAMES) EXPECT_EQ(_manager->GetCharacterConfig(entry.value, Mode::None), nullptr);
}

// Results point into the manager's vectors, so they stay valid only while those lists are not
// resized or replaced.
TEST_F(CharacterManagerTest, LookupByKindIsWithinTheModeAndReturnsTheOwnedRecord) {
    // The same kind in two modes gives each mode's own record.
    EXPECT_EQ(_manager->GetCharacterConfig(CharacterType::Black, Mode::Normal), &_manager->tunloConfigs[0]);
    EXPECT_EQ(_manager->GetCharacterConfig(CharacterType::Black, Mode::Horror), &_manager->monsterConfigs[0]);
    EXPECT_EQ(_manager->GetCharacterConfig(CharacterType::Blue, Mode::Normal), &_manager->tunloConfigs[1]);
    // A kind the mode lacks.
    EXPECT_EQ(_manager->GetCharacterConfig(CharacterType::Blue, Mode::Horror), nullptr);
    // Black exists in the two other modes, so null here shows that the search does not spill over
    // into them.
    EXPECT_EQ(_manager->GetCharacterConfig(CharacterType::Black, Mode::Vesko), nullptr);
}

// Two Gold records share the Vesko list; the search must stop at index 0, the one with skin
// "v-gold-1". The UI list is searched without a mode, under the same rule.
TEST_F(CharacterManagerTest, DuplicateKindsGiveTheFirstEntry) {
    EXPECT_EQ(_manager->GetCharacterConfig(CharacterType::Gold, Mode::Vesko), &_manager->veskoConfigs[0]);
    EXPECT_EQ(_manager->GetUICharacterConfig(CharacterType::Blue), &_manager->uiCharacterConfigs[0]);
    EXPECT_EQ(_manager->GetUICharacterConfig(CharacterType::Red), nullptr);
}

TEST_F(CharacterManagerTest, EventRecordsCarryTheVeryRecordsTheyWereGiven) {
    // The starting values differ from everything posted below, so a handler that never ran would
    // fail the checks.
    struct Listener {
        Mode mode = Mode::None;
        const CharacterConfig* config = nullptr;
        bool isEquip = false;
        void StaticBus_StartGame(EventStartGame* e) { mode = e->mode(); }
        void StaticBus_CheckSelectUI(EventCheckSelectUI* e) {
            config = e->characterConfig();
            isEquip = e->isEquip();
        }
    } listener;
    using Korvel::Framework::StaticBus;
    // The bound listeners are kept in variables because the same ones are needed again to
    // unsubscribe.
    auto onStart = Engine::Listener<EventStartGame*>::Bind(&listener, &Listener::StaticBus_StartGame);
    auto onCheck = Engine::Listener<EventCheckSelectUI*>::Bind(&listener, &Listener::StaticBus_CheckSelectUI);
    StaticBus<EventStartGame>::Subscribe(onStart);
    StaticBus<EventCheckSelectUI>::Subscribe(onCheck);
    EventStartGame start(Mode::Vesko);
    StaticBus<EventStartGame>::Post(&start);
    const CharacterConfig* sound = _manager->GetCharacterConfig(CharacterType::Blue, Mode::Normal);
    EventCheckSelectUI check(sound, true);
    StaticBus<EventCheckSelectUI>::Post(&check);
    // The bus is static while `listener` is a local, so a subscription left behind would call into
    // a dead object on a later post.
    StaticBus<EventStartGame>::Unsubscribe(onStart);
    StaticBus<EventCheckSelectUI>::Unsubscribe(onCheck);
    EXPECT_EQ(listener.mode, Mode::Vesko);
    // Compares addresses: the event has to pass on the manager's own record, not an equal copy.
    EXPECT_EQ(listener.config, sound);
    EXPECT_TRUE(listener.isEquip);
}

// The lists and the beat lengths come from authored content, enums by name.
class AuthoredModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::instance().Reset();
        CharacterManager::ResetForTests();
        // The process id keeps test processes running at the same time out of each other's folder;
        // the removal clears leftovers from an earlier process with the same id.
        _root = fs::path(::testing::TempDir()) / ("game-model-content-" + std::to_string(::getpid()));
        fs::remove_all(_root);
        fs::create_directories(_root / "scenes");
        fs::create_directories(_root / "resources" / "SingletonScriptableObjects");
        // Each stream is a temporary that closes at the end of its statement, so the file is
        // complete before the engine reads it.
        std::ofstream(_root / "build.json") << R"({"scenes": ["Model"]})";
        // Yellow leaves out most fields and "monsterConfigs" is missing altogether, so loading
        // must cope with partial records and absent lists.
        std::ofstream(_root / "scenes" / "Model.json") << R"({"objects": [{"name": "Characters", "components": [
            {"type": "CharacterManager", "fields": {
                "matGray": {"asset": "materials/Gray"},
                "skinDefaultNormal": "default", "skinDefaultHorror": "default-horror", "animDefault": "idle",
                "uiCharacterConfigs": [{"characterType": "Tikko", "colorNormal": "#ff000080", "colorDark": [0, 0, 0]}],
                "tunloConfigs": [
                    {"characterType": "Black", "animIdle": "idle", "animDance": "dance", "skin": "black",
                     "timeDelay": 0.25, "clips": []},
                    {"characterType": "Yellow", "skin": "yellow"}],
                "veskoConfigs": [{"characterType": "Computer", "skin": "computer"}]}}]}]})";
        // An ofstream does not create folders, so this one has to exist before the material is
        // written.
        fs::create_directories(_root / "materials");
        std::ofstream(_root / "materials" / "Gray.json") << R"({"type": "Engine.UiMaterial", "fields": {}})";
        std::ofstream(_root / "resources" / "SingletonScriptableObjects" / "Game.FactoryConfig.json")
            << R"({"type": "Game.FactoryConfig", "fields": {"_timeBeatNormal": 0.5, "_timeBeatHorror": 0.75}})";
        Engine::Content::Initialise(_root);
        RegisterGameModelTypes();
        // The Gray material that "matGray" refers to is of this type, so it is registered before
        // the test loads the scene.
        Engine::ComponentRegistry::Register<Engine::UiMaterial>();
    }
    void TearDown() override {
        World::instance().Reset();
        CharacterManager::ResetForTests();
        fs::remove_all(_root);
    }
    fs::path _root;
};

TEST_F(AuthoredModelTest, SceneFillsTheListsAndTheAssetGivesTheBeats) {
    Engine::Scenes::LoadNow("Model");
    CharacterManager* manager = CharacterManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->sceneObject()->name(), "Characters");
    EXPECT_TRUE(manager->matGray);
    EXPECT_EQ(manager->skinDefaultHorror, "default-horror");
    ASSERT_EQ(manager->tunloConfigs.size(), 2u);
    // The scene gives no such list, so it stays empty and the load still succeeds.
    EXPECT_TRUE(manager->monsterConfigs.empty());
    const CharacterConfig* black = manager->GetCharacterConfig(CharacterType::Black, Mode::Normal);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->skin, "black");
    EXPECT_EQ(black->animDance, "dance");
    EXPECT_FLOAT_EQ(black->timeDelay, 0.25f);
    // Yellow is second in the authored list, so matching index 1 also shows that the order of the
    // JSON array is kept.
    EXPECT_EQ(manager->GetCharacterConfig(CharacterType::Yellow, Mode::Normal), &manager->tunloConfigs[1]);
    EXPECT_EQ(manager->GetCharacterConfig(CharacterType::Computer, Mode::Vesko)->skin, "computer");
    const UICharacterConfig* tikko = manager->GetUICharacterConfig(CharacterType::Tikko);
    ASSERT_NE(tikko, nullptr);
    EXPECT_FLOAT_EQ(tikko->colorNormal.r, 1);
    // The last two digits of "#ff000080" are the alpha: hex 80 is 128, and 128 / 255 is about
    // 0.502, not exactly one half.
    EXPECT_NEAR(tikko->colorNormal.a, 128 / 255.f, 1e-6);

    // The values come from the asset file written in SetUp, not from the scene. They differ, 0.5
    // and 0.75, so swapped fields would be noticed.
    Game::FactoryConfig* config = Game::FactoryConfig::instance();
    ASSERT_NE(config, nullptr);
    EXPECT_FLOAT_EQ(config->timeBeatNormal(), 0.5f);
    EXPECT_FLOAT_EQ(config->timeBeatHorror(), 0.75f);
}

}  // namespace
