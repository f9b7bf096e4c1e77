/*
 * Offers two unrelated helpers: one builds a random pronounceable name from consonant and vowel
 * pairs, the other tells whether any current touch is over the user interface.
 */
#include "game/shell/UtilGame.h"

#include <array>
#include <cctype>
#include <chrono>
#include <random>

#include "engine/Input.h"
#include "engine/ui/EventSystem.h"

namespace Game {

namespace {

// "l" is listed twice, so it comes up twice as often as the others.
constexpr std::array<const char*, 22> CONSONANTS = {"b", "c", "d", "f", "g", "h", "j", "k", "l", "m", "l",
                                                    "n", "p", "q", "r", "s", "sh", "zh", "t", "v", "w", "x"};
constexpr std::array<const char*, 7> VOWELS = {"a", "e", "i", "o", "u", "ae", "y"};

template <size_t N>
const char* Pick(const std::array<const char*, N>& list, std::mt19937& rng) {
    // Both bounds of the distribution are inclusive, hence N - 1.
    return list[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

}  // namespace

std::string UtilGame::GenerateName(int len) {
    std::mt19937 rng(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::string name = Pick(CONSONANTS, rng);
    // Capitalises the whole first consonant, so "sh" becomes "SH".
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    name += Pick(VOWELS, rng);
    // One pair is already in place, and each turn adds another. A len of 5 runs for 2 and 4 and
    // gives three pairs: six letters, or more when "sh", "zh" or "ae" is picked. A len of 2 or
    // less still gives one pair.
    for (int count = 2; count < len; count += 2) {
        name += Pick(CONSONANTS, rng);
        name += Pick(VOWELS, rng);
    }
    return name;
}

bool UtilGame::CheckTouchUI() {
    for (int i = 0; i < Engine::Input::TouchCount(); ++i)
        if (Engine::EventSystem::IsPointerOverUi(Engine::Input::GetTouch(i).fingerId)) return true;
    return false;
}

}  // namespace Game
