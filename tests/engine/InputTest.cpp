/*
 * Tests key naming and the per-frame input state, where InputFeed writes and Input reads. A test
 * feeds presses, moves and touches, then queries the edges, positions and touches that result, and
 * BeginFrame marks the step to the next frame. Edges last for one frame, while held keys and
 * fingers carry over. The primary pointer button also appears as finger 0, so the pointer and
 * touch tests exercise the same state from two sides. That state is static, which is why the
 * fixture resets it around each test.
 */
#include "engine/Input.h"
#include "engine/Key.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Engine;

namespace {

// Resets on both sides, so a test neither inherits held keys or fingers nor leaves them behind for
// others in the same process.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { InputFeed::Reset(); }
    void TearDown() override { InputFeed::Reset(); }
};

// Evaluates the point expression once, then compares each coordinate with float tolerance. The
// do/while makes the macro a single statement that takes a semicolon.
#define EXPECT_POINT(point, ex, ey)     \
    do {                                \
        const ScreenPoint p_ = (point); \
        EXPECT_FLOAT_EQ(p_.x, (ex));    \
        EXPECT_FLOAT_EQ(p_.y, (ey));    \
    } while (0)

// ---- keys -------------------------------------------------------------------

TEST(KeyNames, NamesAndAliasesAreCaseInsensitive) {
    const std::pair<const char*, Key> cases[] = {
        {"space", Key::Space},     {"SPACE", Key::Space},      {"escape", Key::Escape},
        {"Esc", Key::Escape},      {"back", Key::Escape},      {"return", Key::Return},
        {"enter", Key::Return},    {"backspace", Key::Backspace}, {"tab", Key::Tab},
        {"up", Key::Up},           {"Down", Key::Down},        {"left", Key::Left},
        {"right", Key::Right},     {"a", Key::A},              {"Z", Key::Z},
        {"0", Key::Num0},          {"9", Key::Num9},           {"num5", Key::Num5},
        {"f1", Key::F1},           {"F12", Key::F12},          {"leftshift", Key::LeftShift},
        {"shift", Key::LeftShift}, {"LeftControl", Key::LeftControl}, {"ctrl", Key::LeftControl},
    };
    for (const auto& [name, key] : cases) {
        EXPECT_EQ(KeyFromName(name), key) << name;
    }
}

TEST(KeyNames, RejectsWhatIsNotAKey) {
    // The near misses matter: "f0" and "f13" lie just outside f1 to f12, "10" is not a single
    // digit, and " space" shows that names are not trimmed.
    for (const char* name : {"", "unknown", "f13", "f0", "aa", "spacebar", " space", "10",
                             "averyveryverylongnamethatisnotakey"}) {
        EXPECT_EQ(KeyFromName(name), std::nullopt) << '"' << name << '"';
    }
}

TEST(KeyNames, EveryKeyRoundTripsThroughItsName) {
    // Relies on the keys being numbered from 0 without gaps and on Unknown coming after them all.
    // A key added behind Unknown would not be checked here.
    for (int i = 0; i < static_cast<int>(Key::Unknown); ++i) {
        const Key key = static_cast<Key>(i);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    // Unknown has a name to print, but KeyFromName refuses that name, so it is left out of the
    // round trip.
    EXPECT_EQ(KeyName(Key::Unknown), "unknown");
}

// Several keycodes may share one key: the Android back button reads as Escape and the keypad Enter
// as Return. Codes without a key, including 0 and negative ones, give Unknown.
TEST(KeyNames, MapsSdlKeycodes) {
    const std::pair<int, Key> cases[] = {
        {SDLK_a, Key::A},           {SDLK_m, Key::M},           {SDLK_z, Key::Z},
        {SDLK_0, Key::Num0},        {SDLK_9, Key::Num9},        {SDLK_F1, Key::F1},
        {SDLK_F12, Key::F12},       {SDLK_SPACE, Key::Space},   {SDLK_ESCAPE, Key::Escape},
        {SDLK_AC_BACK, Key::Escape}, {SDLK_RETURN, Key::Return}, {SDLK_KP_ENTER, Key::Return},
        {SDLK_BACKSPACE, Key::Backspace}, {SDLK_TAB, Key::Tab}, {SDLK_UP, Key::Up},
        {SDLK_LEFT, Key::Left},     {SDLK_LSHIFT, Key::LeftShift}, {SDLK_LCTRL, Key::LeftControl},
        {SDLK_F13, Key::Unknown},   {SDLK_CAPSLOCK, Key::Unknown}, {0, Key::Unknown}, {-5, Key::Unknown},
    };
    for (const auto& [code, key] : cases) {
        EXPECT_EQ(KeyFromSdlKeycode(code), key) << "keycode " << code;
    }
}

// Follows one key over four frames: down, repeated, up and idle. A down edge needs the key to have
// been up before, and an up edge needs it to have been down.
TEST_F(InputTest, KeyEdgesAppearOnlyOnTheirFrames) {
    InputFeed::BeginFrame();
    InputFeed::PressKey(Key::A);
    EXPECT_TRUE(Input::KeyWentDown(Key::A));
    EXPECT_TRUE(Input::KeyHeld(Key::A));
    EXPECT_FALSE(Input::KeyWentUp(Key::A));
    EXPECT_FALSE(Input::KeyHeld(Key::B));

    InputFeed::BeginFrame();
    InputFeed::PressKey(Key::A);  // auto-repeat while held
    EXPECT_FALSE(Input::KeyWentDown(Key::A));
    EXPECT_TRUE(Input::KeyHeld(Key::A));

    InputFeed::BeginFrame();
    InputFeed::ReleaseKey(Key::A);
    EXPECT_FALSE(Input::KeyWentDown(Key::A));
    EXPECT_FALSE(Input::KeyHeld(Key::A));
    EXPECT_TRUE(Input::KeyWentUp(Key::A));

    InputFeed::BeginFrame();
    EXPECT_FALSE(Input::KeyWentUp(Key::A));
    InputFeed::ReleaseKey(Key::A);  // not down: no second WentUp
    EXPECT_FALSE(Input::KeyWentUp(Key::A));
}

// Edges are stored apart from the held state, so a tap that begins and ends within one frame is
// not lost. Code that looks only at the held state would miss it.
TEST_F(InputTest, PressAndReleaseInOneFrameReportsBothEdges) {
    InputFeed::BeginFrame();
    InputFeed::PressKey(Key::Space);
    InputFeed::ReleaseKey(Key::Space);
    InputFeed::PressPointer(0);
    InputFeed::ReleasePointer(0);
    EXPECT_TRUE(Input::KeyWentDown(Key::Space));
    EXPECT_TRUE(Input::KeyWentUp(Key::Space));
    EXPECT_FALSE(Input::KeyHeld(Key::Space));
    EXPECT_TRUE(Input::PointerWentDown());
    EXPECT_TRUE(Input::PointerWentUp());
    EXPECT_FALSE(Input::PointerHeld());

    InputFeed::BeginFrame();
    EXPECT_FALSE(Input::KeyWentDown(Key::Space));
    EXPECT_FALSE(Input::KeyWentUp(Key::Space));
    EXPECT_FALSE(Input::PointerWentDown());
    EXPECT_FALSE(Input::PointerWentUp());
}

TEST_F(InputTest, KeysOutsideTheEnumAreNeverDown) {
    const Key bogus = static_cast<Key>(10'000);
    InputFeed::PressKey(bogus);
    EXPECT_FALSE(Input::KeyHeld(bogus));
    EXPECT_FALSE(Input::KeyWentDown(bogus));
}

// ---- pointer and touches ----------------------------------------------------

TEST_F(InputTest, PointerButtonsAreIndependentAndOutOfRangeIsIgnored) {
    // Buttons 7 and -1 are ignored without an error, both when pressed and when queried.
    InputFeed::BeginFrame();
    InputFeed::PressPointer(1);
    InputFeed::PressPointer(7);
    InputFeed::PressPointer(-1);
    EXPECT_TRUE(Input::PointerWentDown(1));
    EXPECT_TRUE(Input::PointerHeld(1));
    EXPECT_FALSE(Input::PointerHeld(0));
    EXPECT_FALSE(Input::PointerHeld(2));
    EXPECT_FALSE(Input::PointerHeld(7));
    EXPECT_FALSE(Input::PointerHeld(-1));
    EXPECT_EQ(Input::TouchCount(), 0) << "only the primary button is a finger";
}

TEST_F(InputTest, PrimaryButtonIsFingerZeroThroughItsWholeLife) {
    InputFeed::BeginFrame();
    InputFeed::MovePointer({10, 20});
    EXPECT_EQ(Input::TouchCount(), 0);
    InputFeed::PressPointer(0);
    ASSERT_EQ(Input::TouchCount(), 1);
    // The result is kept in a local, so it has to be fetched again after further input is fed.
    Touch touch = Input::GetTouch(0);
    EXPECT_EQ(touch.fingerId, 0);
    EXPECT_EQ(touch.phase, TouchPhase::Began);
    EXPECT_POINT(touch.position, 10, 20);
    EXPECT_POINT(touch.deltaPosition, 0, 0);

    InputFeed::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    InputFeed::BeginFrame();
    InputFeed::MovePointer({15, 18});
    // Two moves in one frame add up: from 10,20 by way of 15,18 to 25,16 gives a delta of 15,-4,
    // measured from where the frame began.
    InputFeed::MovePointer({25, 16});
    touch = Input::GetTouch(0);
    EXPECT_EQ(touch.phase, TouchPhase::Moved);
    EXPECT_POINT(touch.position, 25, 16);
    EXPECT_POINT(touch.deltaPosition, 15, -4);

    InputFeed::BeginFrame();
    InputFeed::MovePointer({30, 16});
    // Ended takes precedence over Moved, but the movement made before the release is kept in the
    // delta: 30 - 25 = 5.
    InputFeed::ReleasePointer(0);
    touch = Input::GetTouch(0);
    EXPECT_EQ(touch.phase, TouchPhase::Ended);
    EXPECT_POINT(touch.position, 30, 16);
    EXPECT_POINT(touch.deltaPosition, 5, 0);

    InputFeed::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
    InputFeed::MovePointer({99, 99});  // hovering: no finger
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_POINT(Input::PointerPosition(), 99, 99);
}

// A touch has one phase per frame, so a press and release in the same frame are spread over two:
// Began now, Ended on the next, gone on the third. The pointer queries instead report both edges
// at once.
TEST_F(InputTest, FastClickShowsBeganThenEndedOnTheNextFrame) {
    InputFeed::BeginFrame();
    InputFeed::MovePointer({5, 5});
    InputFeed::PressPointer(0);
    InputFeed::ReleasePointer(0);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    InputFeed::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_POINT(Input::GetTouch(0).position, 5, 5);

    InputFeed::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

// The touch index is the order of landing and not the finger id, so the mouse, finger 0, sits at
// index 1 here. A canceled finger is still listed for the rest of its frame and is dropped at the
// next BeginFrame.
TEST_F(InputTest, FingersAreReportedInTheOrderTheyLanded) {
    InputFeed::BeginFrame();
    InputFeed::TouchDown(3, {1, 1});
    InputFeed::PressPointer(0);
    InputFeed::TouchDown(1, {2, 2});
    ASSERT_EQ(Input::TouchCount(), 3);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(2).fingerId, 1);

    InputFeed::BeginFrame();
    InputFeed::TouchMove(3, {4, 5});
    InputFeed::TouchCancel(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_POINT(Input::GetTouch(0).deltaPosition, 3, 4);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(2).phase, TouchPhase::Canceled);

    InputFeed::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 2);
}

TEST_F(InputTest, WithMultiTouchOffLaterFingersStayHiddenUntilTheyLift) {
    EXPECT_TRUE(Input::multiTouchEnabled());
    Input::SetMultiTouchEnabled(false);

    InputFeed::BeginFrame();
    InputFeed::TouchDown(1, {10, 10});
    InputFeed::TouchDown(2, {20, 20});
    InputFeed::PressPointer(0);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);

    InputFeed::BeginFrame();
    InputFeed::TouchUp(1, {10, 10});
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

    // Finger 2 and the mouse landed while finger 1 was down: never reported,
    // so nobody sees a Moved without a Began.
    InputFeed::BeginFrame();
    InputFeed::TouchMove(2, {25, 25});
    EXPECT_EQ(Input::TouchCount(), 0);

    InputFeed::BeginFrame();
    // Finger 2 and the mouse button are still down but hidden, and they do not keep a new finger
    // from being reported.
    InputFeed::TouchDown(4, {1, 2});
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    Input::SetMultiTouchEnabled(true);
    InputFeed::TouchDown(5, {3, 3});
    // Fingers 4 and 5 only. Turning multi-touch back on does not reveal the fingers that landed
    // hidden.
    EXPECT_EQ(Input::TouchCount(), 2);
}

TEST_F(InputTest, BadTouchIndexThrowsOutOfRange) {
    InputFeed::PressPointer(0);
    // With one touch present, index 1 is the first past the end.
    for (int index : {-1, 1, 1000}) {
        EXPECT_THROW(Input::GetTouch(index), std::out_of_range) << index;
    }
    EXPECT_NO_THROW(Input::GetTouch(0));
}

// Id 0 belongs to the primary pointer button, so fed fingers need positive ids. The count
// afterwards shows that a refused call adds no touch.
TEST_F(InputTest, FedFingersCannotTakeThePointersId) {
    EXPECT_THROW(InputFeed::TouchDown(0, {}), std::invalid_argument);
    EXPECT_THROW(InputFeed::TouchDown(-2, {}), std::invalid_argument);
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, AccelerationRestsAtMinusYAndResetRestoresEverything) {
    EXPECT_EQ(Input::acceleration(), (Acceleration{0, -1, 0}));
    InputFeed::SetAcceleration({0.5f, -0.5f, 0.25f});
    EXPECT_EQ(Input::acceleration(), (Acceleration{0.5f, -0.5f, 0.25f}));

    // Changes each kind of state before the reset: a key, the pointer position and button, a fed
    // finger and the multi-touch switch. The checks below would prove nothing about state that was
    // still at its default.
    InputFeed::PressKey(Key::Q);
    InputFeed::MovePointer({3, 4});
    InputFeed::PressPointer(0);
    InputFeed::TouchDown(2, {1, 1});
    Input::SetMultiTouchEnabled(false);
    InputFeed::Reset();

    EXPECT_EQ(Input::acceleration(), (Acceleration{0, -1, 0}));
    EXPECT_FALSE(Input::KeyHeld(Key::Q));
    EXPECT_FALSE(Input::KeyWentDown(Key::Q));
    EXPECT_FALSE(Input::PointerHeld());
    EXPECT_POINT(Input::PointerPosition(), 0, 0);
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_TRUE(Input::multiTouchEnabled());
}

}  // namespace
