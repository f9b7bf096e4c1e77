/*
 * Translates between Key values, their text names and SDL2 keycodes. One table of canonical names
 * serves both directions: KeyFromName searches it and KeyName indexes it by the key's numeric
 * value, which is why its order is checked against the enum at compile time. A second table holds
 * further spellings that are accepted as input but never given back. KeyFromSdlKeycode leans on
 * the same order, since it reaches letters, digits and function keys by adding an offset to the
 * first of each run. The tables are constant, so no call depends on an earlier one.
 */
#include "engine/Key.h"

#include <SDL2/SDL_keycode.h>

#include <array>
#include <cctype>

namespace Engine {
namespace {

struct NamedKey {
    std::string_view name;
    Key key;
};

// Canonical names first, in enum order, so KeyName can index this table.
constexpr std::array<NamedKey, KEY_COUNT - 1> CANONICAL_NAMES{{
    {"space", Key::Space}, {"escape", Key::Escape}, {"return", Key::Return},
    {"backspace", Key::Backspace}, {"tab", Key::Tab}, {"delete", Key::Delete},
    {"insert", Key::Insert}, {"home", Key::Home}, {"end", Key::End},
    {"pageup", Key::PageUp}, {"pagedown", Key::PageDown},
    {"up", Key::Up}, {"down", Key::Down}, {"left", Key::Left}, {"right", Key::Right},
    {"a", Key::A}, {"b", Key::B}, {"c", Key::C}, {"d", Key::D}, {"e", Key::E},
    {"f", Key::F}, {"g", Key::G}, {"h", Key::H}, {"i", Key::I}, {"j", Key::J},
    {"k", Key::K}, {"l", Key::L}, {"m", Key::M}, {"n", Key::N}, {"o", Key::O},
    {"p", Key::P}, {"q", Key::Q}, {"r", Key::R}, {"s", Key::S}, {"t", Key::T},
    {"u", Key::U}, {"v", Key::V}, {"w", Key::W}, {"x", Key::X}, {"y", Key::Y},
    {"z", Key::Z},
    {"0", Key::Num0}, {"1", Key::Num1}, {"2", Key::Num2}, {"3", Key::Num3},
    {"4", Key::Num4}, {"5", Key::Num5}, {"6", Key::Num6}, {"7", Key::Num7},
    {"8", Key::Num8}, {"9", Key::Num9},
    {"f1", Key::F1}, {"f2", Key::F2}, {"f3", Key::F3}, {"f4", Key::F4},
    {"f5", Key::F5}, {"f6", Key::F6}, {"f7", Key::F7}, {"f8", Key::F8},
    {"f9", Key::F9}, {"f10", Key::F10}, {"f11", Key::F11}, {"f12", Key::F12},
    {"leftshift", Key::LeftShift}, {"rightshift", Key::RightShift},
    {"leftcontrol", Key::LeftControl}, {"rightcontrol", Key::RightControl},
    {"leftalt", Key::LeftAlt}, {"rightalt", Key::RightAlt},
}};

// Also catches a missing row: the array would be filled up with zero-valued keys, and a zero at
// any index but 0 fails the comparison. A new key therefore needs its row at the same position as
// in the enum.
constexpr bool CanonicalTableMatchesEnum() {
    for (std::size_t i = 0; i < CANONICAL_NAMES.size(); ++i) {
        if (static_cast<std::size_t>(CANONICAL_NAMES[i].key) != i) return false;
    }
    return true;
}
static_assert(CanonicalTableMatchesEnum(), "CANONICAL_NAMES must follow the order of enum Key");

// Searched only after the canonical names. Names without a side, such as "shift", mean the left
// key, and KeyName turns "esc" back into "escape".
constexpr NamedKey ALIASES[] = {
    {"esc", Key::Escape}, {"back", Key::Escape}, {"enter", Key::Return},
    {"del", Key::Delete}, {"pgup", Key::PageUp}, {"pgdn", Key::PageDown},
    {"num0", Key::Num0}, {"num1", Key::Num1}, {"num2", Key::Num2}, {"num3", Key::Num3},
    {"num4", Key::Num4}, {"num5", Key::Num5}, {"num6", Key::Num6}, {"num7", Key::Num7},
    {"num8", Key::Num8}, {"num9", Key::Num9},
    {"shift", Key::LeftShift}, {"lshift", Key::LeftShift}, {"rshift", Key::RightShift},
    {"ctrl", Key::LeftControl}, {"control", Key::LeftControl}, {"lctrl", Key::LeftControl},
    {"rctrl", Key::RightControl},
    {"alt", Key::LeftAlt}, {"lalt", Key::LeftAlt}, {"ralt", Key::RightAlt},
};

// Longer than any name above; longer input cannot match and is not copied.
constexpr std::size_t MAX_NAME_LENGTH = 16;

}  // namespace

// Ignores case but nothing else: the whole name must match, so spaces around it make it unknown.
std::optional<Key> KeyFromName(std::string_view name) {
    // This bound also keeps the copy below within buffer, so it must stay ahead of the loop.
    if (name.empty() || name.size() > MAX_NAME_LENGTH) return std::nullopt;
    char buffer[MAX_NAME_LENGTH];
    for (std::size_t i = 0; i < name.size(); ++i) {
        // tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the cast to unsigned char.
        buffer[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    }
    const std::string_view lower(buffer, name.size());
    for (const NamedKey& entry : CANONICAL_NAMES) {
        if (entry.name == lower) return entry.key;
    }
    for (const NamedKey& entry : ALIASES) {
        if (entry.name == lower) return entry.key;
    }
    return std::nullopt;
}

std::string_view KeyName(Key key) {
    const auto index = static_cast<std::size_t>(key);
    // Any value past the end of the table, not just one particular key, becomes "unknown".
    if (index < CANONICAL_NAMES.size()) return CANONICAL_NAMES[index].name;
    return "unknown";
}

// The offsets are sound because the table check pins A to Z, Num0 to Num9 and F1 to F12 to
// consecutive values. SDLK_c - SDLK_a is 2, and Key::A + 2 is Key::C.
Key KeyFromSdlKeycode(int sdlKeycode) {
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (sdlKeycode - SDLK_a));
    }
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Num0) + (sdlKeycode - SDLK_0));
    }
    // SDL numbers F1..F12 consecutively (they come from consecutive scancodes).
    if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (sdlKeycode - SDLK_F1));
    }
    // Several codes may share a key: both returns and the keypad's enter become Return, and the
    // Android back button becomes Escape. Keypad digits have no case here and end up as Unknown.
    switch (sdlKeycode) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_RETURN: return Key::Return;
    case SDLK_RETURN2: return Key::Return;
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    default: return Key::Unknown;
    }
}

}  // namespace Engine
