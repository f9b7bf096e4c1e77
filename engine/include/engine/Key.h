#pragma once

#include <optional>
#include <string_view>

namespace Engine {

// Keyboard keys the engine reports. Keys the platform sends that are not in
// this list arrive as Unknown, so game code never sees a raw platform code.
enum class Key {
    Space, Escape, Return, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
    Up, Down, Left, Right,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Unknown,  // keep last: KEY_COUNT depends on it
};

inline constexpr int KEY_COUNT = static_cast<int>(Key::Unknown) + 1;

// Case-insensitive. Accepts the canonical names KeyName returns ("space", "a",
// "0", "f1", "leftshift") and common aliases ("esc", "enter", "ctrl", "num0").
// "back" is Escape because the phone's back button arrives as Escape.
// "unknown" and anything unrecognised give nullopt.
std::optional<Key> KeyFromName(std::string_view name);

// Canonical lowercase name; round-trips through KeyFromName for every key but Unknown.
std::string_view KeyName(Key key);

// Takes an SDL keycode (SDLK_...). Letters and digits are layout keycodes, so
// the key labelled "A" is Key::A whatever its position on the keyboard.
Key KeyFromSdlKeycode(int sdlKeycode);

}  // namespace Engine
