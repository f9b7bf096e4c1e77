/*
 * Makes text fit to show on one line by escaping control characters and malformed UTF-8, while
 * other characters pass through unchanged. PrintableText handles ASCII itself and asks
 * Utf8SequenceLength about each byte from 0x80 up.
 */
#include "engine/PrintableText.h"

#include <cstdint>
#include <cstdio>

namespace Engine {

namespace {

void AppendHexByte(std::string& out, unsigned char byte) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
    out += buffer;
}

// Length of the well-formed UTF-8 sequence at the start of `text` (overlong
// forms, surrogates and values past U+10FFFF rejected), or 0.
size_t Utf8SequenceLength(std::string_view text, uint32_t& codePoint) {
    // The text must not be empty; the caller's loop ensures that. codePoint is meaningful only
    // when the result is not 0.
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 0;
    uint32_t min = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // The minimum catches overlong forms that the lead byte lets through: E0 80 80 decodes to 0,
    // below 0x800.
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte == '\n') out += "\\n";
            else if (byte == '\t') out += "\\t";
            else if (byte == '\r') out += "\\r";
            else if (byte < 0x20 || byte == 0x7F) AppendHexByte(out, byte);
            else out += static_cast<char>(byte);
            ++i;
            continue;
        }
        uint32_t codePoint = 0;
        const size_t length = Utf8SequenceLength(text.substr(i), codePoint);
        if (length == 0) {
            // Only one byte is consumed, so a valid character right after a broken sequence
            // survives: E2 41 gives "\xe2A".
            AppendHexByte(out, byte);
            ++i;
        } else if (codePoint <= 0x9F) {
            // C1 controls: some terminals take U+009B as the start of a command.
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(codePoint));
            out += buffer;
            i += length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace Engine
