/*
 * Drives the framework's debug messages, debug lines and gizmos and checks what reaches the
 * engine. Messages are caught by a log sink that the fixture installs, so tests compare whole
 * lists of level and text. Lines and gizmos both end up in the one shape list of DebugDraw, which
 * tests read back by index in the order of drawing. That list and the gizmo colour are static
 * state shared between tests, so the fixture empties the list before and after each of its tests.
 * Shapes expire as the world is stepped, and the last test renders them headless and reads pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Backend.h"
#include "engine/Camera.h"
#include "engine/DebugDraw.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "framework/core/KDebug.h"
#include "framework/core/KGizmos.h"

#include "CleanWorldTest.h"

using namespace Korvel::Framework;
using Engine::Color;
using Engine::DebugDraw;
using Engine::LogLevel;
using Engine::Quat;
using Engine::Vec3;

namespace Game {
// Gives the typed form of KDebug::Log a TYPE_NAME to work with; the message then starts with
// "[Game.DataSettings]:".
struct DataSettings {
    static constexpr const char* TYPE_NAME = "Game.DataSettings";
};
}  // namespace Game

namespace {

constexpr Color RED{1, 0, 0, 1};
constexpr Color GREEN{0, 1, 0, 1};
constexpr Color BLUE{0, 0, 1, 1};

// Compares each component within an absolute 1e-4, because turned corners and circle points are
// computed with rounding and would fail an exact comparison.
void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

class DebugTest : public CleanWorldTest {
protected:
    // The base set-up runs first and the sink is added last, so messages written while the world
    // is being prepared do not end up in the list.
    void SetUp() override {
        CleanWorldTest::SetUp();
        DebugDraw::Clear();
        // The sink captures this, so it must be removed before the fixture is destroyed. The text
        // is copied because a string_view does not own its characters.
        _sink = Engine::Log::AddSink([this](LogLevel level, std::string_view text) {
            logged.emplace_back(level, std::string(text));
        });
    }
    void TearDown() override {
        // Goes first, so that nothing logged by the steps below is added to the list.
        Engine::Log::RemoveSink(_sink);
        DebugDraw::Clear();
        CleanWorldTest::TearDown();
    }

    // The lines recorded so far, as (start, end) pairs.
    static std::vector<std::pair<Vec3, Vec3>> Lines() {
        // Other kinds of shape are left out, so indices into this result can differ from indices
        // into DebugDraw::shapes().
        std::vector<std::pair<Vec3, Vec3>> lines;
        for (const auto& s : DebugDraw::shapes())
            if (s.kind == DebugDraw::Kind::Line) lines.emplace_back(s.start, s.end);
        return lines;
    }

    // Messages in order of arrival. Tests compare the entire list, so an unexpected extra message
    // fails them as much as a missing one.
    std::vector<std::pair<LogLevel, std::string>> logged;

private:
    // The handle from AddSink, needed to take the same sink out again.
    int _sink = 0;
};

using Logged = std::vector<std::pair<LogLevel, std::string>>;

// ---- messages --------------------------------------------------------------------------

TEST_F(DebugTest, ColouredMessagesCarryTheColourAsSixHexDigits) {
    struct Case {
        Color color;
        const char* hex;
    };
    // Channels are clamped to 0..1 and rounded to a byte: 2 gives FF, -1 gives 00, 0.5 is 127.5
    // and rounds up to 80, 0.2 is 51 or 33. NaN counts as 0, and alpha has no effect on the text.
    for (Case c : {Case{RED, "FF0000"}, {{0, 0.5f, 1, 1}, "0080FF"}, {{2, -1, 0.2f, 0}, "FF0033"},
                   {{NAN, 1, 1, 1}, "00FFFF"}, {Color::White(), "FFFFFF"}}) {
        logged.clear();
        KDebug::Log("x", c.color);
        EXPECT_EQ(logged, (Logged{{LogLevel::Debug, std::string("<color=#") + c.hex + ">x</color>"}}));
    }
}

TEST_F(DebugTest, LogWritesPlainFormattedAndTypedMessages) {
    // Without arguments the text is not read as a pattern, so braces stay as they are. The same
    // holds for the typed "{args}" below, which as a pattern would be rejected.
    KDebug::Log("as {0} is");
    KDebug::Log(42);
    KDebug::Log("{1} and {0}", 1, 2.5f);
    // A leading colour is taken as the colour of the message and not as an argument, so {0} is the
    // true that follows it.
    KDebug::Log("{0}{1}", GREEN, true, "!");
    KDebug::Log<Game::DataSettings>("saved {0} blocks", 3);
    KDebug::Log<Game::DataSettings>("no {args}");
    EXPECT_EQ(logged, (Logged{
                          {LogLevel::Debug, "as {0} is"},
                          {LogLevel::Debug, "42"},
                          {LogLevel::Debug, "2.5 and 1"},
                          {LogLevel::Debug, "<color=#00FF00>True!</color>"},
                          {LogLevel::Debug, "[Game.DataSettings]:saved 3 blocks"},
                          {LogLevel::Debug, "[Game.DataSettings]:no {args}"},
                      }));
}

TEST_F(DebugTest, WarningsErrorsAndAssertionsGoToTheirLevels) {
    KDebug::LogWarning("low {0}", 0.1f);
    KDebug::LogError("failed {0} times", 2);
    // AssertIfTrue writes when its condition is true, AssertIfFalse when it is false. Both log at
    // the error level and return to the caller, without throwing.
    KDebug::AssertIfTrue(false, "not written");
    KDebug::AssertIfFalse(true, "not written");
    EXPECT_NO_THROW(KDebug::AssertIfTrue(true, "true {0}", "holds"));
    EXPECT_NO_THROW(KDebug::AssertIfFalse(false, "false"));
    EXPECT_EQ(logged, (Logged{
                          {LogLevel::Warning, "low 0.1"},
                          {LogLevel::Error, "failed 2 times"},
                          {LogLevel::Error, "true holds"},
                          {LogLevel::Error, "false"},
                      }));
}

TEST(KDebugFormatTest, FillsPlaceholdersAndRejectsPatternsThatDoNotFit) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const std::vector<std::string> args{"a", "bc"};
    // Doubled braces stand for one literal brace. A width pads on the left, a negative one on the
    // right: "bc" in 4 places becomes "  bc" or "bc  ". Width 0 neither pads nor cuts, and one
    // argument may be used twice.
    for (Case c : {Case{"{0}-{1}-{0}", "a-bc-a"}, {"{{0}} {1}", "{0} bc"}, {"}}{{", "}{"}, {"[{1,4}]", "[  bc]"},
                   {"[{1,-4}]", "[bc  ]"}, {"[{0,0}]", "[a]"}, {"plain", "plain"}})
        EXPECT_EQ(KDebug::Format(c.pattern, args), c.expected) << c.pattern;

    // Covers an index past the two arguments, unclosed and stray braces, indices that are no
    // number or are negative, a format suffix, an empty or huge width, and an index too large even
    // for 64 bits.
    for (const char* bad : {"{2}", "{", "{0", "}", "a}b", "{x}", "{-1}", "{0:F2}", "{0,}", "{0,99999999}",
                            "{99999999999999999999}"})
        EXPECT_THROW(KDebug::Format(bad, args), FormatError) << bad;
    // With a single argument only {0} exists, and the error passes through Log to the caller.
    EXPECT_THROW(KDebug::Log("{1}", 1), FormatError);
}

TEST(KDebugTextTest, ValuesReadAsInTheLog) {
    // Booleans are capitalised, floats take a short form without trailing digits such as
    // 0.100000001, a char stays a letter, and a null C string reads as empty text.
    EXPECT_EQ(KDebug::Text(false), "False");
    EXPECT_EQ(KDebug::Text(0.1f), "0.1");
    EXPECT_EQ(KDebug::Text(-3), "-3");
    EXPECT_EQ(KDebug::Text('c'), "c");
    EXPECT_EQ(KDebug::Text(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(KDebug::Text(Vec3{1, 2.5f, 0}), "(1, 2.5, 0)");
    EXPECT_EQ(KDebug::Text(std::string("s")), "s");
}

// ---- debug lines and boxes -------------------------------------------------------------

TEST_F(DebugTest, LinesAndRaysAreRecordedWithTheirColourAndLastTheirTime) {
    KDebug::DrawLine({0, 0, 0}, {1, 2, 3});
    // The second argument of a ray is a direction added to its start, so (1, 1, 0) plus (0, 2, 0)
    // ends at (1, 3, 0).
    KDebug::DrawRay({1, 1, 0}, {0, 2, 0}, RED, 0.5f);
    ASSERT_EQ(DebugDraw::shapes().size(), 2u);
    // This reference and the one to the ray point into the list itself, so they are used only
    // before Step, which removes entries.
    const auto& line = DebugDraw::shapes()[0];
    EXPECT_EQ(line.color, Color::White());
    EXPECT_EQ(line.duration, 0);
    EXPECT_EQ(line.end, (Vec3{1, 2, 3}));
    const auto& ray = DebugDraw::shapes()[1];
    EXPECT_EQ(ray.start, (Vec3{1, 1, 0}));
    EXPECT_EQ(ray.end, (Vec3{1, 3, 0}));
    EXPECT_EQ(ray.color, RED);

    // The one-frame line goes when the next frame begins; the half-second ray
    // stays about 30 frames.
    Engine::World::instance().Step();
    ASSERT_EQ(DebugDraw::shapes().size(), 1u);
    EXPECT_EQ(DebugDraw::shapes()[0].color, RED);
    // Makes 21 steps since the drawing, well under 30, and the next loop makes 41, well over. The
    // margins keep rounding of the frame time from deciding the result.
    for (int i = 0; i < 20; ++i) Engine::World::instance().Step();
    EXPECT_EQ(DebugDraw::shapes().size(), 1u);
    for (int i = 0; i < 20; ++i) Engine::World::instance().Step();
    EXPECT_TRUE(DebugDraw::shapes().empty());
}

TEST_F(DebugTest, CirclesStepInSinglePrecisionAndClose) {
    struct Case {
        float angleStep;
        size_t lines;
    };
    // 90 makes three steps and the closing line; 10 makes 36 steps, the last
    // a hair short of a full turn, then a tiny closing line.
    for (Case c : {Case{90, 4}, {120, 3}, {180, 2}, {10, 37}, {400, 1}}) {
        DebugDraw::Clear();
        KDebug::DrawCircle({1, 2, 3}, 2, c.angleStep);
        auto lines = Lines();
        // Must stop the test on a mismatch, since front() and back() below need at least one line.
        ASSERT_EQ(lines.size(), c.lines) << c.angleStep;
        ExpectNear(lines.front().first, {3, 2, 3}, "starts at +x");
        ExpectNear(lines.back().second, {3, 2, 3}, "closes at +x");
        // Compared exactly: each line has to begin at the very point where the one before ended,
        // or the outline would have gaps.
        for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].first, lines[i - 1].second);
        for (const auto& s : DebugDraw::shapes()) EXPECT_EQ(s.color, Color::White());
    }
    DebugDraw::Clear();
    KDebug::DrawCircle({0, 0, 0}, 1, 90);
    auto quarter = Lines();
    // From +x the circle turns towards +y, then -x, then -y.
    ExpectNear(quarter[0].second, {0, 1, 0});
    ExpectNear(quarter[1].second, {-1, 0, 0});
    ExpectNear(quarter[2].second, {0, -1, 0});

    // A step of 0 or less would not reach a full turn, and 0.001 would need 360000 lines; these
    // are refused along with values that are not finite.
    for (float bad : {0.0f, -10.0f, NAN, INFINITY, 0.001f})
        EXPECT_THROW(KDebug::DrawCircle({0, 0, 0}, 1, bad), std::invalid_argument) << bad;
}

TEST(KDebugBoxTest, CornersMirrorThroughTheCentreAndTurnWithTheOrientation) {
    // The second argument holds half sizes. Front is towards -z and top towards +y. Local corners
    // are relative to the centre, the others add it: (-1, 2, -3) plus (10, 20, 30) is (9, 22, 27).
    KDebug::Box box({10, 20, 30}, {1, 2, 3});
    ExpectNear(box.localFrontTopLeft(), {-1, 2, -3});
    ExpectNear(box.localFrontTopRight(), {1, 2, -3});
    ExpectNear(box.localFrontBottomLeft(), {-1, -2, -3});
    ExpectNear(box.localFrontBottomRight(), {1, -2, -3});
    ExpectNear(box.localBackTopLeft(), {-1, 2, 3});
    ExpectNear(box.localBackTopRight(), {1, 2, 3});
    ExpectNear(box.localBackBottomLeft(), {-1, -2, 3});
    ExpectNear(box.localBackBottomRight(), {1, -2, 3});
    ExpectNear(box.frontTopLeft(), {9, 22, 27});
    ExpectNear(box.backBottomRight(), {11, 18, 33});
    ExpectNear(box.origin(), {10, 20, 30});

    // A quarter turn about z takes (x, y) to (-y, x), so the corner (-1, 2, -3) moves to (-2, -1,
    // -3).
    KDebug::Box turned({0, 0, 0}, {1, 2, 3}, Quat::AxisAngle({0, 0, 1}, 90));
    ExpectNear(turned.localFrontTopLeft(), {-2, -1, -3});
    ExpectNear(turned.localFrontBottomRight(), {2, 1, -3});
    ExpectNear(turned.localBackTopLeft(), {-2, -1, 3});
    // Rotate acts on the box as already turned, so the opposite quarter turn brings the corners
    // back to where they were without orientation.
    turned.Rotate(Quat::AxisAngle({0, 0, 1}, -90));
    ExpectNear(turned.localFrontTopLeft(), {-1, 2, -3});
}

TEST_F(DebugTest, BoxDrawingDrawsNothing) {
    KDebug::Box box({0, 0, 0}, {1, 1, 1});
    KDebug::DrawBox({0, 0, 0}, {1, 1, 1}, Quat::Identity(), RED);
    KDebug::DrawBox(box);
    KDebug::DrawBoxCastBox({0, 0, 0}, {1, 1, 1}, Quat::Identity(), {1, 0, 0}, 5);
    KDebug::DrawBoxCastOnHit({0, 0, 0}, {1, 1, 1}, Quat::Identity(), {0, 0, 0}, 5);
    EXPECT_TRUE(DebugDraw::shapes().empty());
}

// ---- gizmos ----------------------------------------------------------------------------

TEST_F(DebugTest, GizmoColourIsSetForTheDrawingAndRestoredAfterwards) {
    // Blue differs from the default white, which tells restoring the earlier colour apart from
    // resetting it.
    DebugDraw::SetGizmoColor(BLUE);
    Color inside = Color::Clear();
    KGizmos::Draw(RED, [&] { inside = DebugDraw::gizmoColor(); });
    EXPECT_EQ(inside, RED);
    EXPECT_EQ(DebugDraw::gizmoColor(), BLUE);

    // Without a colour the drawing runs in whichever one is current.
    KGizmos::Draw(std::nullopt, [&] { inside = DebugDraw::gizmoColor(); });
    EXPECT_EQ(inside, BLUE);

    // The colour has to be put back when the drawing throws too, and the exception must still
    // reach the caller.
    EXPECT_THROW(KGizmos::Draw(GREEN, [] { throw std::runtime_error("drawing failed"); }), std::runtime_error);
    EXPECT_EQ(DebugDraw::gizmoColor(), BLUE);

    KGizmos::DrawLine({0, 0, 0}, {1, 0, 0}, GREEN);
    KGizmos::DrawLine({0, 0, 0}, {0, 1, 0});
    // Neither arc call records a shape, so the count below stays at the two lines.
    KGizmos::DrawWireArc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 90, 1, RED);
    KGizmos::DrawSolidArc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 90, 1, RED);
    ASSERT_EQ(DebugDraw::shapes().size(), 2u);
    EXPECT_EQ(DebugDraw::shapes()[0].color, GREEN);
    EXPECT_EQ(DebugDraw::shapes()[1].color, BLUE);
    EXPECT_EQ(DebugDraw::shapes()[0].source, DebugDraw::Source::Gizmo);
    EXPECT_EQ(DebugDraw::gizmoColor(), BLUE);

    // Gizmos last one frame.
    Engine::World::instance().Step();
    EXPECT_TRUE(DebugDraw::shapes().empty());
}

TEST_F(DebugTest, RectanglesAreFourClosedLinesInTheirPlane) {
    // The position is the centre: width 4 round x = 1 spans -1 to 3, height 2 round y = 2 spans 1
    // to 3, and z stays 3. In the XZ plane the second size runs along z, from 2 to 4, and y stays
    // 2.
    KGizmos::DrawRectXY({1, 2, 3}, {4, 2}, RED);
    KGizmos::DrawRectXZ({1, 2, 3}, {4, 2});
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 8u);
    const Vec3 xy[4] = {{-1, 1, 3}, {3, 1, 3}, {3, 3, 3}, {-1, 3, 3}};
    const Vec3 xz[4] = {{-1, 2, 2}, {3, 2, 2}, {3, 2, 4}, {-1, 2, 4}};
    for (size_t i = 0; i < 4; ++i) {
        ExpectNear(lines[i].first, xy[i], "XY");
        // The wrap to index 0 checks that the fourth line returns to the first corner.
        ExpectNear(lines[i].second, xy[(i + 1) % 4], "XY");
        ExpectNear(lines[4 + i].first, xz[i], "XZ");
        ExpectNear(lines[4 + i].second, xz[(i + 1) % 4], "XZ");
    }
    EXPECT_EQ(DebugDraw::shapes()[0].color, RED);
    EXPECT_EQ(DebugDraw::shapes()[4].color, Color::White());
}

TEST_F(DebugTest, ArcsRunFromUpTowardsRightAtZeroDepth) {
    // Without a positive number of segments there is nothing to draw, and the call returns quietly
    // instead of throwing.
    for (int numPoint : {0, -1}) {
        KGizmos::DrawArc({0, 0, 0}, 0, 90, RED, numPoint, 1);
        EXPECT_TRUE(DebugDraw::shapes().empty()) << numPoint;
    }
    // Two segments of 45 degrees on radius 2. The angle a is measured from +y towards +x, giving
    // (1 + 2 sin a, 1 + 2 cos a); the centre's depth of 5 is dropped.
    KGizmos::DrawArc({1, 1, 5}, 0, 90, RED, 2, 2);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    ExpectNear(lines[0].first, {1, 3, 0});
    ExpectNear(lines[0].second, {1 + std::sqrt(2.0f), 1 + std::sqrt(2.0f), 0});
    ExpectNear(lines[1].second, {3, 1, 0});
}

TEST_F(DebugTest, GizmoCirclesUseTheirPlane) {
    // The circle starts at +x and turns towards +z, keeping the height of its centre.
    KGizmos::DrawCircleXZ({0, 1, 0}, 1, GREEN, 90);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    ExpectNear(lines[0].first, {1, 1, 0});
    ExpectNear(lines[0].second, {0, 1, 1});
    DebugDraw::Clear();
    KGizmos::DrawCircleXY({0, 0, 0}, 1);  // 10 degrees by default
    EXPECT_EQ(Lines().size(), 37u);
    // A step of 0 is refused as for the debug circle, and the red asked for must not remain as the
    // gizmo colour.
    EXPECT_THROW(KGizmos::DrawCircleXY({0, 0, 0}, 1, RED, 0), std::invalid_argument);
    EXPECT_EQ(DebugDraw::gizmoColor(), Color::White());
}

TEST_F(DebugTest, SpheresCubesAndViewConesGoToTheGizmoDrawing) {
    KGizmos::DrawWireSphere({1, 2, 3}, 4, RED);
    KGizmos::DrawSphere({1, 2, 3}, 5);
    KGizmos::DrawWireCube({0, 0, 0}, {1, 2, 3}, GREEN);
    // Draws two lines, each 10 long and turned 45 degrees to either side of the forward direction
    // about y. Their x and z offsets are therefore 10 times the root of 0.5, about 7.07.
    KGizmos::DrawFOV({1, 0, 0}, {0, 0, 1}, 90, BLUE);
    const auto& shapes = DebugDraw::shapes();
    ASSERT_EQ(shapes.size(), 5u);
    EXPECT_EQ(shapes[0].kind, DebugDraw::Kind::WireSphere);
    EXPECT_EQ(shapes[0].radius, 4);
    EXPECT_EQ(shapes[0].color, RED);
    EXPECT_EQ(shapes[1].kind, DebugDraw::Kind::Sphere);
    EXPECT_EQ(shapes[1].color, Color::White());
    EXPECT_EQ(shapes[2].kind, DebugDraw::Kind::WireCube);
    // For a cube the end field carries its size.
    EXPECT_EQ(shapes[2].end, (Vec3{1, 2, 3}));
    const float d = 10 * std::sqrt(0.5f);
    ExpectNear(shapes[3].end, {1 - d, 0, d}, "-fov/2");
    ExpectNear(shapes[4].end, {1 + d, 0, d}, "+fov/2");
    EXPECT_EQ(shapes[4].color, BLUE);
}

// ---- drawing what was recorded -----------------------------------------------------------

TEST_F(DebugTest, RenderDrawsTheRecordedShapesThroughTheCamera) {
    constexpr int SIZE = 200;
    auto backend = Engine::Backend::CreateHeadless(SIZE, SIZE);
    // 100 pixels per world unit; world (0, 0) is screen (100, 100).
    auto* camera = Engine::SceneObject::Create("Camera")->AddComponent<Engine::Camera>();
    // Half the height of the view in world units, so 2 units fill the 200 pixels.
    camera->orthographicSize = 1;

    // The small offset keeps the line off the exact boundary between pixel rows 99 and 100. It
    // spans x from 50 to 150 on screen.
    KDebug::DrawLine({-0.5f, 0.003f, 0}, {0.5f, 0.003f, 0}, RED);
    KGizmos::DrawSphere({0.5f, 0.5f, 0}, 0.2f, BLUE);
    KGizmos::DrawWireSphere({-0.5f, -0.5f, 0}, 0.2f, GREEN);
    Engine::DrawContext& context = backend->BeginDraw(Color::Black());
    context.SetCamera(camera);
    DebugDraw::Render(context);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(backend->ReadPixels(rgba));
    auto at = [&](int x, int y) {
        // Four bytes per pixel, row by row from the top, so world y = 0.5 is found in row 50.
        // Alpha is ignored and set to 1 to match the opaque colours compared with.
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * SIZE + x) * 4];
        return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    };
    // One pixel wide lines hit at least one pixel of the 3 x 3 round a point on them.
    auto lineAt = [&](int x, int y, Color c) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (at(x + dx, y + dy) == c) return true;
        return false;
    };
    EXPECT_TRUE(lineAt(60, 100, RED));
    EXPECT_TRUE(lineAt(140, 100, RED));
    EXPECT_EQ(at(100, 110), Color::Black());
    // Ten pixels past the right end of the line, which stops at 150.
    EXPECT_EQ(at(160, 100), Color::Black());
    EXPECT_EQ(at(150, 50), BLUE);  // solid
    EXPECT_EQ(at(50, 150), Color::Black());  // wire: hollow ...
    // A radius of 0.2 is 20 pixels, which puts the right side of the rim at x = 70.
    EXPECT_TRUE(lineAt(70, 150, GREEN));  // ... with its rim drawn
}

}  // namespace
