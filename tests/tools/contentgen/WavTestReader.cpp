/*
 * Loads a whole file into a string and walks its RIFF chunks by offset, taking the format from
 * "fmt " and the samples from "data". Other chunks are skipped. A file that breaks a checked rule
 * ends in a runtime_error that names it, not in partial data.
 */
#include "WavTestReader.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Each byte goes through unsigned char first: where char is signed, 0xFF would otherwise widen to
// 0xFFFFFFFF and swamp the other bytes.
uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

}  // namespace

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot open");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

WavData ReadWav(const std::filesystem::path& file) {
    const std::string b = ReadBytes(file);
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error(file.string() + ": not a WAV file");
    // The RIFF size leaves out its own 8-byte header, so a file of 144 bytes must say 136.
    if (U32(b, 4) + 8 != b.size()) throw std::runtime_error(file.string() + ": RIFF size does not match the file");
    WavData w;
    bool haveFormat = false, haveData = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const uint32_t size = U32(b, at + 4);
        if (at + 8 + size > b.size()) throw std::runtime_error(file.string() + ": chunk runs past the end");
        if (id == "fmt ") {
            if (U16(b, at + 8) != 1) throw std::runtime_error(file.string() + ": not PCM");
            w.channels = U16(b, at + 10);
            w.sampleRate = static_cast<int>(U32(b, at + 12));
            w.bitsPerSample = U16(b, at + 22);
            haveFormat = true;
        } else if (id == "data") {
            // The sample width is known only from "fmt ", so that chunk has to come before the
            // data.
            if (!haveFormat || w.bitsPerSample != 16) throw std::runtime_error(file.string() + ": not 16-bit data");
            // Little-endian on every machine this builds on.
            std::vector<int16_t> pcm(size / 2);
            std::memcpy(pcm.data(), b.data() + at + 8, pcm.size() * 2);
            w.samples.resize(pcm.size());
            const int16_t* from = pcm.data();
            float* to = w.samples.data();
            for (size_t i = 0, n = pcm.size(); i < n; ++i) to[i] = from[i] / 32768.0f;
            haveData = true;
        }
        // Chunks start at even offsets: one of 5 bytes takes 8 + 5 + 1 = 14, though its size field
        // still says 5.
        at += 8 + size + (size & 1);
    }
    if (!haveData) throw std::runtime_error(file.string() + ": no data chunk");
    return w;
}
