#include "game/shell/UtilsNumber.h"

#include <cmath>
#include <cstdio>

namespace Game {

namespace {

// "{0:0.##}": at most two decimals, trailing zeros and a bare point dropped.
std::string UpToTwoDecimals(double number) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", number);
    std::string out = text;
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
    if (out == "-0") out = "0";
    return out;
}

std::string Unit(int k) {
    if (k < 5) return UtilsNumber::units.at(k);
    const int n = k - 5;
    return {static_cast<char>(UtilsNumber::charA + n / 26), static_cast<char>(UtilsNumber::charA + n % 26)};
}

}  // namespace

std::string UtilsNumber::Format(float value) {
    // Infinities and NaN have no power of 1000; they are written as they are.
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    if (value < minValueFormat) {
        char text[64];
        std::snprintf(text, sizeof text, "%.0f", std::nearbyint(static_cast<double>(value)));
        return text;
    }
    int k = static_cast<int>(std::floor(std::log(static_cast<double>(value)) / std::log(1000.0)));
    // The quotient of logarithms can land a hair off a whole power.
    if (std::pow(1000.0, k + 1) <= value) ++k;
    if (std::pow(1000.0, k) > value) --k;
    // The float constant 0.01 lies a hair below the hundredth, as the shown number does.
    const double shown = std::floor(value / std::pow(1000.0, k) * 100.0) * static_cast<double>(0.01f);
    return UpToTwoDecimals(shown) + Unit(k);
}

}  // namespace Game
