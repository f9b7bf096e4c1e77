/*
 * Turns a float or a double into text through one template, so a float is shortened at its own
 * precision and not at a double's.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace Korvel::Detail {

namespace {

template <class T>
std::string ShortestText(T value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (error != std::errc()) return "0";
    std::string text(buffer, end);
    // 1e+20 becomes 1e20; 1e-07 has no plus and stays as it is.
    if (const auto plus = text.find("e+"); plus != std::string::npos) text.erase(plus + 1, 1);
    return text;
}

}  // namespace

std::string FloatText(float value) { return ShortestText(value); }
std::string DoubleText(double value) { return ShortestText(value); }

}  // namespace Korvel::Detail
