// Skeleton files as content: a file with an atlas made here loads into bones,
// slots, attachments, skins and animations; bad files are refused with the
// file and the place; views are authored in scene files.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Content.h"
#include "engine/ContentError.h"
#include "engine/Log.h"
#include "engine/PngWriter.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/render/RenderLoaders.h"
#include "engine/render/Sprite.h"
#include "skeleton/SkeletonContent.h"
#include "skeleton/SkeletonUiView.h"
#include "skeleton/SkeletonView.h"

using namespace Skeleton;
using Engine::Color;
using Engine::Rect;
using Engine::Vec2;
namespace fs = std::filesystem;

namespace {

// Covers the optional parts side by side: "hand" has no attachment of its own and gets one from
// the default skin, "alt" clears it again with null, "green" overrides its size, "corner" names
// its own atlas, and only "still" writes its duration.
constexpr const char* GOOD = R"({
  "atlas": "sprites/atlas",
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "position": [1, 2], "rotation": 90, "scale": [2, 1]}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "red", "color": "#ff8000"},
    {"name": "hand", "bone": "arm"}
  ],
  "attachments": {
    "red": {"region": [0, 0, 4, 4]},
    "green": {"region": [4, 0, 4, 4], "offset": [0.5, 0], "rotation": 45, "size": [1, 2]},
    "corner": {"atlas": "sprites/right", "region": [1, 2, 2, 2]}
  },
  "skins": {
    "default": {"hand": "green"},
    "alt": {"body": "corner", "hand": null}
  },
  "animations": {
    "idle": {"bones": {"arm": {"rotation": [{"time": 0, "value": 0},
                                            {"time": 1.5, "value": 30, "curve": "stepped"}]}}},
    "still": {"duration": 2}
  }
})";

// Gives each test a content folder of its own with a small atlas in it, and collects the errors
// that the engine logs.
class SkeletonContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // World, log, content root and loaders are process-wide, so each test starts from a reset
        // world and TearDown puts the root and file logging back.
        Engine::World::instance().Reset();
        Engine::Log::SetFileEnabled(false);
        _oldRoot = Engine::Content::root();
        // Process id and test name keep tests that run at the same time out of each other's files.
        _root = fs::temp_directory_path() / ("beatstage-skeleton-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_root);
        // A parameterised test has a slash in its name, which makes the folder nested, so missing
        // parents must be created as well.
        fs::create_directories(_root / "sprites");
        Engine::RegisterBuiltInComponents();
        Engine::RegisterRenderLoaders();
        RegisterSkeletonContent();
        Engine::Content::SetRoot(_root);
        // The sink captures this and must be removed before the fixture is destroyed.
        _sink = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view text) {
            if (level == Engine::LogLevel::Error) errors.emplace_back(text);
        });
        // 8x8: left half red, right half green.
        std::vector<uint8_t> px(8 * 8 * 4);
        // i % 8 is the column: pixel 12 is column 4 of the second row and so green. Blue is never
        // written and stays at the vector's initial 0.
        for (int i = 0; i < 64; ++i) {
            const bool left = i % 8 < 4;
            px[i * 4 + 0] = left ? 255 : 0;
            px[i * 4 + 1] = left ? 0 : 255;
            px[i * 4 + 3] = 255;
        }
        std::string error;
        // A fatal failure here keeps the test body from running without its atlas.
        ASSERT_TRUE(Engine::WritePng((_root / "sprites/atlas.png").string(), 8, 8, px.data(), 0, &error)) << error;
        // The atlas's right half as its own sprite, at 50 pixels per unit.
        Write("sprites/right.json", R"({"type": "Engine.Sprite", "fields": {
            "texture": {"asset": "sprites/atlas.png"}, "rect": [4, 0, 4, 8], "pixelsPerUnit": 50}})");
    }
    // The sink goes first, so nothing logged during the rest of the cleanup reaches this fixture.
    void TearDown() override {
        Engine::Log::RemoveSink(_sink);
        Engine::World::instance().Reset();
        Engine::Content::SetRoot(_oldRoot);
        fs::remove_all(_root);
        Engine::Log::SetFileEnabled(true);
    }

    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((_root / path).parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a test loads it. Binary mode writes line ends unchanged.
        std::ofstream(_root / path, std::ios::binary) << text;
    }
    // The spelling that load errors use for a file: normalised, with forward slashes.
    std::string FileName(const std::string& path) const { return (_root / path).lexically_normal().generic_string(); }

    // Texts logged at level Error, in order; a test of good content expects this to stay empty.
    std::vector<std::string> errors;
    fs::path _root;

private:
    fs::path _oldRoot;
    int _sink = 0;
};

// Follows the good file through Resources and compares each section with what was written,
// including the defaults for keys that were left out.
TEST_F(SkeletonContentTest, FileLoadsBonesSlotsAttachmentsSkinsAndAnimations) {
    Write("skeletons/performer.skeleton.json", GOOD);
    SkeletonData* data = Engine::Resources::LoadAsset<SkeletonData>("skeletons/performer");
    ASSERT_NE(data, nullptr) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(data->name(), "skeletons/performer");
    // The path with and without its extension must lead to the same object, not to a second copy.
    EXPECT_EQ(Engine::Resources::LoadAsset<SkeletonData>("skeletons/performer.skeleton.json"), data);

    ASSERT_EQ(data->bones.size(), 2u);
    const BoneData& arm = data->bones[1];
    // Parents are stored as indices into bones, and 0 is "root".
    EXPECT_EQ(arm.parent, 0);
    EXPECT_EQ(arm.position, (Vec2{1, 2}));
    EXPECT_FLOAT_EQ(arm.rotation, 90);
    EXPECT_EQ(arm.scale, (Vec2{2, 1}));
    EXPECT_EQ(data->bones[0].scale, (Vec2{1, 1}));

    ASSERT_EQ(data->slots.size(), 2u);
    EXPECT_EQ(data->slots[0].bone, 0);
    EXPECT_EQ(data->slots[0].attachment, data->FindAttachment("red"));
    // The colour "#ff8000" has no alpha digits, so alpha becomes 1; its middle pair, hex 80, is
    // 128 of 255.
    EXPECT_EQ(data->slots[0].color, (Color{1, 128 / 255.0f, 0, 1}));
    // An index of -1 means that the slot shows nothing in its setup state.
    EXPECT_EQ(data->slots[1].attachment, -1);
    EXPECT_EQ(data->slots[1].color, Color::White());

    Engine::Sprite* atlas = Engine::Resources::LoadAsset<Engine::Sprite>("sprites/atlas");
    const AttachmentData& red = data->attachments[static_cast<size_t>(data->FindAttachment("red"))];
    EXPECT_EQ(red.atlas.get(), atlas);
    EXPECT_EQ(red.region, (Rect{0, 0, 4, 4}));
    EXPECT_FLOAT_EQ(red.size.x, 0.04f);  // 4 pixels at the atlas's 100 per unit
    const AttachmentData& green = data->attachments[static_cast<size_t>(data->FindAttachment("green"))];
    EXPECT_EQ(green.offset, (Vec2{0.5f, 0}));
    EXPECT_FLOAT_EQ(green.rotation, 45);
    // A written size is used as it stands instead of being worked out from the region's pixels.
    EXPECT_EQ(green.size, (Vec2{1, 2}));
    // A region of a sprite that is itself a part of its texture: texture pixels, the sprite's own scale.
    const AttachmentData& corner = data->attachments[static_cast<size_t>(data->FindAttachment("corner"))];
    EXPECT_EQ(corner.atlas->texture(), atlas->texture());
    // The region is written relative to the sprite, whose rect begins at x 4, and stored relative
    // to the texture: 4 + 1 gives 5, while y stays 2.
    EXPECT_EQ(corner.region, (Rect{5, 2, 2, 2}));
    // 2 pixels at this sprite's 50 per unit are 0.04 units.
    EXPECT_FLOAT_EQ(corner.size.x, 0.04f);

    ASSERT_EQ(data->skins.size(), 2u);
    EXPECT_EQ(data->skins[0].name, "default");
    const int hand = data->FindSlot("hand"), body = data->FindSlot("body");
    // A null skin means the default one, which names "hand"; it does not name "body", so that slot
    // falls back to its own "red".
    EXPECT_EQ(data->ResolveAttachment(nullptr, hand), data->FindAttachment("green"));
    EXPECT_EQ(data->ResolveAttachment(nullptr, body), data->FindAttachment("red"));
    const SkinData* alt = data->FindSkin("alt");
    ASSERT_NE(alt, nullptr);
    // The null written in "alt" hides the slot. It must not fall through to the default skin's
    // "green", as a slot that the skin leaves out would.
    EXPECT_EQ(data->ResolveAttachment(alt, hand), -1);
    EXPECT_EQ(data->ResolveAttachment(alt, body), data->FindAttachment("corner"));

    const Animation* idle = data->FindAnimation("idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_FLOAT_EQ(idle->duration, 1.5f);  // from its last key
    ASSERT_EQ(idle->bones.size(), 1u);
    EXPECT_EQ(idle->bones[0].bone, 1);
    ASSERT_EQ(idle->bones[0].rotation.size(), 2u);
    EXPECT_EQ(idle->bones[0].rotation[1].curve, Curve::Stepped);
    // A channel that is not in the file stays empty.
    EXPECT_TRUE(idle->bones[0].translation.empty());
    EXPECT_FLOAT_EQ(data->FindAnimation("still")->duration, 2);
    EXPECT_TRUE(errors.empty());
}

// Code that uses a skeleton can rely on a default skin being there even if the file has no
// "skins". No atlas is needed either, as long as there are no attachments.
TEST_F(SkeletonContentTest, DefaultSkinExistsWhenNotWritten) {
    Write("s.skeleton.json", R"({"bones": [{"name": "root"}], "slots": [{"name": "a", "bone": "root"}]})");
    SkeletonData* data = Engine::Resources::LoadAsset<SkeletonData>("s");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->skins.size(), 1u);
    EXPECT_EQ(data->skins[0].name, "default");
    // One entry per slot, and UNSET marks a slot that the skin does not mention.
    EXPECT_EQ(data->skins[0].slotAttachments, (std::vector<int>{SkinData::UNSET}));
}

// One broken file and the parts its error message must have.
struct BadCase {
    const char* name;
    const char* text;
    // Path of the faulty value inside the JSON, such as bones[0].parent.
    const char* place;    // "" when the message has no place
    const char* problem;  // a part of the message
};

// Each text is meant to have one fault, so that the expected place is unambiguous. Syntax errors
// carry line and column instead of a place: the stray brace after a newline and two spaces is at
// 2:3. Regions are measured against the sprite, not its texture: x 6 plus width 4 is 10, past the
// atlas's 8, and a width of 5 fits the 8 pixel texture but not the 4 pixel wide right half.
const BadCase BAD_CASES[] = {
    {"Syntax", "{\"bones\": [\n  }", "", ":2:3: "},
    {"NotAnObject", "[]", "", "expected an object, got a list"},
    {"UnknownTopKey", R"({"bone": []})", "", "unknown key 'bone'"},
    {"BoneWithoutName", R"({"bones": [{"parent": "x"}]})", "bones[0]", "missing \"name\""},
    {"ParentAfterChild", R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", "bones[0].parent",
     "no bone 'b' before this one"},
    {"DuplicateBone", R"({"bones": [{"name": "a"}, {"name": "a"}]})", "bones[1].name", "a second bone named 'a'"},
    {"BadPosition", R"({"bones": [{"name": "a", "position": [1]}]})", "bones[0].position", "expected [x, y]"},
    {"HugeNumber", R"({"bones": [{"name": "a", "rotation": 1e300}]})", "bones[0].rotation", "out of range"},
    {"SlotOnMissingBone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "b"}]})", "slots[0].bone",
     "no bone 'b'"},
    {"SlotWithMissingAttachment", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachment": "x"}]})",
     "slots[0].attachment", "no attachment 'x'"},
    {"BadColour", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "#12"}]})",
     "slots[0].color", "expected a colour"},
    {"NoAtlas", R"({"attachments": {"a": {}}})", "attachments.a", "no atlas"},
    {"MissingAtlas", R"({"atlas": "sprites/none", "attachments": {"a": {}}})", "atlas",
     "atlas 'sprites/none' is not a sprite that loads"},
    {"RegionOutsideAtlas", R"({"atlas": "sprites/atlas", "attachments": {"a": {"region": [6, 0, 4, 4]}}})",
     "attachments.a.region", "does not lie inside the atlas sprite's 8x8 pixels"},
    {"RegionOutsideSpriteRect", R"({"attachments": {"a": {"atlas": "sprites/right", "region": [0, 0, 5, 1]}}})",
     "attachments.a.region", "4x8 pixels"},
    {"SkinWithMissingSlot", R"({"skins": {"red": {"hat": null}}})", "skins.red.hat", "no slot 'hat'"},
    {"AnimationOnMissingBone", R"({"animations": {"idle": {"bones": {"arm": {}}}}})", "animations.idle.bones.arm",
     "no bone 'arm'"},
    {"KeysOutOfOrder",
     R"({"bones": [{"name": "a"}], "animations": {"idle": {"bones": {"a": {"rotation": [
        {"time": 1, "value": 0}, {"time": 0.5, "value": 2}]}}}}})",
     "animations.idle.bones.a.rotation[1].time", "key times must increase"},
    {"KeyWithoutValue", R"({"bones": [{"name": "a"}], "animations": {"idle": {"bones": {"a": {"scale": [{"time": 0}]}}}}})",
     "animations.idle.bones.a.scale[0]", "needs a \"time\" and a \"value\""},
    {"BadCurve",
     R"({"bones": [{"name": "a"}], "animations": {"i": {"bones": {"a": {"rotation": [{"time": 0, "value": 0, "curve": "smooth"}]}}}}})",
     "animations.i.bones.a.rotation[0].curve", "expected \"linear\" or \"stepped\""},
    {"DurationBeforeLastKey",
     R"({"bones": [{"name": "a"}], "animations": {"i": {"duration": 1, "bones": {"a": {"rotation": [{"time": 2, "value": 0}]}}}}})",
     "animations.i.duration", "keys run to 2 s, past the duration of 1 s"},
    {"UnknownChannel", R"({"bones": [{"name": "a"}], "animations": {"i": {"bones": {"a": {"rotate": []}}}}})",
     "animations.i.bones.a", "unknown key 'rotate'"},
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SkeletonBadFileTest : public SkeletonContentTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SkeletonBadFileTest, RefusedWithFileAndPlace) {
    const BadCase& c = GetParam();
    Write("bad.skeleton.json", c.text);
    std::string message;
    try {
        // Called directly rather than through Resources, so that the exception itself can be
        // inspected.
        LoadSkeletonFile(_root / "bad.skeleton.json", "bad");
        // Reached only if the load did not throw; FAIL also returns, so the checks below do not
        // run on an empty message.
        FAIL() << "loaded";
    } catch (const Engine::ContentError& e) {
        message = e.what();
        EXPECT_EQ(e.file(), FileName("bad.skeleton.json"));
    }
    // With a place the message begins "file: place: ". Without one only the file name is required,
    // since a syntax error goes on with ":2:3: " directly.
    const std::string prefix = FileName("bad.skeleton.json") + (c.place[0] ? std::string(": ") + c.place + ": " : "");
    // rfind with position 0 matches only at the very start, so this is a prefix test.
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_NE(message.find(c.problem), std::string::npos) << message;
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Files, SkeletonBadFileTest, ::testing::ValuesIn(BAD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The same kind of fault as in the table, but through Resources: the caller gets null instead of
// an exception, and the log has to tell the rest.
TEST_F(SkeletonContentTest, ThroughResourcesABadFileIsLoggedAndGivesNothing) {
    Write("skeletons/broken.skeleton.json", R"({"slots": [{"name": "s", "bone": "nope"}]})");
    EXPECT_EQ(Engine::Resources::LoadAsset<SkeletonData>("skeletons/broken"), nullptr);
    // Exactly one entry is expected, and it must name both the file and the place.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken.skeleton.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("slots[0].bone"), std::string::npos) << errors[0];
    // A file that does not exist is reported by the loader with the same exception type as a
    // malformed one.
    EXPECT_THROW(LoadSkeletonFile(_root / "skeletons/missing.skeleton.json", "x"), Engine::ContentError);
}

// Both views are created from scene text alone, which shows that their type names and fields are
// registered and that an asset reference resolves to a loaded skeleton.
TEST_F(SkeletonContentTest, SceneFilesAuthorBothViews) {
    Write("skeletons/performer.skeleton.json", GOOD);
    Write("scenes/Stage.json", R"({"objects": [
        {"name": "Speaker", "components": [{"type": "Skeleton.SkeletonView", "fields": {
            "skeleton": {"asset": "skeletons/performer"}, "sortingOrder": 2, "timeScale": 0.5}}]},
        {"name": "Performer", "components": [{"type": "Skeleton.SkeletonUiView", "fields": {
            "skeleton": {"asset": "skeletons/performer"}, "initialSkin": "alt",
            "color": "#80ff00ff", "pixelsPerUnit": 1}}]}]})");
    Engine::Content::BuildScene("Stage");
    // The errors are checked before the objects are used, so a rejected field shows up as its
    // logged message and not as a missing component.
    ASSERT_TRUE(errors.empty()) << errors.front();
    // Root objects keep the order of the scene file, so 0 is "Speaker" and 1 is "Performer".
    auto* speaker = Engine::Scenes::active().GetRoot(0)->GetComponent<SkeletonView>();
    auto* performer = Engine::Scenes::active().GetRoot(1)->GetComponent<SkeletonUiView>();
    ASSERT_NE(speaker, nullptr);
    ASSERT_NE(performer, nullptr);
    SkeletonData* data = Engine::Resources::LoadAsset<SkeletonData>("skeletons/performer");
    // The view must share the object that Resources hands out, not hold its own copy.
    EXPECT_EQ(speaker->skeleton.get(), data);
    EXPECT_EQ(speaker->sortingOrder(), 2);
    EXPECT_FLOAT_EQ(speaker->timeScale, 0.5f);
    // No initial skin was written for this view, so it takes the default one.
    EXPECT_EQ(speaker->skinName(), "default");
    EXPECT_EQ(performer->skinName(), "alt");
    // Eight digits end with the alpha: hex 80 is 128 of 255 for red, and the last pair, ff, gives
    // alpha 1.
    EXPECT_EQ(performer->color, (Color{128 / 255.0f, 1, 0, 1}));
    EXPECT_FLOAT_EQ(performer->pixelsPerUnit, 1);
    EXPECT_TRUE(Engine::ComponentRegistry::IsRegisteredAs("Skeleton.SkeletonUiView", typeid(SkeletonUiView)));
}

}  // namespace
