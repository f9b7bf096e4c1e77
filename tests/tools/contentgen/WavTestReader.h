#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Reads back the 16-bit PCM files the generator writes, chunk by chunk, so
// that the tests check the files as a player would see them.
struct WavData {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<float> samples;  // interleaved, -1..1
    size_t frames() const { return channels ? samples.size() / channels : 0; }
};

WavData ReadWav(const std::filesystem::path& file);
std::string ReadBytes(const std::filesystem::path& file);
