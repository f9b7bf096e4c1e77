/*
 * Converts text to and from the form used in URL query strings: a space becomes a plus, and
 * control bytes, bytes from 0x7F up and the listed punctuation become a percent sign and two
 * lowercase hex digits. A table built at compile time decides which bytes are escaped. Decoding
 * reverses both steps and takes hex digits in either case.
 */
#include "engine/UrlEscape.h"

#include <array>

namespace Engine {

namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

constexpr std::array<bool, 256> MakeEscapeTable() {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b) {
        table[b] = b < 0x20 || b >= 0x7F;
    }
    // Both % and + must be listed: a literal plus leaves as %2b, so decoding does not turn it into
    // a space.
    for (unsigned char c : std::string_view("\"@&;:<>=?'/\\!#%+$,{}|^[]`")) {
        table[c] = true;
    }
    return table;
}

constexpr std::array<bool, 256> MUST_ESCAPE = MakeEscapeTable();

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string UrlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') {
            out += '+';
        } else if (MUST_ESCAPE[byte]) {
            out += '%';
            out += HEX_DIGITS[byte >> 4];
            out += HEX_DIGITS[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

std::string UrlUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
            continue;
        }
        // "%41" gives 4 and 1, so 0x41, 'A'. A cut-off "%4" or a non-hex "%zz" is copied through
        // unchanged.
        if (c == '%' && text.size() - i >= 3) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>((high << 4) | low);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace Engine
