#pragma once

#include "engine/Key.h"

namespace Engine {

// Window pixels, origin at the top-left corner, x right, y down.
struct ScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    ScreenPoint position;
    ScreenPoint deltaPosition;  // movement since the previous frame; zero on Began
    TouchPhase phase = TouchPhase::Began;
};

// Device acceleration in g. At rest (and on machines without a sensor) it
// reads (0, -1, 0): gravity only, pointing down the device's y axis.
struct Acceleration {
    float x = 0.0f;
    float y = -1.0f;
    float z = 0.0f;
    friend bool operator==(const Acceleration&, const Acceleration&) = default;
};

inline constexpr int POINTER_BUTTON_COUNT = 3;  // 0 left, 1 right, 2 middle

// Input as seen by game code during one frame. Everything answers for the
// current frame only: "went down" means since the previous BeginFrame.
//
// The primary pointer button also shows up as touch fingerId 0, so code
// written against touches runs unchanged with a mouse. A press and release
// inside one frame reports WentDown and WentUp together that frame; its touch
// is Began that frame and Ended on the next, so touch code sees both phases.
class Input final {
public:
    Input() = delete;

    static bool KeyWentDown(Key key);
    static bool KeyHeld(Key key);
    static bool KeyWentUp(Key key);

    static ScreenPoint PointerPosition();
    // Buttons outside 0..POINTER_BUTTON_COUNT-1 are never down.
    static bool PointerWentDown(int button = 0);
    static bool PointerHeld(int button = 0);
    static bool PointerWentUp(int button = 0);

    // Touches in the order they began. With multi-touch off only one finger is
    // reported, and fingers that land while it is down are ignored until they lift.
    static int TouchCount();
    static Touch GetTouch(int index);  // std::out_of_range unless 0 <= index < TouchCount()
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    static Acceleration acceleration();
};

// Writes input state. Only the engine loop (from platform events) and the
// input script player call these; game code reads through Input.
namespace InputFeed {

// Starts a new frame: clears went-down/went-up, drops touches that reported
// Ended/Canceled, and makes the remaining touches Stationary until they move.
void BeginFrame();

void MovePointer(ScreenPoint position);
void PressPointer(int button);    // out-of-range buttons are ignored
void ReleasePointer(int button);

// Repeated presses of a held key (auto-repeat) do not report WentDown again.
void PressKey(Key key);
void ReleaseKey(Key key);

// Real touch fingers. fingerId 0 belongs to the primary pointer, so fed
// fingers use ids >= 1 (std::invalid_argument otherwise). Moving or lifting a
// finger that is not down is ignored; a second TouchDown for a finger that is
// down moves it.
void TouchDown(int fingerId, ScreenPoint position);
void TouchMove(int fingerId, ScreenPoint position);
void TouchUp(int fingerId, ScreenPoint position);
void TouchCancel(int fingerId);

void SetAcceleration(Acceleration acceleration);

// Everything released and forgotten, pointer at (0, 0), acceleration at rest,
// multi-touch on: a clean slate for tests.
void Reset();

}  // namespace InputFeed
}  // namespace Engine
