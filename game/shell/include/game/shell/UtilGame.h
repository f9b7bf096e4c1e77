#pragma once

#include <string>

namespace Game {

class UtilGame {
public:
    UtilGame() = delete;

    // A pronounceable name: a capitalised consonant and a vowel, then more
    // consonant-vowel pairs while fewer than `len` letters' worth of pairs
    // were counted (two per pair). So max(1, ceil(len / 2)) pairs; some
    // entries have two letters, so the name can be longer than `len`.
    static std::string GenerateName(int len);
    // Whether any current touch is over a UI element.
    static bool CheckTouchUI();
};

}  // namespace Game
