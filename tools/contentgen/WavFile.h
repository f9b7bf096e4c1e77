#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace ContentGen {

// Writes 16-bit PCM WAV (interleaved `channels`). The file is written beside
// the target and renamed over it, so a reader never sees half of one; missing
// folders are made. Throws std::runtime_error naming the file on failure.
void WriteWav16(const std::filesystem::path& file, const std::vector<int16_t>& interleaved, int channels,
                int sampleRate);

}  // namespace ContentGen
