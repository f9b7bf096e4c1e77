/*
 * Encodes RGBA pixels as a PNG in memory and writes the file only once encoding has succeeded.
 * WritePng checks its arguments, lets stb_image_write deliver the bytes through AppendPngBytes,
 * then passes them to WriteFileAtomically. Failures return false, with a reason if the caller gave
 * an error string.
 */
#include "engine/PngWriter.h"

#include "engine/AtomicFile.h"

#include <climits>
#include <cstdint>
#include <new>
#include <string>

#include <stb_image_write.h>

namespace Engine {

namespace {

struct PngBuffer {
    std::string bytes;
    bool outOfMemory = false;
};

// Called from C code: an exception must not unwind through it.
void AppendPngBytes(void* context, void* data, int size) {
    auto* buffer = static_cast<PngBuffer*>(context);
    // After one failed append later chunks are dropped, as the data already has a gap.
    if (buffer->outOfMemory || size <= 0) return;
    try {
        buffer->bytes.append(static_cast<const char*>(data), static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        buffer->outOfMemory = true;
    }
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba,
              int strideBytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot write PNG " + path + ": " + why;
        return false;
    };

    if (path.empty()) return fail("empty path");
    if (width <= 0 || height <= 0)
        return fail("bad size " + std::to_string(width) + "x" + std::to_string(height));
    if (!rgba) return fail("no pixels");
    // The encoder keeps its filtered rows (width * 4 + 1 bytes each) in one int-sized
    // buffer; anything larger would overflow inside it.
    const int64_t rowBytes = int64_t{width} * 4;
    // A 16384 x 16384 image needs 1,073,758,208 bytes and passes; at 32768 x 16384 it is
    // 2,147,500,032, above INT_MAX, and is refused.
    if ((rowBytes + 1) * height > INT_MAX)
        return fail("image too large " + std::to_string(width) + "x" + std::to_string(height));
    // Zero means tightly packed rows. The limit above ensures that the cast fits.
    if (strideBytes == 0) strideBytes = static_cast<int>(rowBytes);
    if (strideBytes < rowBytes)
        return fail("stride " + std::to_string(strideBytes) + " is shorter than a row (" +
                    std::to_string(rowBytes) + " bytes)");

    PngBuffer buffer;
    const int ok = stbi_write_png_to_func(AppendPngBytes, &buffer, width, height, 4, rgba, strideBytes);
    // Tested first, because the callback returns nothing and the encoder may report success
    // despite lost bytes.
    if (buffer.outOfMemory) return fail("out of memory");
    if (!ok || buffer.bytes.empty()) return fail("encoding failed");

    std::string writeError;
    if (!WriteFileAtomically(path, buffer.bytes, &writeError)) return fail(writeError);
    return true;
}

}  // namespace Engine
