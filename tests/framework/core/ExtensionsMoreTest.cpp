/*
 * Checks the framework's helpers for sprites, renderer bounds, animators and 2D bodies, and the
 * engine's own Rigidbody2D, against numbers worked out by hand. Sprite and bounds tests build
 * textures and objects in memory, while animator and body tests also load templates from the test
 * content folder. The fixtures build on one another: the scene fixture adds an empty scene to the
 * base set-up, and the derived ones call it first and then add their sprites or content. A sprite
 * made from a texture pointer does not own the texture, so the fixtures hold both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Content.h"
#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/Resources.h"
#include "engine/Rigidbody2D.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "framework/core/AnimatorExtensions.h"
#include "framework/core/GameObjectExtensions.h"
#include "framework/core/Rigidbody2DExtensions.h"
#include "framework/core/SpriteExtensions.h"

#include "CleanWorldTest.h"

using namespace Korvel::Framework;
using Engine::Bounds;
using Engine::ForceMode2D;
using Engine::SceneObject;
using Engine::Sprite;
using Engine::Texture;
using Engine::Vec2;
using Engine::Vec3;

namespace {

// Absolute tolerance for the small values compared here, which are mostly quotients that floats
// cannot hold exactly.
constexpr float EPS = 1e-5f;

void ExpectNear(Vec2 actual, Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, EPS) << what;
    EXPECT_NEAR(actual.y, expected.y, EPS) << what;
}
void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, EPS) << what;
    EXPECT_NEAR(actual.y, expected.y, EPS) << what;
    EXPECT_NEAR(actual.z, expected.z, EPS) << what;
}
// Checks both corners of the box and marks in the failure text which of them was off.
void ExpectBounds(const Bounds& actual, Vec3 min, Vec3 max, const std::string& what) {
    ExpectNear(actual.min, min, what + " (min)");
    ExpectNear(actual.max, max, what + " (max)");
}

// An opaque white texture of the given size; the tests use only its dimensions. The cast comes
// first so that the product is computed as size_t and not as int.
std::unique_ptr<Texture> BlankTexture(int width, int height) {
    return Texture::FromRgba(width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 255));
}

class SceneFixture : public CleanWorldTest {
protected:
    void SetUp() override {
        CleanWorldTest::SetUp();
        // Gives the objects created by a test an empty scene of their own, so nothing else adds to
        // what it measures.
        Engine::Scenes::CreateEmpty("ExtensionsMore");
    }
    void TearDown() override {
        CleanWorldTest::TearDown();
    }
};

// ---- sprites ---------------------------------------------------------------------------

// A 60 x 40 pixel cut of a 200 x 100 texture, 10 pixels below the top and 20 in
// from the left, so that its bottom edge is half-way up the texture: a v axis
// counted from the top would put it at 0.1 instead.
class SpriteExtensionsTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        texture = BlankTexture(200, 100);
        // The last argument is pixels per world unit, so 60 x 40 pixels at 20 per unit make a
        // sprite of 3 x 2 units. The pivot is given as fractions of the sprite, off centre on both
        // axes so that a mirrored axis shows.
        sprite = Sprite::Make(texture.get(), {20, 10, 60, 40}, {0.25f, 0.75f}, 20);
    }

    // Declared before the sprite that points to it, so it is destroyed after the sprite.
    std::unique_ptr<Texture> texture;
    std::unique_ptr<Sprite> sprite;
};

TEST_F(SpriteExtensionsTest, SizesAndPivotComeFromTheDrawnRectangle) {
    const Sprite* s = sprite.get();
    EXPECT_FLOAT_EQ(SpriteExtensions::GetWidth(s), 3);
    EXPECT_FLOAT_EQ(SpriteExtensions::GetHeight(s), 2);
    // Returns the height that goes with a given width at the sprite's own proportions: width 6 is
    // twice 3, so the height is twice 2. The next line asks the reverse, 4 being twice the height.
    EXPECT_FLOAT_EQ(SpriteExtensions::GetFixedHeight(s, 6), 4);
    EXPECT_FLOAT_EQ(SpriteExtensions::GetFixedWidth(s, 4), 6);
    ExpectNear(SpriteExtensions::NormalizedPivot(s), {0.25f, 0.75f}, "pivot");

    // Without further arguments a sprite covers its whole texture at 100 pixels per unit, with the
    // pivot in the middle: 64 pixels are 0.64 units.
    auto whole = Sprite::FromTexture(BlankTexture(64, 32));
    EXPECT_FLOAT_EQ(SpriteExtensions::GetWidth(whole.get()), 0.64f);
    EXPECT_FLOAT_EQ(SpriteExtensions::GetHeight(whole.get()), 0.32f);
    ExpectNear(SpriteExtensions::NormalizedPivot(whole.get()), {0.5f, 0.5f}, "centred pivot");
}

TEST_F(SpriteExtensionsTest, GetScaleReachesTheDesiredSize) {
    struct Case {
        Vec2 desire;
        bool preserveAspect;
        Vec3 expected;
    };
    // Each axis is the desired size over the sprite's 3 x 2. Keeping the aspect uses the larger
    // quotient for both, so the sprite covers the desired area: (6, 1) gives 2 and 0.5, hence 2;
    // (1.5, 8) gives 0.5 and 4, hence 4. The z scale stays 1.
    const Case cases[] = {
        {{6, 1}, false, {2, 0.5f, 1}},
        {{6, 1}, true, {2, 2, 1}},
        {{1.5f, 8}, true, {4, 4, 1}},
        {{3, 2}, false, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.desire.x) + " x " + std::to_string(c.desire.y) +
                                 (c.preserveAspect ? " keeping aspect" : "");
        ExpectNear(SpriteExtensions::GetScale(sprite.get(), c.desire, c.preserveAspect), c.expected, what);
        ExpectNear(SpriteExtensions::GetScale(sprite.get(), c.desire.x, c.desire.y, c.preserveAspect), c.expected,
                   what + " (two floats)");
    }
}

TEST_F(SpriteExtensionsTest, UvsCountUpFromTheTexturesBottomLeft) {
    // Starts outside the range of texture coordinates, so an output that was not written would be
    // noticed.
    Vec2 uv0{-1, -1}, uvSize{-1, -1};
    SpriteExtensions::GetUVs(sprite.get(), uv0, uvSize);
    // The left edge is 20 of 200 pixels, or 0.1. The bottom edge lies 10 + 40 = 50 rows below the
    // top of 100, or 0.5 counted upwards. The size is 60 / 200 by 40 / 100.
    ExpectNear(uv0, {0.1f, 0.5f}, "uv0");
    ExpectNear(uvSize, {0.3f, 0.4f}, "uvSize");
    // The engine's own rectangle counts rows from the top: the same edges mirrored.
    const Engine::Rect fromTop = sprite->uvRect();
    // The top edge is at 0.5 + 0.4 = 0.9 from the bottom, which is 0.1 from the top, matching the
    // 10 rows of the cut.
    EXPECT_NEAR(1 - (uv0.y + uvSize.y), fromTop.y, EPS);

    struct Case {
        bool flipX, flipY;
        float left, top, right, bottom;
    };
    // A flip swaps the two values of its axis and leaves the other axis alone, so left may come
    // out greater than right, and bottom greater than top.
    const Case cases[] = {
        {false, false, 0.1f, 0.9f, 0.4f, 0.5f},
        {true, false, 0.4f, 0.9f, 0.1f, 0.5f},
        {false, true, 0.1f, 0.5f, 0.4f, 0.9f},
        {true, true, 0.4f, 0.5f, 0.1f, 0.9f},
    };
    for (const Case& c : cases) {
        float left = -1, top = -1, right = -1, bottom = -1;
        SpriteExtensions::GetUVs(sprite.get(), left, top, right, bottom, c.flipX, c.flipY);
        const std::string what = std::string("flipX ") + (c.flipX ? "on" : "off") + ", flipY " + (c.flipY ? "on" : "off");
        EXPECT_NEAR(left, c.left, EPS) << what;
        EXPECT_NEAR(top, c.top, EPS) << what;
        EXPECT_NEAR(right, c.right, EPS) << what;
        EXPECT_NEAR(bottom, c.bottom, EPS) << what;
    }

    Vec2 c0, c1, c2, c3;
    // The corners come column by column, bottom before top, and not in order round the outline.
    // Code that builds triangles from them has to follow this order.
    SpriteExtensions::GetUVs(sprite.get(), c0, c1, c2, c3);
    ExpectNear(c0, {0.1f, 0.5f}, "left bottom");
    ExpectNear(c1, {0.1f, 0.9f}, "left top");
    ExpectNear(c2, {0.4f, 0.5f}, "right bottom");
    ExpectNear(c3, {0.4f, 0.9f}, "right top");

    auto whole = Sprite::FromTexture(BlankTexture(64, 32));
    SpriteExtensions::GetUVs(whole.get(), uv0, uvSize);
    ExpectNear(uv0, {0, 0}, "whole texture uv0");
    ExpectNear(uvSize, {1, 1}, "whole texture uvSize");
}

// The quad moved by FixPosByPivot is the quad the sprite renderer draws around
// the same point, mirrored pivot and all.
TEST_F(SpriteExtensionsTest, FixPosByPivotPutsThePivotWhereTheRendererDoes) {
    SceneObject* holder = SceneObject::Create("Holder");
    auto* renderer = holder->AddComponent<Engine::SpriteRenderer>();
    // The expected values come from the renderer's bounds and not from constants, so the two ways
    // of placing a sprite cannot drift apart unnoticed.
    renderer->sprite = sprite.get();
    for (bool flipX : {false, true}) {
        for (bool flipY : {false, true}) {
            // Set afresh in each round because the call changes the edges in place. Unflipped, the
            // pivot at a quarter of width 3 and three quarters of height 2 moves them to x from
            // -0.75 to 2.25 and y from -1.5 to 0.5.
            float left = -1.5f, right = 1.5f, top = 1, bottom = -1;  // 3 x 2, centred
            SpriteExtensions::FixPosByPivot(sprite.get(), left, top, right, bottom, flipX, flipY);
            renderer->flipX = flipX;
            renderer->flipY = flipY;
            const Bounds drawn = renderer->bounds();
            const std::string what = std::string("flipX ") + (flipX ? "on" : "off") + ", flipY " + (flipY ? "on" : "off");
            EXPECT_NEAR(left, drawn.min.x, EPS) << what;
            EXPECT_NEAR(right, drawn.max.x, EPS) << what;
            EXPECT_NEAR(bottom, drawn.min.y, EPS) << what;
            EXPECT_NEAR(top, drawn.max.y, EPS) << what;
        }
    }
}

TEST(SpriteExtensionsEmptyTest, ASpriteWithoutTextureHasNoUvsAndNoSize) {
    Sprite empty;
    Vec2 uv0{7, 8}, uvSize{9, 10};
    // This form leaves its outputs untouched when there is no texture, whereas the forms with four
    // edges and four corners below set theirs to 0. A caller of this one has to initialise them.
    SpriteExtensions::GetUVs(&empty, uv0, uvSize);
    EXPECT_EQ(uv0, Vec2(7, 8));
    EXPECT_EQ(uvSize, Vec2(9, 10));

    for (bool flip : {false, true}) {
        float left = 1, top = 1, right = 1, bottom = 1;
        SpriteExtensions::GetUVs(&empty, left, top, right, bottom, flip, flip);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(top, 0);
        EXPECT_EQ(right, 0);
        EXPECT_EQ(bottom, 0);
    }
    Vec2 c[4] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    SpriteExtensions::GetUVs(&empty, c[0], c[1], c[2], c[3]);
    for (const Vec2& corner : c) EXPECT_EQ(corner, Vec2(0, 0));

    // No size: quotients by it are 0, never infinite or NaN.
    EXPECT_EQ(SpriteExtensions::GetScale(&empty, {2, 3}, true), Vec3(0, 0, 1));
    EXPECT_EQ(SpriteExtensions::GetFixedHeight(&empty, 5), 0);
    EXPECT_EQ(SpriteExtensions::GetFixedWidth(&empty, 5), 0);
    // The pivot needs no size, so the sprite's own value comes back instead of a quotient.
    EXPECT_EQ(SpriteExtensions::NormalizedPivot(&empty), empty.pivot());
}

TEST(SpriteExtensionsEmptyTest, ASpriteWhoseTextureIsGoneIsEmpty) {
    auto texture = BlankTexture(8, 8);
    auto sprite = Sprite::Make(texture.get(), {0, 0, 4, 4});
    // Destroys the texture while the sprite still refers to it. The sprite must then behave like
    // one without texture, and not read through a dangling pointer.
    texture.reset();
    float left = 1, top = 1, right = 1, bottom = 1;
    SpriteExtensions::GetUVs(sprite.get(), left, top, right, bottom, false, false);
    EXPECT_EQ(left + top + right + bottom, 0);
}

TEST(SpriteExtensionsEmptyTest, NullSpritesAreRefused) {
    const Sprite* none = nullptr;
    Vec2 a, b, c, d;
    // Left without values on purpose, as the check for null has to throw before any of them is
    // read.
    float l, t, r, bo;
    // Wrapping the calls lets one loop check each overload. The index in the failure text is the
    // position in this list, counted from 0.
    const std::function<void()> calls[] = {
        [&] { SpriteExtensions::GetWidth(none); },
        [&] { SpriteExtensions::GetHeight(none); },
        [&] { SpriteExtensions::GetScale(none, {1, 1}, false); },
        [&] { SpriteExtensions::GetScale(none, 1, 1, true); },
        [&] { SpriteExtensions::GetFixedHeight(none, 1); },
        [&] { SpriteExtensions::GetFixedWidth(none, 1); },
        [&] { SpriteExtensions::NormalizedPivot(none); },
        [&] { SpriteExtensions::GetUVs(none, a, b); },
        [&] { SpriteExtensions::GetUVs(none, l, t, r, bo, false, false); },
        [&] { SpriteExtensions::GetUVs(none, a, b, c, d); },
        [&] { SpriteExtensions::FixPosByPivot(none, l, t, r, bo, false, false); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) EXPECT_THROW(calls[i](), std::invalid_argument) << "call " << i;
}

// ---- renderer bounds -------------------------------------------------------------------

// Pictures one world unit square, centred on their object.
class RendererBoundsTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        texture = BlankTexture(100, 100);
        // At the default 100 pixels per unit and centred pivot, the picture reaches 0.5 to each
        // side of its object.
        sprite = Sprite::Make(texture.get(), {0, 0, 100, 100});
    }

    // The position is in world space even under a parent, because it is set after the object has
    // been attached. That keeps the expected boxes independent of the hierarchy.
    SceneObject* Pictured(const char* name, SceneObject* parent, Vec3 position) {
        SceneObject* o = parent ? SceneObject::Create(name, parent) : SceneObject::Create(name);
        o->transform()->SetPosition(position);
        o->AddComponent<Engine::SpriteRenderer>()->sprite = sprite.get();
        return o;
    }
    // An object without a renderer, for holders and empty branches.
    static SceneObject* Plain(const char* name, SceneObject* parent, Vec3 position) {
        SceneObject* o = parent ? SceneObject::Create(name, parent) : SceneObject::Create(name);
        o->transform()->SetPosition(position);
        return o;
    }

    // Shared by the pictures of a test, whose renderers hold only a raw pointer to the sprite. As
    // fixture members, both outlive TearDown.
    std::unique_ptr<Texture> texture;
    std::unique_ptr<Sprite> sprite;
};

TEST_F(RendererBoundsTest, EnclosesTheObjectsOwnAndItsActiveDescendantsRenderers) {
    SceneObject* g = Pictured("G", nullptr, {10, 0, 0});
    SceneObject* child = Pictured("Child", g, {12, 3, 0});
    Pictured("Grandchild", child, {11, -4, 0});
    // The own picture sets the left edge at 10 - 0.5, the child the right and top edges at 12.5
    // and 3.5, and the grandchild the bottom edge at -4 - 0.5.
    ExpectBounds(GameObjectExtensions::GetRendererBounds(g), {9.5f, -4.5f, 0}, {12.5f, 3.5f, 0}, "all active");

    // A spriteless renderer is a point at its object, and still counts.
    Plain("Point", g, {15, 0, 0})->AddComponent<Engine::SpriteRenderer>();
    // Only the right edge moves, to 15 exactly, since a point adds no half unit.
    ExpectBounds(GameObjectExtensions::GetRendererBounds(g), {9.5f, -4.5f, 0}, {15, 3.5f, 0}, "with a point");
}

TEST_F(RendererBoundsTest, WithoutItsOwnRendererTheFirstFoundReplacesTheOrigin) {
    SceneObject* g = Plain("G", nullptr, {0, 0, 0});
    SceneObject* holder = Plain("Holder", g, {0, 0, 0});
    Pictured("A", holder, {5, 5, 0});
    Pictured("B", g, {7, 6, 0});
    // A box that began as zero and was merely extended would reach back to (0, 0). Instead the
    // lower corner is A's, 5 - 0.5, and the upper one is B's, (7.5, 6.5).
    ExpectBounds(GameObjectExtensions::GetRendererBounds(g), {4.5f, 4.5f, 0}, {7.5f, 6.5f, 0}, "far from the origin");
}

TEST_F(RendererBoundsTest, InactiveBranchesAreSkipped) {
    SceneObject* g = Pictured("G", nullptr, {0, 0, 0});
    SceneObject* off = Pictured("Off", g, {50, 50, 0});
    // Not switched off itself, but it must be skipped because its parent is.
    Pictured("UnderOff", off, {-50, -50, 0});
    off->SetActive(false);
    // Has no renderer of its own, yet the search has to go on through it to reach the picture
    // below.
    SceneObject* on = Plain("On", g, {0, 0, 0});
    Pictured("Deep", on, {2, 0, 0});
    ExpectBounds(GameObjectExtensions::GetRendererBounds(g), {-0.5f, -0.5f, 0}, {2.5f, 0.5f, 0}, "active only");
}

TEST_F(RendererBoundsTest, NoRendererGivesTheZeroBoxAtTheOrigin) {
    SceneObject* g = Plain("G", nullptr, {3, 4, 0});
    Plain("Child", g, {5, 5, 0});
    SceneObject* off = Pictured("Off", g, {9, 9, 0});
    off->SetActive(false);
    // The box is at the world origin although the object stands at (3, 4), so a caller cannot tell
    // from it where the object is. A null object is an error and throws.
    EXPECT_EQ(GameObjectExtensions::GetRendererBounds(g), Bounds{});
    EXPECT_THROW(GameObjectExtensions::GetRendererBounds(nullptr), std::invalid_argument);
}

// ---- animators and bodies from content -------------------------------------------------

class ContentFixture : public SceneFixture {
protected:
    // The component types are registered before a test loads a template that uses them, and the
    // content root is set so that asset paths such as "templates/Body" resolve.
    void SetUp() override {
        SceneFixture::SetUp();
        Engine::RegisterAnimatorComponents();
        Engine::RegisterRigidbody2DComponents();
        Engine::Content::SetRoot(std::string(TEST_CONTENT_DIR) + "/extensionsmore");
    }
    // Unloads after the base tear-down, so assets go last, and what one test loaded is not carried
    // into the next.
    void TearDown() override {
        SceneFixture::TearDown();
        Engine::Resources::UnloadAll();
    }
};

using AnimatorExtensionsTest = ContentFixture;

TEST_F(AnimatorExtensionsTest, GetLengthFindsTheFirstClipOfThatName) {
    auto* templ = Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/Dancer");
    ASSERT_NE(templ, nullptr);
    auto* animator = Engine::Instantiate(templ)->GetComponent<Engine::Animator>();
    ASSERT_NE(animator, nullptr);

    struct Case {
        const char* clip;
        float length;
    };
    // Names are matched by exact case, so "spin" is not "Spin". A name that is not found, the
    // empty one included, gives 0 and no error, which a caller cannot tell from a clip of length
    // 0.
    const Case cases[] = {{"Idle", 1.5f}, {"Spin", 0.75f}, {"spin", 0}, {"Walk", 0}, {"", 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(AnimatorExtensions::GetLength(animator, c.clip), c.length) << c.clip;

    // An animator without controller has no clips and gives 0, while a null animator is a mistake
    // of the caller and throws.
    animator->controller = nullptr;
    EXPECT_EQ(AnimatorExtensions::GetLength(animator, "Idle"), 0);
    EXPECT_THROW(AnimatorExtensions::GetLength(nullptr, "Idle"), std::invalid_argument);
}

TEST_F(AnimatorExtensionsTest, ANegativeClipLengthIsRefused) {
    // A refused asset is reported by a null result and not by an exception, so callers have to
    // check the pointer.
    EXPECT_EQ(Engine::Resources::LoadAsset<Engine::AnimatorController>("animators/Broken"), nullptr);
}

// ---- explosion force -------------------------------------------------------------------

class ExplosionForceTest : public SceneFixture {
protected:
    // The default mass of 1 makes the change in velocity equal to the impulse, so expected values
    // can be read directly as velocities. The returned body belongs to its object.
    Engine::Rigidbody2D* BodyAt(Vec2 position, float mass = 1) {
        SceneObject* o = SceneObject::Create("Body");
        o->transform()->SetPosition({position.x, position.y, 0});
        auto* body = o->AddComponent<Engine::Rigidbody2D>();
        body->SetMass(mass);
        return body;
    }
};

TEST_F(ExplosionForceTest, PushesAwayFromTheBlastFadingToTheRadius) {
    struct Case {
        const char* what;
        Vec2 body, blast;
        float radius, upwards;
        Vec2 velocity;  // after an impulse of 10 on a body of mass 1
    };
    const float diagonal = std::sqrt(0.5f);
    // The push is 10 * (1 - distance / radius), directed from the blast to the body. Below left
    // the distance is 5 of 10, so a push of 5 splits into (-3, -4). The lift is added to the
    // direction before it is normalised but does not alter the fading: at distance 1 of 2 the push
    // is still 5, now along the diagonal. At the centre there is full strength but, without lift,
    // no direction.
    const Case cases[] = {
        {"right of the blast", {2, 0}, {0, 0}, 4, 0, {5, 0}},
        {"below left", {-3, -4}, {0, 0}, 10, 0, {-3, -4}},
        {"blast off the origin", {1, 5}, {1, 6}, 4, 0, {0, -7.5f}},
        {"at the edge", {4, 0}, {0, 0}, 4, 0, {0, 0}},
        {"beyond the edge", {0, 9}, {0, 0}, 4, 0, {0, 0}},
        {"lifted", {1, 0}, {0, 0}, 2, 1, {5 * diagonal, 5 * diagonal}},
        {"at the centre, lifted", {0, 0}, {0, 0}, 2, 3, {0, 10}},
        {"at the centre", {0, 0}, {0, 0}, 2, 0, {0, 0}},
        {"no radius", {1, 0}, {0, 0}, 0, 0, {0, 0}},
        {"negative radius", {1, 0}, {0, 0}, -3, 0, {0, 0}},
        {"radius not a number", {1, 0}, {0, 0}, std::numeric_limits<float>::quiet_NaN(), 0, {0, 0}},
    };
    for (const Case& c : cases) {
        // A new body for each case starts at rest, so its velocity afterwards is the push alone.
        // The world is not stepped, so bodies of earlier cases do not move.
        Engine::Rigidbody2D* body = BodyAt(c.body);
        Rigidbody2DExtensions::AddExplosionForce(body, 10, c.blast, c.radius, c.upwards, ForceMode2D::Impulse);
        ExpectNear(body->velocity, c.velocity, c.what);
    }
}

TEST_F(ExplosionForceTest, ModeAndMassScaleTheChange) {
    Engine::Rigidbody2D* light = BodyAt({3, 0});
    Engine::Rigidbody2D* heavy = BodyAt({3, 0}, 4);
    // Distance 2 of 4 halves the 8 to a push of 4 for both bodies. As a force it acts for one
    // fixed step; as an impulse it is divided by the mass at once, 4 / 4 = 1.
    Rigidbody2DExtensions::AddExplosionForce(light, 8, {1, 0}, 4, 0, ForceMode2D::Force);
    Rigidbody2DExtensions::AddExplosionForce(heavy, 8, {1, 0}, 4, 0, ForceMode2D::Impulse);
    ExpectNear(light->velocity, {4 * Engine::Time::fixedDeltaTime(), 0}, "force over one fixed step");
    ExpectNear(heavy->velocity, {1, 0}, "impulse on mass 4");

    Rigidbody2DExtensions::AddExplosionForce(heavy, 8, {1, 0}, 4);
    // The push of 4 on mass 4 is an acceleration of 1, so the default mode adds exactly one fixed
    // time step to the velocity of 1 from before.
    ExpectNear(heavy->velocity, {1 + Engine::Time::fixedDeltaTime(), 0}, "a force by default, added on");
    EXPECT_THROW(Rigidbody2DExtensions::AddExplosionForce(nullptr, 1, {0, 0}, 1), std::invalid_argument);
}

// ---- the body itself -------------------------------------------------------------------

using Rigidbody2DTest = ContentFixture;

TEST_F(Rigidbody2DTest, MovesItsObjectByTheVelocityEachFixedStep) {
    auto* templ = Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/Body");
    ASSERT_NE(templ, nullptr);
    SceneObject* o = Engine::Instantiate(templ);
    o->transform()->SetPosition({1, 1, 7});
    auto* body = o->GetComponent<Engine::Rigidbody2D>();
    ASSERT_NE(body, nullptr);
    // Mass and starting velocity come from the template, which shows that loading fills in the
    // body's fields.
    EXPECT_EQ(body->mass(), 2);
    EXPECT_EQ(body->velocity, Vec2(1, -3));

    Engine::World& world = Engine::World::instance();
    // One step is taken before measuring, so the start position and step index are read from a
    // world that is already running.
    world.Step();
    const Vec3 start = o->transform()->position();
    const long firstStep = world.fixedStepIndex();
    for (int i = 0; i < 30; ++i) world.Step();
    // Frames and fixed steps need not match one to one, so the distance is worked out from the
    // fixed steps that really ran and not from the 30 frames.
    const float moved = static_cast<float>(world.fixedStepIndex() - firstStep) * Engine::Time::fixedDeltaTime();
    // Without a single fixed step the comparison below would hold for a body that does not move.
    ASSERT_GT(moved, 0);
    ExpectNear(o->transform()->position(), start + Vec3{1 * moved, -3 * moved, 0}, "after the fixed steps");
    // The body moves in x and y only and leaves the depth of its object alone.
    EXPECT_FLOAT_EQ(o->transform()->position().z, 7);

    // An impulse of 4 on mass 2 adds 2 to the velocity at once. The force of 100 below gives an
    // acceleration of 50, applied for one fixed step.
    body->AddForce({4, 0}, ForceMode2D::Impulse);
    EXPECT_EQ(body->velocity, Vec2(3, -3));
    body->AddForce({0, 100}, ForceMode2D::Force);
    ExpectNear(body->velocity, {3, -3 + 50 * Engine::Time::fixedDeltaTime()}, "force");
}

TEST_F(Rigidbody2DTest, AMassThatIsNotAbove0IsRefused) {
    Engine::Rigidbody2D* body = SceneObject::Create("Body")->AddComponent<Engine::Rigidbody2D>();
    // Infinity is refused as well as NaN, which compares false with everything and would slip past
    // a plain test for mass <= 0.
    for (float mass : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_THROW(body->SetMass(mass), std::invalid_argument) << mass;
    // A refused value leaves the mass as it was, here the default of 1.
    EXPECT_EQ(body->mass(), 1);

    // In content the refusal takes another form: the whole template fails to load and the result
    // is null.
    EXPECT_EQ(Engine::Resources::LoadAsset<Engine::ObjectTemplate>("templates/Weightless"), nullptr);
}

}  // namespace
