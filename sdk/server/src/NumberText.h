#pragma once

#include <string>

namespace Korvel::Detail {

// Shortest text that reads back to the same number, in the C locale, with no
// "+" in the exponent: numbers travel unescaped in query strings, where a "+"
// would read as a space. Non-finite values are "NaN", "Infinity", "-Infinity".
std::string FloatText(float value);
std::string DoubleText(double value);

}  // namespace Korvel::Detail
