// The view components: skins, re-initialising, tint, animation driven by game
// time, and what they draw through the headless renderer, in the world under a
// camera and on a canvas placement.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Camera.h"
#include "engine/Drawing.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonUiView.h"
#include "skeleton/SkeletonView.h"

using namespace Skeleton;
using Engine::Color;
using Engine::Vec2;

namespace {

struct Px {
    int r = 0, g = 0, b = 0;
    bool operator==(const Px&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Px& p) { return os << "(" << p.r << ", " << p.g << ", " << p.b << ")"; }
constexpr Px BLACK{0, 0, 0}, RED{255, 0, 0}, GREEN{0, 255, 0}, BLUE{0, 0, 255};

constexpr float FRAME = 0.125f;  // exact in binary

// An atlas of four 4x4 squares: red, green, blue, white. A skeleton of a root
// and an arm 0.6 to its right; slot "body" (colour (1, 1, 0.5)) on the root
// shows red, slot "hand" on the arm shows blue. Skin "green" paints the body
// green, "white" paints it white, "bare" hides the hand. Animation "lift"
// raises the arm by 0.5 over 1 s; "sway" turns the root.
class SkeletonViewTest : public ::testing::Test {
protected:
    static constexpr int SIZE = 200;

    void SetUp() override {
        Engine::World::instance().Reset();
        Engine::TimeControl::Reset();
        Engine::TimeControl::UseVirtualClock(true, FRAME);
        Engine::Log::SetFileEnabled(false);
        _sink = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view text) {
            if (level == Engine::LogLevel::Warning) warnings.emplace_back(text);
        });

        std::vector<uint8_t> px(16 * 4 * 4);
        const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t* p = &px[static_cast<size_t>(y * 16 + x) * 4];
                for (int c = 0; c < 3; ++c) p[c] = colours[x / 4][c];
                p[3] = 255;
            }
        _atlas = Engine::Sprite::FromTexture(Engine::Texture::FromRgba(16, 4, std::move(px)));

        _data = std::make_unique<SkeletonData>();
        _data->SetName("test-skeleton");
        _data->bones = {{"root", -1, {0, 0}, 0, {1, 1}}, {"arm", 0, {0.6f, 0}, 0, {1, 1}}};
        const char* names[4] = {"red", "green", "blue", "white"};
        for (int i = 0; i < 4; ++i) {
            AttachmentData a;
            a.name = names[i];
            a.atlas = _atlas.get();
            a.region = {static_cast<float>(i * 4), 0, 4, 4};
            a.size = {0.5f, 0.5f};
            _data->attachments.push_back(a);
        }
        _data->slots = {{"body", 0, 0, {1, 1, 0.5f, 1}}, {"hand", 1, 2, Color::White()}};
        _data->skins = {{"default", {SkinData::UNSET, SkinData::UNSET}},
                        {"green", {1, SkinData::UNSET}},
                        {"white", {3, SkinData::UNSET}},
                        {"bare", {SkinData::UNSET, SkinData::HIDDEN}}};
        Animation lift{"lift", 1, {}};
        lift.bones.push_back({1, {{0, {0, 0}, Curve::Linear}, {1, {0, 0.5f}, Curve::Linear}}, {}, {}});
        Animation sway{"sway", 2, {}};
        sway.bones.push_back({0, {}, {{0, 0, Curve::Linear}, {2, 90, Curve::Linear}}, {}});
        _data->animations = {lift, sway};

        _backend = Engine::Backend::CreateHeadless(SIZE, SIZE);
    }
    void TearDown() override {
        Engine::World::instance().Reset();
        _backend.reset();
        _data.reset();
        _atlas.reset();
        Engine::Log::RemoveSink(_sink);
        Engine::Log::SetFileEnabled(true);
    }

    template <class View>
    View* AddView(const char* name = "Performer") {
        auto* view = Engine::SceneObject::Create(name)->AddComponent<View>();
        view->skeleton = _data.get();
        return view;
    }

    // One world unit = 100 pixels; world (0, 0) is screen (100, 100).
    void AddCamera() { Engine::SceneObject::Create("Camera")->AddComponent<Engine::Camera>()->orthographicSize = 1; }

    Engine::DrawContext& Begin() {
        _pixels.clear();
        return _backend->BeginDraw(Color::Black());
    }
    Px At(int x, int y) {
        if (_pixels.empty()) {
            EXPECT_TRUE(_backend->ReadPixels(_pixels));
        }
        const uint8_t* p = &_pixels[(static_cast<size_t>(y) * SIZE + x) * 4];
        return {p[0], p[1], p[2]};
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::World::instance().Step();
    }

    std::vector<std::string> warnings;
    std::unique_ptr<SkeletonData> _data;

private:
    std::unique_ptr<Engine::Sprite> _atlas;
    std::unique_ptr<Engine::Backend> _backend;
    std::vector<uint8_t> _pixels;
    int _sink = 0;
};

TEST_F(SkeletonViewTest, WorldViewDrawsSlotsOnTheirBonesUnderTheCamera) {
    AddCamera();
    AddView<SkeletonView>();
    Engine::DrawWorld(Begin());
    EXPECT_EQ(At(100, 100), RED);    // body: 50 px square on the root
    EXPECT_EQ(At(78, 122), RED);
    EXPECT_EQ(At(160, 100), BLUE);   // hand: 0.6 to the right
    EXPECT_EQ(At(130, 100), BLACK);  // between them
    EXPECT_EQ(At(100, 40), BLACK);
}

TEST_F(SkeletonViewTest, WorldViewFollowsItsTransformAndThePose) {
    AddCamera();
    SkeletonView* view = AddView<SkeletonView>();
    view->transform()->SetPosition({-0.5f, 0, 0});
    view->transform()->SetLocalEulerAngles({0, 0, 90});  // the arm now points up
    Engine::DrawWorld(Begin());
    EXPECT_EQ(At(50, 100), RED);
    EXPECT_EQ(At(50, 40), BLUE);
    EXPECT_EQ(At(110, 100), BLACK);

    view->transform()->SetLocalEulerAngles({0, 0, 0});
    ASSERT_NE(view->SetAnimation(0, "lift", false), nullptr);
    view->Update(1);  // arm at (0.6, 0.5): screen (110, 50)
    Engine::DrawWorld(Begin());
    EXPECT_EQ(At(110, 50), BLUE);
    EXPECT_EQ(At(110, 100), BLACK);
}

TEST_F(SkeletonViewTest, TwoSkinsDrawDifferentPixels) {
    AddCamera();
    SkeletonView* view = AddView<SkeletonView>();
    Engine::DrawWorld(Begin());
    EXPECT_EQ(At(100, 100), RED);
    EXPECT_EQ(At(160, 100), BLUE);

    ASSERT_TRUE(view->SetSkin("green"));
    Engine::DrawWorld(Begin());
    EXPECT_EQ(At(100, 100), GREEN);
    EXPECT_EQ(At(160, 100), BLUE);  // the skin says nothing about the hand

    ASSERT_TRUE(view->SetSkin("bare"));
    Engine::DrawWorld(Begin());
    EXPECT_EQ(At(100, 100), RED);
    EXPECT_EQ(At(160, 100), BLACK);
}

TEST_F(SkeletonViewTest, TintMultipliesSlotColours) {
    AddCamera();
    SkeletonView* view = AddView<SkeletonView>();
    view->SetSkin("white");
    auto near = [](Px p, Px expected) {
        return std::abs(p.r - expected.r) <= 2 && std::abs(p.g - expected.g) <= 2 && std::abs(p.b - expected.b) <= 2;
    };
    Engine::DrawWorld(Begin());
    EXPECT_PRED2(near, At(100, 100), (Px{255, 255, 128}));  // white times the slot's (1, 1, 0.5)
    view->color = {0.5f, 1, 1, 1};
    Engine::DrawWorld(Begin());
    EXPECT_PRED2(near, At(100, 100), (Px{128, 255, 128}));
    EXPECT_PRED2(near, At(160, 100), (Px{0, 0, 255}));
    view->color = {1, 1, 1, 0};
    Engine::DrawWorld(Begin());
    EXPECT_EQ(At(100, 100), BLACK);
    EXPECT_EQ(At(160, 100), BLACK);
}

TEST_F(SkeletonViewTest, UiViewDrawsAtItsPlacementWithYUp) {
    SkeletonUiView* view = AddView<SkeletonUiView>();
    view->pixelsPerUnit = 50;
    UiPlacement placement;
    placement.pivot = {60, 140};
    placement.canvasScale = 2;  // one skeleton unit = 100 screen pixels
    view->DrawOnCanvas(Begin(), placement);
    EXPECT_EQ(At(60, 140), RED);
    EXPECT_EQ(At(120, 140), BLUE);
    EXPECT_EQ(At(60, 80), BLACK);

    // A quarter turn counter-clockwise on screen puts the arm above the root.
    placement.rotation = 90;
    view->DrawOnCanvas(Begin(), placement);
    EXPECT_EQ(At(60, 80), BLUE);
    EXPECT_EQ(At(120, 140), BLACK);

    // Raising the arm in skeleton space moves it up the screen.
    placement.rotation = 0;
    view->SetAnimation(0, "lift", false);
    view->Update(1);
    view->DrawOnCanvas(Begin(), placement);
    EXPECT_EQ(At(120, 90), BLUE);

    placement.alpha = 0;  // a faded canvas group
    view->DrawOnCanvas(Begin(), placement);
    EXPECT_EQ(At(60, 140), BLACK);

    // The world pass does not draw a UI view.
    AddCamera();
    Engine::DrawWorld(Begin());
    EXPECT_EQ(At(100, 100), BLACK);
    EXPECT_EQ(At(60, 140), BLACK);

    placement.alpha = 1;
    view->SetEnabled(false);
    view->DrawOnCanvas(Begin(), placement);
    EXPECT_EQ(At(60, 140), BLACK);
}

TEST_F(SkeletonViewTest, UnknownSkinKeepsTheCurrentOneAndWarns) {
    SkeletonUiView* view = AddView<SkeletonUiView>();
    ASSERT_TRUE(view->SetSkin("green"));
    EXPECT_FALSE(view->SetSkin("purple"));
    EXPECT_EQ(view->skinName(), "green");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("purple"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("Performer"), std::string::npos) << warnings[0];

    view->initialSkinName = "purple";
    view->Initialize(true);
    EXPECT_EQ(view->skinName(), "default");
    EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(SkeletonViewTest, ReinitialisingReplacesTheSkeletonAndClearsTrackZero) {
    SkeletonUiView* view = AddView<SkeletonUiView>();
    view->initialSkinName = "white";
    view->Initialize(true);
    view->SetSkin("green");
    ASSERT_NE(view->SetAnimation(0, "sway", true), nullptr);
    view->Update(1);
    const SkeletonInstance* before = view->instance();
    ASSERT_NE(before, nullptr);
    EXPECT_FLOAT_EQ(before->pose().local[0].rotation, 45);

    // Without overwrite the same skeleton stays, animation and all.
    view->Initialize(false);
    EXPECT_EQ(view->instance(), before);
    ASSERT_NE(view->track(0), nullptr);

    // The game's way to apply a skin: set the initial skin, re-initialise.
    view->initialSkinName = "bare";
    view->Initialize(true);
    const SkeletonInstance* after = view->instance();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(view->skinName(), "bare");
    EXPECT_EQ(view->track(0), nullptr);
    EXPECT_FLOAT_EQ(after->pose().local[0].rotation, 0);
    view->Update(1);
    EXPECT_FLOAT_EQ(after->pose().local[0].rotation, 0);  // nothing plays
    EXPECT_EQ(after->slotAttachment(1), nullptr);
}

TEST_F(SkeletonViewTest, AnimationsAdvanceWithScaledGameTimeEachFrame) {
    SkeletonView* view = AddView<SkeletonView>();
    view->timeScale = 2;
    const TrackEntry* entry = view->SetAnimation(0, "sway", true);
    ASSERT_NE(entry, nullptr);
    Frames(2);
    const float start = entry->time();
    Frames(3);
    EXPECT_FLOAT_EQ(entry->time() - start, 3 * FRAME * 2);
    Engine::Time::SetTimeScale(0);  // the game stopped: so are its animations
    const float stopped = entry->time();
    Frames(3);
    Engine::Time::SetTimeScale(1);
    EXPECT_FLOAT_EQ(entry->time(), stopped);

    // A non-looping animation run by frames ends on its last pose and says so.
    entry = view->SetAnimation(0, "lift", false);
    Frames(8);
    EXPECT_TRUE(entry->isComplete());
    EXPECT_FLOAT_EQ(view->instance()->pose().local[1].position.y, 0.5f);
}

TEST_F(SkeletonViewTest, ViewWithoutDataOrWithUnloadedDataDoesNothing) {
    AddCamera();
    auto* view = Engine::SceneObject::Create("Empty")->AddComponent<SkeletonView>();
    EXPECT_EQ(view->instance(), nullptr);
    EXPECT_FALSE(view->SetSkin("green"));
    EXPECT_EQ(view->SetAnimation(0, "lift", true), nullptr);
    Engine::DrawWorld(Begin());
    Frames(1);

    view->skeleton = _data.get();  // picked up on first use
    EXPECT_EQ(view->skinName(), "default");
    EXPECT_EQ(view->SetAnimation(0, "dance", true), nullptr);
    EXPECT_EQ(view->SetAnimation(9, "lift", true), nullptr);
    EXPECT_EQ(warnings.size(), 2u);

    _data.reset();  // the asset is gone: the instance that pointed into it goes too
    EXPECT_EQ(view->instance(), nullptr);
    Engine::DrawWorld(Begin());
    Frames(1);
    EXPECT_EQ(At(100, 100), BLACK);
}

}  // namespace

// A scene's first frame decodes ahead only the pictures its components name.
TEST_F(SkeletonViewTest, BothViewsNameTheirAtlasOnceForDecodingAhead) {
    const Engine::Texture* atlas = _data->attachments[0].atlas->texture();
    std::vector<const Engine::Texture*> world, ui, none;
    AddView<SkeletonView>()->AddPicturesShown(world);
    AddView<SkeletonUiView>()->AddPicturesShown(ui);
    EXPECT_EQ(world, std::vector<const Engine::Texture*>{atlas});
    EXPECT_EQ(ui, std::vector<const Engine::Texture*>{atlas});
    SkeletonView* empty = AddView<SkeletonView>("Empty");
    empty->skeleton = nullptr;
    empty->AddPicturesShown(none);
    EXPECT_TRUE(none.empty());
}
