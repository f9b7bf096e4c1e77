// The stage of the game scene, made in code: the sound holder with twenty
// Normal sounds of short generated clips, the conductor with its lights,
// speakers and step bar, seven performers (body view, audio source, panel of
// three buttons), the gameplay screen with its tray, buttons and hand, and the
// drag controller. What only exists as files (the tray-button template, the
// beat lengths, the two skeletons) goes into a content folder of its own.

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/FieldVisitor.h"
#include "engine/ObjectTemplate.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMaterial.h"
#include "framework/core/StaticBus.h"
#include "game/Character.h"
#include "game/CharacterManager.h"
#include "game/Drag.h"
#include "game/GameEvents.h"
#include "game/GameManager.h"
#include "game/GroupButton.h"
#include "game/HandTut.h"
#include "game/UIGameplay.h"
#include "game_stage.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonUiView.h"

namespace GameBench {

namespace fs = std::filesystem;
using Engine::Color;
using Engine::SceneObject;
using Engine::Vec2;

namespace {

// StartPlay indexes the Normal sounds by tray place, up to 16, and throws when there are too few,
// so this must stay at 17 or more. KINDS needs one entry for each place: a shorter list would
// compile, and the rest would be zero-valued kinds.
constexpr int SOUNDS = 20;
constexpr int CLIP_RATE = 48000;
constexpr float CLIP_SECONDS = 0.4f;
// Frames run between waking the objects and posting the start event. The constant of the same name
// in game_stage.cpp has internal linkage, so the two are set separately.
constexpr int SETTLE_FRAMES = 3;

// The kinds in tray order, with the delays and clip counts of the game's
// Normal sounds at the same places.
constexpr CharacterType KINDS[SOUNDS] = {
    CharacterType::Black,  CharacterType::Brown,   CharacterType::Gray,   CharacterType::Tan,
    CharacterType::Blue,   CharacterType::Purple,  CharacterType::Skyblue, CharacterType::Tree,
    CharacterType::Green,  CharacterType::Lime,    CharacterType::Gold,   CharacterType::Yellow,
    CharacterType::Pink,   CharacterType::Red,     CharacterType::Orange, CharacterType::Sun,
    CharacterType::Computer, CharacterType::Silver, CharacterType::Tikko, CharacterType::White,
};
// Seconds from the beat to the clip start. StartPlay picks places 6 and 14, so delays of 1.0 and
// 0.5 are in play. RunBeats stops half a beat after the last beat began, which is 1.0 s for a 2 s
// beat; a longer delay here would start its clip after RunBeats has returned.
float DelayOf(int place) { return place == 6 ? 1.0f : place == 14 ? 0.5f : place == 15 ? 0.25f : 0.0f; }
// Clips for the sound at a place: four at 4, 5 and 8, otherwise two. Together the twenty sounds
// make 3 * 4 + 17 * 2 = 46 clips. StartPlay picks 4 and 8, so both of its four-clip sounds depend
// on these numbers.
int ClipsOf(int place) { return place == 4 || place == 5 || place == 8 ? 4 : 2; }

// Sets authored fields by name, as the content reader would from a file;
// fields it is not given keep their values. Lists and records are left be.
class FieldSetter : public Engine::FieldVisitor {
public:
    // Keys are the field names that a component's BindFields reports. A key that matches no
    // reported field is ignored without an error, so a misspelt name leaves that field at its
    // default. The pointers are borrowed, not owned.
    std::map<std::string, Engine::Object*> refs;
    std::map<std::string, Color> colors;
    std::map<std::string, std::string> texts;

    using Engine::FieldVisitor::Field;
    // Numbers, flags, vectors and enums have no map here, so these overrides leave the component's
    // own defaults in place. Where the stage needs such a value, it is assigned straight to the
    // member.
    void Field(const char*, bool&) override {}
    void Field(const char*, int&) override {}
    void Field(const char*, float&) override {}
    void Field(const char*, double&) override {}
    void Field(const char* name, std::string& value) override {
        // A null name is looked up as an empty key, because building a std::string from a null
        // pointer is undefined.
        if (auto found = texts.find(name ? name : ""); found != texts.end()) value = found->second;
    }
    void Field(const char*, Engine::Vec2&) override {}
    void Field(const char*, Engine::Vec3&) override {}
    void Field(const char* name, Color& value) override {
        if (auto found = colors.find(name ? name : ""); found != colors.end()) value = found->second;
    }
    void Reference(const char* name, Engine::Object*& target, const Engine::ReferenceType& type) override {
        auto found = refs.find(name ? name : "");
        if (found == refs.end()) return;
        // The maps hold plain Object pointers, so the compiler can't catch a component of the
        // wrong class; this test does it at run time. The exception leaves BuildInCode and ends up
        // in the stage's error text, so ok() turns false.
        if (!type.accepts(found->second)) throw std::logic_error(std::string("field ") + name + " is no " + type.name);
        target = found->second;
    }
    void Enum(const char*, int&, std::span<const Engine::EnumEntry>) override {}
    bool BeginList(const char*, size_t&) override { return false; }
    void EndList() override {}
    bool BeginRecord(const char*) override { return false; }
    void EndRecord() override {}
};

// Makes the missing parent folders first, since an ofstream does not create them. A file that
// can't be opened also ends in the throw below, because the failed stream stays in its failed
// state through the write.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Builds the members of a JSON object, each with an empty body: the names a and b give "a": {},
// "b": {}. The comma goes before each name but the first, so none trails. Names are not escaped
// and must hold no quotes or backslashes.
std::string Skins(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "\"" : ", \"") + name + "\": {}";
    return out;
}

// Bones and slots like the game's performer, without pictures: nothing is drawn.
std::string PerformerSkeleton(const std::vector<std::string>& skins) {
    // The skin list is spliced between two raw strings, so the braces around it must balance
    // across both pieces. The animation names must match animIdle and animDance in the sound
    // configs. Both animations last 2 s, like the Normal beat, and end on their starting values,
    // so a repeat begins without a jump: arm_l goes 25, 70, 25, 70, 25.
    return R"({"bones": [{"name": "root"}, {"name": "body", "parent": "root", "position": [0, 1]},
          {"name": "head", "parent": "body", "position": [0, 1.2]},
          {"name": "arm_l", "parent": "body", "position": [-0.5, 0.9]},
          {"name": "arm_r", "parent": "body", "position": [0.5, 0.9]},
          {"name": "leg_l", "parent": "root", "position": [-0.3, 1]},
          {"name": "leg_r", "parent": "root", "position": [0.3, 1]}],
        "slots": [{"name": "arm_back", "bone": "arm_r"}, {"name": "leg_l", "bone": "leg_l"},
          {"name": "leg_r", "bone": "leg_r"}, {"name": "body", "bone": "body"}, {"name": "belly", "bone": "body"},
          {"name": "head", "bone": "head"}, {"name": "face", "bone": "head"}, {"name": "hat", "bone": "head"},
          {"name": "arm_front", "bone": "arm_l"}, {"name": "hand", "bone": "arm_l"}],
        "skins": {)" + Skins(skins) + R"(},
        "animations": {
          "idle": {"duration": 2, "bones": {"body": {"translation": [{"time": 0, "value": [0, 0]},
              {"time": 1, "value": [0, -0.05]}, {"time": 2, "value": [0, 0]}]}}},
          "dance": {"duration": 2, "bones": {
            "arm_l": {"rotation": [{"time": 0, "value": 25}, {"time": 0.5, "value": 70}, {"time": 1, "value": 25},
                                   {"time": 1.5, "value": 70}, {"time": 2, "value": 25}]},
            "arm_r": {"rotation": [{"time": 0, "value": -70}, {"time": 0.5, "value": -25}, {"time": 1, "value": -70},
                                   {"time": 1.5, "value": -25}, {"time": 2, "value": -70}]},
            "body": {"translation": [{"time": 0, "value": [0, 0]}, {"time": 0.5, "value": [0, -0.08]},
                                     {"time": 1, "value": [0, 0]}, {"time": 1.5, "value": [0, -0.08]},
                                     {"time": 2, "value": [0, 0]}]},
            "head": {"rotation": [{"time": 0, "value": -8}, {"time": 1, "value": 8}, {"time": 2, "value": -8}]}}}}})";
}

// GameManager is given the names idle and action through its text fields, so renaming an animation
// here means changing those as well. The action takes 0.5 s and returns the woofer to scale 1,
// well within a 2 s beat.
constexpr const char* SPEAKER_SKELETON = R"({"bones": [{"name": "root"}, {"name": "cabinet", "parent": "root"},
      {"name": "woofer", "parent": "cabinet", "position": [0, 1.28]},
      {"name": "tweeter", "parent": "cabinet", "position": [0, 2.84]}],
    "slots": [{"name": "cabinet", "bone": "cabinet"}, {"name": "woofer", "bone": "woofer"},
      {"name": "tweeter", "bone": "tweeter"}],
    "animations": {
      "idle": {"duration": 4, "bones": {"cabinet": {"scale": [{"time": 0, "value": [1, 1]},
          {"time": 2, "value": [1.01, 1.01]}, {"time": 4, "value": [1, 1]}]}}},
      "action": {"duration": 0.5, "bones": {"woofer": {"scale": [{"time": 0, "value": [1, 1]},
          {"time": 0.25, "value": [1.15, 1.15]}, {"time": 0.5, "value": [1, 1]}]}}}}})";

// The ref values point to the id of a child, not to its name. Icon and Lock do not take raycasts,
// so a press over them can reach the button beneath. Lock starts inactive; its anchors span the
// parent and its size delta is zero, so it covers the whole button whatever the button's size.
constexpr const char* TRAY_BUTTON = R"({"template": {"name": "TrayButton",
    "components": [
      {"type": "Engine.RectTransform", "fields": {"sizeDelta": [240, 240]}},
      {"type": "Engine.Image"}, {"type": "Engine.Button"},
      {"type": "ButtonCharacter", "fields": {"_icon": {"ref": "icon"}, "_lock": {"ref": "lock"}}}],
    "children": [
      {"name": "Icon", "id": "icon", "components": [
        {"type": "Engine.RectTransform", "fields": {"sizeDelta": [256, 256]}},
        {"type": "Engine.Image", "fields": {"raycastTarget": false}}]},
      {"name": "Lock", "id": "lock", "active": false, "components": [
        {"type": "Engine.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Engine.Image", "fields": {"color": [0.05, 0.04, 0.1, 0.45], "raycastTarget": false}}]}]}})";

// What lives in files: the beat lengths, the skeletons and the tray button.
void WriteContent(const fs::path& root, const std::vector<std::string>& skins) {
    // The scene list is empty because BuildInCode creates the scene itself and loads none by name.
    Write(root / "build.json", R"({"scenes": []})");
    // The Normal length of 2.0 s is tied to DelayOf, whose longest delay is half of it, and to the
    // 2 s performer animations. Change them together.
    Write(root / "resources" / "SingletonScriptableObjects" / "Game.FactoryConfig.json",
          R"({"type": "Game.FactoryConfig", "fields": {"_timeBeatNormal": 2.0, "_timeBeatHorror": 3.0}})");
    Write(root / "skeletons" / "performer.skeleton.json", PerformerSkeleton(skins));
    Write(root / "skeletons" / "speaker.skeleton.json", SPEAKER_SKELETON);
    Write(root / "templates" / "TrayButton.json", TRAY_BUTTON);
}

template <class T>
T* Load(const char* path) {
    // Paths are given without the file extension, as in skeletons/performer. The asset stays with
    // Resources and must not go into _owned; TearDown unloads it after the world has been reset.
    // Throwing here keeps a null asset from reaching the components.
    T* asset = Engine::Resources::LoadAsset<T>(path);
    if (!asset) throw std::runtime_error(std::string("the bench's own content has no ") + path);
    return asset;
}

// Both anchors are the same point, so the rectangle does not stretch with its parent and the size
// delta is its full size. The position is measured from that point, by default the parent's
// centre.
Engine::RectTransform* Ui(const char* name, SceneObject* parent, Vec2 position, Vec2 size, Vec2 anchor = {0.5f, 0.5f}) {
    Engine::RectTransform* rt = Engine::RectTransform::Ensure(SceneObject::Create(name, parent));
    rt->SetAnchors(anchor, anchor);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return rt;
}

// The sprite may be null, as for the performer's Hit area. The image does not own it, so it must
// outlive the scene object.
Engine::Image* UiImage(const char* name, SceneObject* parent, Vec2 position, Vec2 size, Engine::Sprite* sprite,
                       Vec2 anchor = {0.5f, 0.5f}) {
    auto* image = Ui(name, parent, position, size, anchor)->sceneObject()->AddComponent<Engine::Image>();
    image->sprite = sprite;
    return image;
}

// A round button with its icon as the first child, as the panel reads it.
Engine::Button* IconButton(const char* name, SceneObject* parent, Vec2 position, Engine::Sprite* sprite) {
    // The Button goes on the same object as the back picture. The icon on top gives up its
    // raycasts, so a press in the middle reaches the button too.
    Engine::Image* back = UiImage(name, parent, position, {58, 58}, sprite);
    UiImage("Icon", back->sceneObject(), {0, 0}, {36, 36}, sprite)->raycastTarget = false;
    return back->sceneObject()->AddComponent<Engine::Button>();
}

// Takes the setter by value because BindFields needs a visitor it can change; the caller's maps
// stay as they were.
void Bind(Engine::Component* component, FieldSetter setter) { component->BindFields(setter); }

// Borrowed pointers shared by the builders. The picture belongs to the stage's _owned list, the
// skeletons to Resources.
struct Assets {
    Engine::Sprite* picture = nullptr;
    Skeleton::SkeletonData* performer = nullptr;
    Skeleton::SkeletonData* speaker = nullptr;
};

Character* MakePerformer(int index, SceneObject* parent, const Assets& assets) {
    // Anchored to the parent's lower left corner, 240 units apart: index 0 stands at x = 240 and
    // index 6 at 1680, inside the 1920 wide parent. The pivot set below is the middle of the lower
    // edge, so the position marks where the performer stands.
    Engine::RectTransform* root =
        Ui("Performer", parent, {240.0f + 240.0f * static_cast<float>(index), 300}, {250, 420}, {0, 0});
    root->SetPivot({0.5f, 0});
    SceneObject* object = root->sceneObject();
    object->AddComponent<Engine::AudioSource>()->SetVolume(0);
    auto* character = object->AddComponent<Character>();

    Engine::RectTransform* bodyRect = Ui("Body", object, {0, 0}, {200, 340}, {0.5f, 0});
    auto* body = bodyRect->sceneObject()->AddComponent<Skeleton::SkeletonUiView>();
    body->skeleton = assets.performer;
    body->initialSkinName = "default_normal";
    // No sprite and zero alpha make this invisible, yet it covers nearly the whole body. Unlike
    // the icons, it keeps its default raycastTarget.
    UiImage("Hit", object, {0, 0}, {170, 330}, nullptr, {0.5f, 0})->color = {1, 1, 1, 0};

    Engine::RectTransform* panelRect = Ui("Panel", object, {0, 345}, {208, 76}, {0.5f, 0});
    auto* panel = panelRect->sceneObject()->AddComponent<GroupButton>();
    Engine::Image* panelRoot = UiImage("Root", panelRect->sceneObject(), {0, 0}, {208, 76}, assets.picture);
    // The panel starts closed. GroupButton sits on the parent object, which stays active, so
    // hiding Root hides the three buttons without switching off the component that controls them.
    panelRoot->sceneObject()->SetActive(false);
    SceneObject* buttons = panelRoot->sceneObject();
    FieldSetter panelFields;
    panelFields.refs = {{"_root", panelRoot->transform()},
                        {"_soundBtn", IconButton("Sound", buttons, {-64, 2}, assets.picture)},
                        {"_headphoneBtn", IconButton("Headphone", buttons, {0, 2}, assets.picture)},
                        {"_closeBtn", IconButton("Close", buttons, {64, 2}, assets.picture)}};
    panelFields.colors = {{"_colorHighlightSound", {1, 0.36f, 0.36f, 1}},
                          {"_colorHighlightHeadphone", {1, 0.82f, 0.3f, 1}}};
    Bind(panel, panelFields);

    FieldSetter fields;
    fields.refs = {{"_skeletonGraphic", body}, {"_groupButton", panel}};
    fields.colors = {{"_colorDefault", {0.76f, 0.77f, 0.82f, 1}},
                     {"_colorSelect", Color::White()},
                     {"_colorMute", {0.36f, 0.4f, 0.55f, 1}}};
    Bind(character, fields);
    return character;
}

}  // namespace

// Works in a fixed order: write the files, point the content system at them, load the assets,
// build and bind the objects, wake them, then start Normal mode. A failure throws, and the
// constructor keeps its message. StartPlay runs next and expects the conductor to be in Gameplay
// by then.
void Stage::BuildInCode() {
    std::vector<std::string> skins = {"default_normal", "default_horror"};
    // The same prefix and kind make up config.skin further down; the two must agree or the sounds
    // would name skins the skeleton lacks. With the two defaults this gives 22 skins.
    for (CharacterType kind : KINDS) skins.push_back("Normal_" + ToString(kind));
    // Stored in the member before anything is written, so TearDown removes the folder even when a
    // later step throws. The process id keeps benchmarks running side by side out of each other's
    // files.
    _builtInContent = fs::temp_directory_path() / ("beatstage-game-bench-content-" + std::to_string(getpid()));
    fs::remove_all(_builtInContent);
    WriteContent(_builtInContent, skins);
    Engine::Content::Initialise(_builtInContent);
    Assets assets;
    assets.performer = Load<Skeleton::SkeletonData>("skeletons/performer");
    assets.speaker = Load<Skeleton::SkeletonData>("skeletons/speaker");
    auto* trayButton = Load<Engine::ObjectTemplate>("templates/TrayButton");

    std::vector<uint8_t> pixels(64 * 64 * 4);
    // Each fourth byte is alpha and fully opaque; the others follow a repeating pattern, the same
    // in each run. Byte 3 is 255, byte 4 is 28, and byte 36 is 252 % 251 = 1.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i * 7 % 251);
    auto picture = Engine::Sprite::FromTexture(Engine::Texture::FromRgba(64, 64, std::move(pixels), "bench"));
    // The raw pointer is taken before the unique_ptr is moved away. The sprite itself does not
    // move, so the pointer stays good until TearDown clears _owned, which it does after resetting
    // the world that uses it.
    assets.picture = picture.get();
    _owned.push_back(std::move(picture));
    auto gray = std::make_unique<Engine::UiMaterial>();
    Engine::UiMaterial* grayMaterial = gray.get();
    _owned.push_back(std::move(gray));

    Engine::Scenes::CreateEmpty("BuiltInStage");
    std::vector<SceneObject*> roots;
    {
        // Objects are created, filled and bound inside this scope and woken after it closes, so
        // their start-up code finds the references and lists already set, even those to objects
        // created later.
        Engine::World::BuildScope scope;

        // The sound holder.
        SceneObject* holder = SceneObject::Create("CharacterManager");
        roots.push_back(holder);
        auto* sounds = holder->AddComponent<CharacterManager>();
        sounds->matGray = grayMaterial;
        sounds->skinDefaultNormal = "default_normal";
        sounds->skinDefaultHorror = "default_horror";
        sounds->animDefault = "idle";
        // 0.4 s at 48000 Hz is 19200 samples. The one buffer is refilled for each clip.
        std::vector<float> samples(static_cast<size_t>(CLIP_SECONDS * CLIP_RATE));
        for (int place = 0; place < SOUNDS; ++place) {
            CharacterConfig config;
            config.characterType = KINDS[place];
            config.icon = assets.picture;
            config.animIdle = "idle";
            config.animDance = "dance";
            config.skin = "Normal_" + ToString(KINDS[place]);
            config.timeDelay = DelayOf(place);
            for (int c = 0; c < ClipsOf(place); ++c) {
                // Gives each clip of a sound its own tone: place 0 has 110 and 220 Hz, place 8
                // goes up to 110 * 9 * 4 = 3960 Hz. The highest, place 19 with its second clip, is
                // 4400 Hz, far below half the sample rate.
                const float pitch = 110.0f * static_cast<float>(place + 1) * static_cast<float>(c + 1);
                for (size_t i = 0; i < samples.size(); ++i)
                    samples[i] = 0.2f * std::sin(2 * std::numbers::pi_v<float> * pitch * static_cast<float>(i) / CLIP_RATE);
                auto clip = Engine::AudioClip::FromSamples(config.skin + "-" + std::to_string(c), samples, 1, CLIP_RATE);
                config.clips.emplace_back(clip.get());
                _owned.push_back(std::move(clip));
            }
            // The order matters, since SOUND_PICKS chooses by position in the Normal list. The
            // config is moved from here, so the colour record below takes its kind from KINDS and
            // not from the config.
            sounds->tunloConfigs.push_back(std::move(config));
            UICharacterConfig colours;
            colours.characterType = KINDS[place];
            // Red rises with the place from 0.2 to 0.2 + 0.04 * 19 = 0.96, so it stays within 1
            // for twenty sounds.
            colours.colorNormal = {0.2f + 0.04f * static_cast<float>(place), 0.3f, 0.6f, 1};
            colours.colorDark = {0.1f, 0.1f, 0.2f, 1};
            sounds->uiCharacterConfigs.push_back(colours);
        }

        SceneObject* conductorObject = SceneObject::Create("GameManager");
        roots.push_back(conductorObject);
        auto* conductor = conductorObject->AddComponent<GameManager>();

        SceneObject* canvas = SceneObject::Create("Canvas");
        roots.push_back(canvas);
        Engine::RectTransform::Ensure(canvas);
        canvas->AddComponent<Engine::Canvas>();
        auto* raycaster = canvas->AddComponent<Engine::Raycaster>();
        SceneObject* stage = Ui("Stage", canvas, {0, 0}, {1920, 1080})->sceneObject();
        FieldSetter conductorFields;
        // Braced initialisers run from left to right, so this list also fixes the order in which
        // the pictures are created under Stage: Sky, Far, the two lights, then Near. Moving an
        // entry changes that order.
        conductorFields.refs = {
            {"_bg", UiImage("Sky", stage, {0, 0}, {1920, 1080}, assets.picture)},
            {"_bg1", UiImage("Far", stage, {0, -200}, {1920, 600}, assets.picture)},
            {"_bgNormal", assets.picture}, {"_bgNormal1", assets.picture}, {"_bgNormal2", assets.picture},
            {"_bgHorror", assets.picture}, {"_bgHorror1", assets.picture}, {"_bgHorror2", assets.picture},
            {"_lightCircle", UiImage("TurningLight", stage, {0, 300}, {900, 900}, assets.picture)},
            {"_lightFlicker", UiImage("FlickerLight", stage, {0, 200}, {1400, 700}, assets.picture)},
            {"_bg2", UiImage("Near", stage, {0, -400}, {1920, 280}, assets.picture)},
        };
        for (int s = 0; s < 2; ++s) {
            auto* speaker = Ui(s ? "Speaker 2" : "Speaker 1", stage, {s ? 800.0f : -800.0f, -150}, {256, 384})
                                ->sceneObject()
                                ->AddComponent<Skeleton::SkeletonUiView>();
            speaker->skeleton = assets.speaker;
            conductorFields.refs[s ? "_speaker2" : "_speaker1"] = speaker;
        }
        Engine::Image* stepBar = UiImage("StepBar", stage, {0, 480}, {800, 24}, assets.picture);
        conductorFields.refs["_fill"] = UiImage("Fill", stepBar->sceneObject(), {0, 0}, {800, 24}, assets.picture);
        SceneObject* performers = Ui("Performers", stage, {0, 0}, {1920, 1080})->sceneObject();
        std::vector<Engine::Handle<Character>> characters;
        for (int i = 0; i < PERFORMERS; ++i) characters.emplace_back(MakePerformer(i, performers, assets));
        conductor->uiGroupButton = Ui("Panels", stage, {0, 0}, {1920, 1080})->transform();
        conductorFields.texts = {{"_animIdle", "idle"}, {"_animAction", "action"}};
        Bind(conductor, conductorFields);
        // The performers can't go through FieldSetter, which refuses lists, so they are handed
        // over directly. StartPlay throws when the conductor has fewer than PERFORMERS of them.
        conductor->SetCharacters(std::move(characters));

        SceneObject* gameplayObject = Ui("Gameplay", canvas, {0, 0}, {1920, 1080})->sceneObject();
        auto* gameplay = gameplayObject->AddComponent<UIGameplay>();
        SceneObject* screen = Ui("Screen", gameplayObject, {0, 0}, {1920, 1080})->sceneObject();
        Engine::Image* tray = UiImage("Tray", screen, {0, -420}, {1900, 240}, assets.picture);
        Engine::RectTransform* content = Ui("Content", tray->sceneObject(), {0, 0}, {1900, 240});
        auto* grid = content->sceneObject()->AddComponent<Engine::GridLayout>();
        grid->cell = {180, 180};
        grid->gap = {8, 8};
        grid->order = Engine::GridLayout::Order::ColumnsFirst;
        // With columns filled first, one button per line makes a single row. Twenty cells of 180
        // with 19 gaps of 8 need 3752 units, about twice the tray's 1900, so the content has to
        // grow with its buttons.
        grid->perLine = 1;
        grid->fitContent = true;
        Engine::Image* back = UiImage("Back", screen, {-860, 440}, {120, 120}, assets.picture);
        Engine::Image* reset = UiImage("Reset", screen, {860, 440}, {120, 120}, assets.picture);
        SceneObject* hand = Ui("Hand", screen, {0, 0}, {160, 160})->sceneObject();
        auto* handTut = hand->AddComponent<HandTut>();
        FieldSetter handFields;
        handFields.refs = {{"_item", UiImage("Item", hand, {0, 0}, {150, 150}, assets.picture)}};
        Bind(handTut, handFields);
        FieldSetter gameplayFields;
        // _characterBtnPrefab gets the loaded template, not a scene object; the other references
        // point into the objects just built.
        gameplayFields.refs = {{"_root", screen->transform()},
                               {"_content", content},
                               {"_characterBtnPrefab", trayButton},
                               {"_btnBack", back->sceneObject()->AddComponent<Engine::Button>()},
                               {"_btnReset", reset->sceneObject()->AddComponent<Engine::Button>()},
                               {"_handTut", handTut}};
        Bind(gameplay, gameplayFields);

        auto* drag = Ui("Drag", canvas, {0, 0}, {10, 10})->sceneObject()->AddComponent<Drag>();
        drag->canvas = canvas->GetComponent<Engine::Canvas>();
        drag->raycaster = raycaster;

        SceneObject* events = SceneObject::Create("EventSystem");
        roots.push_back(events);
        // Set last because the event system is a root of its own, created after the canvas that
        // holds the drag controller.
        drag->eventSystem = events->AddComponent<Engine::EventSystem>();
    }
    // Wakes the roots in the order they were pushed: sound holder, conductor, canvas with the
    // performers and gameplay screen, event system. The sound list is therefore in place before
    // the objects that use it wake.
    for (SceneObject* root : roots) Engine::World::instance().Awaken(root);

    // Lets the first-frame hooks finish before play is asked for. Any beats counted in these
    // frames do not matter, as StartPlay sets the count back to zero.
    for (int i = 0; i < SETTLE_FRAMES; ++i) Frame();
    // Stands in for the home screen's button, which LoadGameScene presses instead. The event lives
    // on the stack, so handlers may use the pointer during Post but must not keep it.
    EventStartGame start(Mode::Normal);
    Korvel::Framework::StaticBus<EventStartGame>::Post(&start);
}

}  // namespace GameBench
