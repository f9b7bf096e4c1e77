#pragma once

#include <map>
#include <string>

namespace Game {

// Big numbers written short with a unit letter: 12345 is "12.34K".
class UtilsNumber {
public:
    UtilsNumber() = delete;

    static inline const int charA = 'a';
    static inline const std::string strFormat = "{0:0.##}{1}";
    static inline const float minValueFormat = 10000;
    static inline const std::map<int, std::string> units = {{0, ""}, {1, "K"}, {2, "M"}, {3, "B"}, {4, "T"}};

    // Below minValueFormat: the whole number nearest to `value` (halves to the
    // even one). From there: the value in its power of 1000, cut (not rounded)
    // to two decimals with trailing zeros dropped, and the unit: K, M, B, T,
    // then two letters aa, ab, ... az, ba, ...
    static std::string Format(float value);
};

}  // namespace Game
