/*
 * Keeps one process-wide snapshot of keys, pointer buttons, touches and acceleration, which the
 * InputFeed functions write and the Input queries read. BeginFrame has to run before a frame's
 * events are fed, because it clears the down and up edges of the frame before. Pointer button 0
 * also produces a touch with finger id 0, while fed touches use ids from 1 and leave the pointer
 * alone. Nothing here is locked, so feeding and querying belong on one thread.
 */
#include "engine/Input.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {
namespace {

constexpr int POINTER_FINGER_ID = 0;

// The edges are latched apart from held, so a press and release within one frame still show as
// wentDown and wentUp together, with held already false.
struct ButtonState {
    bool held = false;
    bool wentDown = false;
    bool wentUp = false;

    void Press() {
        // Key repeat arrives as further presses; ignoring them keeps wentDown to one frame per
        // physical press.
        if (held) return;
        held = true;
        wentDown = true;
    }
    void Release() {
        if (!held) return;
        held = false;
        wentUp = true;
    }
};

struct TouchRecord {
    int fingerId = 0;
    ScreenPoint position;
    // Basis for both deltaPosition and the choice between Moved and Stationary, so several moves
    // in one frame add up to a single delta.
    ScreenPoint frameStart;  // where the finger was when this frame began
    bool beganThisFrame = true;
    bool ended = false;
    TouchPhase endPhase = TouchPhase::Ended;
    // Landed while multi-touch was off and another finger was down: tracked so
    // its later moves and lift are absorbed, never reported.
    bool suppressed = false;
};

struct InputState {
    std::array<ButtonState, KEY_COUNT> keys{};
    std::array<ButtonState, POINTER_BUTTON_COUNT> buttons{};
    ScreenPoint pointer;
    std::vector<TouchRecord> touches;
    bool multiTouch = true;
    Acceleration acceleration;
};

InputState s_state;

// Returns null for a key value outside the array, which the queries turn into false.
const ButtonState* FindKey(Key key) {
    const auto index = static_cast<std::size_t>(key);
    return index < s_state.keys.size() ? &s_state.keys[index] : nullptr;
}

const ButtonState* FindButton(int button) {
    if (button < 0 || button >= POINTER_BUTTON_COUNT) return nullptr;
    return &s_state.buttons[static_cast<std::size_t>(button)];
}

// The finger that is still down; an ended record may share its id during its last frame.
TouchRecord* FindLiveTouch(int fingerId) {
    for (TouchRecord& touch : s_state.touches) {
        if (touch.fingerId == fingerId && !touch.ended) return &touch;
    }
    return nullptr;
}

void BeginTouch(int fingerId, ScreenPoint position) {
    TouchRecord touch;
    touch.fingerId = fingerId;
    touch.position = position;
    touch.frameStart = position;
    // Decided once, at landing: switching multi-touch on later does not reveal this finger, and
    // lifting the first finger does not promote it. Ended records are ignored, so a new finger may
    // land in the frame the old one lifts.
    touch.suppressed = !s_state.multiTouch &&
        std::any_of(s_state.touches.begin(), s_state.touches.end(),
                    [](const TouchRecord& other) { return !other.ended && !other.suppressed; });
    s_state.touches.push_back(touch);
}

// The record stays in the list so that queries can still see the end phase; BeginFrame removes it
// later.
void EndTouch(TouchRecord& touch, TouchPhase phase) {
    touch.ended = true;
    touch.endPhase = phase;
}

TouchPhase PhaseOf(const TouchRecord& touch) {
    // Began wins over an end in the same frame; otherwise a quick tap would show its end without
    // ever having shown its start.
    if (touch.beganThisFrame) return TouchPhase::Began;
    if (touch.ended) return touch.endPhase;
    return touch.position == touch.frameStart ? TouchPhase::Stationary : TouchPhase::Moved;
}

// Id 0 is kept for the touch that PressPointer makes, so a fed finger using it would get mixed up
// with the mouse.
void CheckFedFinger(int fingerId) {
    if (fingerId <= POINTER_FINGER_ID) {
        throw std::invalid_argument("fed touch finger id must be >= 1 (0 is the primary pointer), got " +
                                    std::to_string(fingerId));
    }
}

}  // namespace

bool Input::KeyWentDown(Key key) {
    const ButtonState* state = FindKey(key);
    return state && state->wentDown;
}

bool Input::KeyHeld(Key key) {
    const ButtonState* state = FindKey(key);
    return state && state->held;
}

bool Input::KeyWentUp(Key key) {
    const ButtonState* state = FindKey(key);
    return state && state->wentUp;
}

ScreenPoint Input::PointerPosition() { return s_state.pointer; }

bool Input::PointerWentDown(int button) {
    const ButtonState* state = FindButton(button);
    return state && state->wentDown;
}

bool Input::PointerHeld(int button) {
    const ButtonState* state = FindButton(button);
    return state && state->held;
}

bool Input::PointerWentUp(int button) {
    const ButtonState* state = FindButton(button);
    return state && state->wentUp;
}

int Input::TouchCount() {
    int count = 0;
    for (const TouchRecord& touch : s_state.touches) {
        if (touch.suppressed) continue;
        ++count;
        // With multi-touch off at most one touch is reported, even when an ended record and its
        // successor share a frame; the older one is shown first.
        if (!s_state.multiTouch) break;
    }
    return count;
}

Touch Input::GetTouch(int index) {
    // Bounding by TouchCount, not by the list size, keeps the single-touch limit in force here
    // too.
    if (index >= 0 && index < TouchCount()) {
        int visible = 0;
        for (const TouchRecord& touch : s_state.touches) {
            if (touch.suppressed) continue;
            // Compares before counting: for index 1 and records {suppressed, A, B}, A is compared
            // as 0 and skipped, then B as 1 and returned.
            if (visible++ != index) continue;
            Touch result;
            result.fingerId = touch.fingerId;
            result.position = touch.position;
            result.phase = PhaseOf(touch);
            // In its first frame a touch reports the delta that Touch starts with, even if it has
            // moved since landing, to match the Began phase.
            if (!touch.beganThisFrame) {
                result.deltaPosition = {touch.position.x - touch.frameStart.x,
                                        touch.position.y - touch.frameStart.y};
            }
            return result;
        }
    }
    throw std::out_of_range("touch index " + std::to_string(index) + " out of range (touch count " +
                            std::to_string(TouchCount()) + ")");
}

bool Input::multiTouchEnabled() { return s_state.multiTouch; }

void Input::SetMultiTouchEnabled(bool enabled) { s_state.multiTouch = enabled; }

Acceleration Input::acceleration() { return s_state.acceleration; }

namespace InputFeed {

// Starts a new input frame. Held states and live touches carry over; edges and per-frame movement
// do not.
void BeginFrame() {
    for (ButtonState& key : s_state.keys) key.wentDown = key.wentUp = false;
    for (ButtonState& button : s_state.buttons) button.wentDown = button.wentUp = false;

    // A touch that began and ended in the same frame has shown only Began so
    // far; it stays one more frame to show its end.
    std::erase_if(s_state.touches, [](const TouchRecord& touch) { return touch.ended && !touch.beganThisFrame; });
    // For a tap kept by the erase above, clearing beganThisFrame makes PhaseOf return its end
    // phase now and lets the next BeginFrame drop it.
    for (TouchRecord& touch : s_state.touches) {
        touch.beganThisFrame = false;
        touch.frameStart = touch.position;
    }
}

void MovePointer(ScreenPoint position) {
    s_state.pointer = position;
    // A drag with button 0 down moves its touch along; without a live touch only the pointer
    // changes.
    if (TouchRecord* touch = FindLiveTouch(POINTER_FINGER_ID)) touch->position = position;
}

void PressPointer(int button) {
    if (button < 0 || button >= POINTER_BUTTON_COUNT) return;
    ButtonState& state = s_state.buttons[static_cast<std::size_t>(button)];
    // Checked here as well as in Press, since a repeated press must not add a second touch with id
    // 0.
    if (state.held) return;
    state.Press();
    // The touch lands at the last known pointer position, so MovePointer must come before the
    // press.
    if (button == 0) BeginTouch(POINTER_FINGER_ID, s_state.pointer);
}

void ReleasePointer(int button) {
    if (button < 0 || button >= POINTER_BUTTON_COUNT) return;
    ButtonState& state = s_state.buttons[static_cast<std::size_t>(button)];
    if (!state.held) return;
    state.Release();
    if (button != 0) return;
    if (TouchRecord* touch = FindLiveTouch(POINTER_FINGER_ID)) EndTouch(*touch, TouchPhase::Ended);
}

void PressKey(Key key) {
    const auto index = static_cast<std::size_t>(key);
    if (index < s_state.keys.size()) s_state.keys[index].Press();
}

void ReleaseKey(Key key) {
    const auto index = static_cast<std::size_t>(key);
    if (index < s_state.keys.size()) s_state.keys[index].Release();
}

// A second down for a finger that is still down counts as a move, which keeps one live record per
// id.
void TouchDown(int fingerId, ScreenPoint position) {
    CheckFedFinger(fingerId);
    if (TouchRecord* touch = FindLiveTouch(fingerId)) {
        touch->position = position;
        return;
    }
    BeginTouch(fingerId, position);
}

void TouchMove(int fingerId, ScreenPoint position) {
    CheckFedFinger(fingerId);
    if (TouchRecord* touch = FindLiveTouch(fingerId)) touch->position = position;
}

void TouchUp(int fingerId, ScreenPoint position) {
    CheckFedFinger(fingerId);
    // A lift for an unknown finger is ignored. The final position is stored first, so the last
    // frame's delta includes it.
    if (TouchRecord* touch = FindLiveTouch(fingerId)) {
        touch->position = position;
        EndTouch(*touch, TouchPhase::Ended);
    }
}

void TouchCancel(int fingerId) {
    CheckFedFinger(fingerId);
    if (TouchRecord* touch = FindLiveTouch(fingerId)) EndTouch(*touch, TouchPhase::Canceled);
}

void SetAcceleration(Acceleration acceleration) { s_state.acceleration = acceleration; }

// Drops everything at once, without up edges or end phases, and turns multi-touch back on.
void Reset() { s_state = InputState{}; }

}  // namespace InputFeed
}  // namespace Engine
