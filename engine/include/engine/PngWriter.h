#pragma once

#include <cstdint>
#include <string>

namespace Engine {

// Writes 8-bit RGBA pixels (rows top to bottom) as a PNG file. The same pixels always
// give a byte-identical file, so screenshots can be compared as files. The file is
// replaced atomically: readers see the old file or the whole new one, never a part.
// Missing parent folders are created. strideBytes is the distance between row starts
// (0 means tightly packed, width * 4). On failure returns false and, if `error` is
// given, says why.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba,
              int strideBytes, std::string* error = nullptr);

}  // namespace Engine
