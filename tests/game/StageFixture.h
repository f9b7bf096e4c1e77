/*
 * Builds a fresh stage before each test and takes it down afterwards. StageFixture's SetUp resets
 * the process-wide state first, writes the beat settings, then makes the assets, the sounds, the
 * conductor and the performers in that order, since each step uses pointers left by earlier ones.
 * FieldSetter carries those pointers, colours and names into the components through BindFields.
 * Tests then act by posting events on the StaticBus and stepping the World, and read results
 * through the kept pointers and the collected logs, warnings and errors. The fixture owns sprites,
 * clips and skeleton that scene components point to, so TearDown empties the World while they
 * still exist.
 */
#pragma once

// A small stage built in code for the conductor, performer and panel tests:
// a conductor with every authored reference, PERFORMERS performers (body view,
// audio source, panel with its three buttons and icons), the sound holder with
// a few sounds per mode and the beat lengths as a settings asset in a content
// folder of its own. Headless, on the virtual clock at 60 frames per second.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Content.h"
#include "engine/FieldVisitor.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "framework/core/StaticBus.h"
#include "game/Character.h"
#include "game/CharacterManager.h"
#include "game/GameEvents.h"
#include "game/GameManager.h"
#include "game/GameModelTypes.h"
#include "game/GroupButton.h"
#include "sdk/KorvelSdk.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonUiView.h"
#include "tween/Tween.h"

namespace StageTesting {

namespace fs = std::filesystem;
using Korvel::Framework::StaticBus;

// The three performer tints differ from one another, as do the two panel highlights, so comparing
// a colour is enough to tell which one was applied.
inline constexpr Engine::Color COLOR_DEFAULT{0.8f, 0.8f, 0.8f, 1};
inline constexpr Engine::Color COLOR_SELECT{1, 1, 1, 1};
inline constexpr Engine::Color COLOR_MUTE{0.3f, 0.3f, 0.5f, 1};
inline constexpr Engine::Color HIGHLIGHT_SOUND{1, 0, 0, 1};
inline constexpr Engine::Color HIGHLIGHT_HEADPHONE{0, 1, 0, 1};
// Both names must also be among the skins MakeAssets gives the skeleton; MakeSounds hands them to
// the manager as its defaults.
inline constexpr const char* SKIN_EMPTY_NORMAL = "empty-normal";
inline constexpr const char* SKIN_EMPTY_HORROR = "empty-horror";
inline constexpr float BLACK_DELAY = 0;
// 0.31 s at 60 frames per second is 18.6 frames, so a sound with this delay is due between two
// frames rather than on one.
inline constexpr float YELLOW_DELAY = 0.31f;  // not a whole number of frames
// Both defaults are whole numbers of frames at FRAME: 1.0 s is 60 frames and 0.75 s is 45.
inline constexpr float DEFAULT_BEAT_NORMAL = 1.0f;
inline constexpr float DEFAULT_BEAT_HORROR = 0.75f;
// The step given to the virtual clock in SetUp; HeardLag converts samples to frames with the same
// value, so the two stay in agreement.
inline constexpr float FRAME = 1 / 60.f;

// Sets authored fields by name, as the content loader would; fields it is not
// given keep their values.
class FieldSetter : public Engine::FieldVisitor {
public:
    // Keys are the authored field names, spelled exactly. A key that matches no field is passed
    // over without a message, so a misspelt one shows only as a field left unset.
    std::map<std::string, Engine::Object*> refs;
    std::map<std::string, Engine::Color> colors;
    std::map<std::string, std::string> texts;

    void Field(const char*, bool&) override {}
    void Field(const char*, int&) override {}
    void Field(const char*, float&) override {}
    void Field(const char*, double&) override {}
    // A null name is looked up as an empty key, which avoids building a string from a null
    // pointer.
    void Field(const char* name, std::string& value) override {
        if (auto found = texts.find(name ? name : ""); found != texts.end()) value = found->second;
    }
    void Field(const char*, Engine::Vec2&) override {}
    void Field(const char*, Engine::Vec3&) override {}
    void Field(const char* name, Engine::Color& value) override {
        if (auto found = colors.find(name ? name : ""); found != colors.end()) value = found->second;
    }
    using Engine::FieldVisitor::Field;
    // The target is written only if the field's declared type accepts the object; an object of
    // another type leaves the old reference in place, again without a message.
    void Reference(const char* name, Engine::Object*& target, const Engine::ReferenceType& type) override {
        auto found = refs.find(name ? name : "");
        if (found != refs.end() && type.accepts(found->second)) target = found->second;
    }
    void Enum(const char*, int&, std::span<const Engine::EnumEntry>) override {}
    // Lists and records are declined here, which is why the stage assigns the sound configs and
    // the performer list directly instead of binding them.
    bool BeginList(const char*, size_t&) override { return false; }
    void EndList() override {}
    bool BeginRecord(const char*) override { return false; }
    void EndRecord() override {}
};

// One performer as the tests reach into it.
struct Performer {
    Character* character = nullptr;
    Skeleton::SkeletonUiView* body = nullptr;
    Engine::AudioSource* audio = nullptr;
    GroupButton* panel = nullptr;
    Engine::SceneObject* panelRoot = nullptr;
    Engine::Button* soundBtn = nullptr;
    Engine::Button* headphoneBtn = nullptr;
    Engine::Button* closeBtn = nullptr;
    Engine::Image* soundIcon = nullptr;
    Engine::Image* headphoneIcon = nullptr;

    // The name of the animation on track 0, or an empty string when that track has no entry. The
    // body must be set.
    std::string animation() const {
        const Skeleton::TrackEntry* entry = body->track(0);
        return entry ? entry->name() : std::string();
    }
};

class StageFixture : public ::testing::Test {
public:
    // Valid performer indexes run from 0 to 3; Equip does not check the one it is given.
    static constexpr int PERFORMERS = 4;

protected:
    // Global state is cleared before anything is built, so nothing from an earlier test reaches
    // the new objects, and the beat asset is on disk before the conductor exists.
    void SetUp() override {
        Engine::Log::SetFileEnabled(false);
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        Engine::TimeControl::UseVirtualClock(true, FRAME);
        Engine::InputFeed::Reset();
        Tween::Reset();
        GameManager::ResetForTests();
        CharacterManager::ResetForTests();
        Korvel::KorvelSdk::ResetForTests();
        // Set after the reset just above, so that the reset cannot undo it.
        Korvel::KorvelSdk::isInitialized = true;
        // Only the second callback is supplied; it records each event name with its values in
        // logs. It captures this fixture, so it must not be called after the fixture is gone.
        Korvel::KorvelSdk::SetLogClientForTests(
            {nullptr, [this](const std::string& name, const Korvel::KeyValues& values) { logs.push_back({name, values}); }});
        // Installed before the stage is built, so warnings and errors raised during construction
        // are collected too. Other levels are dropped. The returned id is what TearDown needs to
        // remove the sink, which also captures this fixture.
        _sink = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view text) {
            if (level == Engine::LogLevel::Warning) warnings.emplace_back(text);
            if (level == Engine::LogLevel::Error) errors.emplace_back(text);
        });

        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterised tests have a slash in their names; "Beat/0" becomes "Beat-0", otherwise it
        // would name a nested folder.
        for (char& ch : test)
            if (ch == '/') ch = '-';
        // The process id keeps test processes running side by side out of each other's folders,
        // and the test name separates tests within one process.
        _root = fs::temp_directory_path() / ("beatstage-stage-" + std::to_string(getpid()) + "-" + test);
        fs::remove_all(_root);
        fs::create_directories(_root / "resources" / "SingletonScriptableObjects");
        // Must be read before UseBeats, which points the content root at the temporary folder.
        _oldRoot = Engine::Content::root();
        RegisterGameModelTypes();
        UseBeats(DEFAULT_BEAT_NORMAL, DEFAULT_BEAT_HORROR);

        MakeAssets();
        MakeSounds();
        MakeConductor();
        for (int i = 0; i < PERFORMERS; ++i) performers.push_back(MakePerformer(i));
        // The conductor gets handles in index order, so its list and the performers vector agree
        // on who is number 0, 1 and so on.
        std::vector<Engine::Handle<Character>> list;
        for (const Performer& p : performers) list.emplace_back(p.character);
        gm->SetCharacters(list);
    }

    // The order matters: tweens are dropped before the objects they may be moving, and the World
    // is emptied before the fixture's members, which its components point to, are destroyed. The
    // content root is put back before the temporary folder is deleted.
    void TearDown() override {
        Tween::Reset();
        Engine::World::instance().Reset();
        GameManager::ResetForTests();
        CharacterManager::ResetForTests();
        Korvel::KorvelSdk::ResetForTests();
        Engine::InputFeed::Reset();
        Engine::Time::SetTimeScale(1);
        Engine::Content::SetRoot(_oldRoot);
        Engine::Log::RemoveSink(_sink);
        Engine::Log::SetFileEnabled(true);
        fs::remove_all(_root);
    }

    // The beat lengths as the settings asset gives them; nullopt: no asset.
    void UseBeats(std::optional<float> normal, std::optional<float> horror = DEFAULT_BEAT_HORROR) {
        const fs::path file = _root / "resources" / "SingletonScriptableObjects" / "Game.FactoryConfig.json";
        // Removed first in every case, so passing nullopt really leaves no asset behind; horror is
        // then ignored.
        fs::remove(file);
        if (normal)
            std::ofstream(file) << R"({"type": "Game.FactoryConfig", "fields": {"_timeBeatNormal": )" << *normal
                                << R"(, "_timeBeatHorror": )" << horror.value_or(0) << "}}";
        // Setting the root again drops the asset that was loaded before.
        Engine::Content::SetRoot(_root);
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::World::instance().Step();
    }
    // Frames from a change on the stage to the first frame on which the player
    // hears it (and the picture shows it), at FRAME a frame.
    static int HeardLag() {
        // At 48000 samples a second, one frame of 1/60 s is 800 samples; rounding absorbs the
        // float error in FRAME.
        const int64_t perFrame = std::llround(FRAME * Engine::AudioSystem::SAMPLE_RATE);
        // Division rounded up, because a sound that begins partway into a frame counts from the
        // next one: with 800 samples a frame, a latency of 800 gives 1 and 801 gives 2.
        return static_cast<int>((Engine::AudioSystem::OutputLatency() + perFrame - 1) / perFrame);
    }
    // Whether the frame just run began a beat.
    bool BeatNow() const { return gm->isPlayBeat() && gm->beatFrame() == Engine::Time::frameCount(); }
    // Runs frames until one begins a beat; how many ran.
    int FramesToBeat(int limit = 600) {
        for (int n = 1; n <= limit; ++n) {
            Frames(1);
            if (BeatNow()) return n;
        }
        ADD_FAILURE() << "no beat within " << limit << " frames";
        return -1;
    }
    // Past the conductor's first frame (state Home), then into play.
    void Start(Mode mode) {
        // The first frame is run only if none has been yet, so a later Start in the same test
        // posts its event without moving the clock.
        if (Engine::Time::frameCount() == 0) Frames(1);
        EventStartGame event(mode);
        StaticBus<EventStartGame>::Post(&event);
    }
    void Equip(int performer, CharacterType type) {
        EventEquipCharacter event(performers[performer].character, type);
        StaticBus<EventEquipCharacter>::Post(&event);
    }
    // This event carries no data, so null is posted in its place.
    void Back() { StaticBus<EventBack>::Post(nullptr); }

    const CharacterConfig* Sound(CharacterType type, Mode mode = Mode::Normal) const {
        return manager->GetCharacterConfig(type, mode);
    }
    // The sound must exist for that type and mode, as the result of Sound is used unchecked; an
    // index past its clips throws std::out_of_range.
    Engine::AudioClip* Clip(CharacterType type, size_t index, Mode mode = Mode::Normal) const {
        return Sound(type, mode)->clips.at(index).get();
    }

    GameManager* gm = nullptr;
    CharacterManager* manager = nullptr;
    std::vector<Performer> performers;
    Engine::SceneObject* container = nullptr;
    Engine::Image* fill = nullptr;
    Engine::Image* bg[3] = {};
    Engine::Image* lightCircle = nullptr;
    Engine::Image* lightFlicker = nullptr;
    Skeleton::SkeletonUiView* speakers[2] = {};
    // These own the backgrounds the conductor refers to by raw pointer; entry i of each set
    // belongs to layer bg[i].
    std::vector<std::unique_ptr<Engine::Sprite>> normalSet, horrorSet;
    std::vector<std::string> warnings, errors;
    struct Logged {
        std::string name;
        Korvel::KeyValues values;
    };
    std::vector<Logged> logs;

protected:
    static std::unique_ptr<Engine::Sprite> Pixel() {
        return Engine::Sprite::FromTexture(Engine::Texture::FromRgba(1, 1, {255, 255, 255, 255}));
    }
    // A steady level on one side, short enough to end well before the next beat.
    std::unique_ptr<Engine::AudioClip> Level(const std::string& name, float left, float right) {
        std::vector<float> s;
        for (int i = 0; i < 4800; ++i) {
            s.push_back(left);
            s.push_back(right);
        }
        return Engine::AudioClip::FromSamples(name, s, 2, 48000);
    }

    // Has to run before MakeConductor and MakePerformer, which take the sprites and the skeleton
    // from here.
    void MakeAssets() {
        for (int i = 0; i < 3; ++i) {
            normalSet.push_back(Pixel());
            horrorSet.push_back(Pixel());
        }
        _skeleton = std::make_unique<Skeleton::SkeletonData>();
        _skeleton->SetName("stage-test");
        _skeleton->bones = {{"root", -1, {0, 0}, 0, {1, 1}}};
        _skeleton->slots = {{"body", 0, -1, Engine::Color::White()}};
        // Covers every skin named in MakeSounds, so a sound with a new skin needs an entry here.
        // Each skin holds one unset item, matching the single slot.
        for (const char* skin : {"default", SKIN_EMPTY_NORMAL, SKIN_EMPTY_HORROR, "black", "yellow", "green", "red",
                                 "blue"})
            _skeleton->skins.push_back({skin, {Skeleton::SkinData::UNSET}});
        // The first two names are used by the sound configs, the speaker pair by the conductor's
        // text fields.
        for (const char* animation : {"idle", "dance", "speaker-idle", "speaker-action"})
            _skeleton->animations.push_back({animation, 1, {}});
    }

    void MakeSounds() {
        Engine::SceneObject* object = Engine::SceneObject::Create("CharacterManager");
        manager = object->AddComponent<CharacterManager>();
        manager->skinDefaultNormal = SKIN_EMPTY_NORMAL;
        manager->skinDefaultHorror = SKIN_EMPTY_HORROR;
        // Makes one sound config whose clips are named after the skin and their number, such as
        // black0, black1 and black2, all at the same level. The clips are owned by _clips; the
        // config only refers to them.
        auto sound = [this](CharacterType type, const char* skin, float delay, int clips, float left, float right) {
            CharacterConfig c;
            c.characterType = type;
            c.animIdle = "idle";
            c.animDance = "dance";
            c.skin = skin;
            c.timeDelay = delay;
            for (int i = 0; i < clips; ++i) {
                _clips.push_back(Level(std::string(skin) + std::to_string(i), left, right));
                c.clips.emplace_back(_clips.back().get());
            }
            return c;
        };
        // Levels and sides are chosen so that a plain sum tells who is playing: Black alone gives
        // 0.25 on the left, Black with Green 0.375, and Yellow with Green 0.625 on the right.
        // These values are exact in binary floating point.
        manager->tunloConfigs = {sound(CharacterType::Black, "black", BLACK_DELAY, 3, 0.25f, 0),
                                 sound(CharacterType::Yellow, "yellow", YELLOW_DELAY, 1, 0, 0.5f),
                                 sound(CharacterType::Green, "green", 0, 1, 0.125f, 0.125f)};
        manager->monsterConfigs = {sound(CharacterType::Red, "red", 0, 1, 0.25f, 0)};
        manager->veskoConfigs = {sound(CharacterType::Blue, "blue", 0, 1, 0.25f, 0)};
    }

    Skeleton::SkeletonUiView* View(const char* name, Engine::SceneObject* parent) {
        auto* view = Engine::SceneObject::Create(name, parent)->AddComponent<Skeleton::SkeletonUiView>();
        view->skeleton = _skeleton.get();
        return view;
    }

    void MakeConductor() {
        Engine::SceneObject* object = Engine::SceneObject::Create("GameManager");
        gm = object->AddComponent<GameManager>();
        container = Engine::SceneObject::Create("Panels", object);
        fill = Engine::SceneObject::Create("Fill", object)->AddComponent<Engine::Image>();
        const char* layers[] = {"_bg", "_bg1", "_bg2"};
        FieldSetter fields;
        for (int i = 0; i < 3; ++i) {
            bg[i] = Engine::SceneObject::Create(layers[i], object)->AddComponent<Engine::Image>();
            fields.refs[layers[i]] = bg[i];
        }
        const char* normals[] = {"_bgNormal", "_bgNormal1", "_bgNormal2"};
        const char* horrors[] = {"_bgHorror", "_bgHorror1", "_bgHorror2"};
        // The same index pairs a normal and a horror sprite with one layer, so the three name
        // arrays must keep the same order.
        for (int i = 0; i < 3; ++i) {
            fields.refs[normals[i]] = normalSet[i].get();
            fields.refs[horrors[i]] = horrorSet[i].get();
        }
        lightCircle = Engine::SceneObject::Create("LightCircle", object)->AddComponent<Engine::Image>();
        lightFlicker = Engine::SceneObject::Create("LightFlicker", object)->AddComponent<Engine::Image>();
        // Starts fully transparent, so any visible flicker comes from a later change.
        lightFlicker->color.a = 0;
        speakers[0] = View("Speaker1", object);
        speakers[1] = View("Speaker2", object);
        fields.refs["uiGroupButton"] = container->transform();
        fields.refs["_fill"] = fill;
        fields.refs["_lightCircle"] = lightCircle;
        fields.refs["_lightFlicker"] = lightFlicker;
        fields.refs["_speaker1"] = speakers[0];
        fields.refs["_speaker2"] = speakers[1];
        fields.texts["_animIdle"] = "speaker-idle";
        fields.texts["_animAction"] = "speaker-action";
        // Binding comes last, once every object named in the setter has been made.
        gm->BindFields(fields);
    }

    Performer MakePerformer(int index) {
        Performer p;
        Engine::SceneObject* object = Engine::SceneObject::Create("Performer" + std::to_string(index));
        // Performers stand one unit apart along x, so each has a position of its own.
        object->transform()->SetPosition({static_cast<float>(index), 0, 0});
        p.audio = object->AddComponent<Engine::AudioSource>();
        p.character = object->AddComponent<Character>();
        p.body = View("Body", object);
        p.body->transform()->SetLocalPosition({0, 40, 0});
        Engine::SceneObject* panelObject = Engine::SceneObject::Create("Panel", object);
        p.panel = panelObject->AddComponent<GroupButton>();
        p.panelRoot = Engine::SceneObject::Create("Root", panelObject);
        // Captures p by reference and parents each button to p.panelRoot, so the root has to be
        // assigned before the first call. Every button gets an Icon child, but an Image is added
        // to it only when the caller asks for the icon, which Close does not.
        auto button = [&p](const char* name, Engine::Image** icon) {
            Engine::SceneObject* b = Engine::SceneObject::Create(name, p.panelRoot);
            Engine::SceneObject* iconObject = Engine::SceneObject::Create("Icon", b);
            if (icon) *icon = iconObject->AddComponent<Engine::Image>();
            return b->AddComponent<Engine::Button>();
        };
        p.soundBtn = button("Sound", &p.soundIcon);
        p.headphoneBtn = button("Headphone", &p.headphoneIcon);
        p.closeBtn = button("Close", nullptr);

        FieldSetter characterFields;
        characterFields.refs = {{"_skeletonGraphic", p.body}, {"_groupButton", p.panel}};
        characterFields.colors = {{"_colorDefault", COLOR_DEFAULT}, {"_colorSelect", COLOR_SELECT}, {"_colorMute", COLOR_MUTE}};
        p.character->BindFields(characterFields);
        FieldSetter panelFields;
        panelFields.refs = {{"_root", p.panelRoot->transform()},
                            {"_soundBtn", p.soundBtn},
                            {"_headphoneBtn", p.headphoneBtn},
                            {"_closeBtn", p.closeBtn}};
        panelFields.colors = {{"_colorHighlightSound", HIGHLIGHT_SOUND}, {"_colorHighlightHeadphone", HIGHLIGHT_HEADPHONE}};
        p.panel->BindFields(panelFields);
        return p;
    }

    fs::path _root, _oldRoot;
    int _sink = 0;
    // Shared by the speakers and every performer's body through raw pointers set in View.
    std::unique_ptr<Skeleton::SkeletonData> _skeleton;
    // Holding the clips by unique_ptr keeps their addresses fixed while the vector grows, so the
    // configs filled in earlier stay valid.
    std::vector<std::unique_ptr<Engine::AudioClip>> _clips;
};

}  // namespace StageTesting
