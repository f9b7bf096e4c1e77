/*
 * Builds a complete WAV image in memory, header and samples, and hands it to WriteFileAtomically
 * in one piece. Numbers are pushed byte by byte, low byte first as WAV demands, so the output does
 * not depend on the machine's byte order.
 */
#include "WavFile.h"

#include <string>

#include "AtomicWrite.h"

namespace ContentGen {

namespace {

void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

void WriteWav16(const std::filesystem::path& file, const std::vector<int16_t>& interleaved, int channels,
                int sampleRate) {
    const auto dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    std::string bytes;
    bytes.reserve(44 + dataBytes);
    bytes += "RIFF";
    // The RIFF size leaves out its own tag and size field: 44 header bytes minus 8 is 36.
    Put32(bytes, 36 + dataBytes);
    bytes += "WAVEfmt ";
    Put32(bytes, 16);
    Put16(bytes, 1);  // PCM
    Put16(bytes, static_cast<uint16_t>(channels));
    Put32(bytes, static_cast<uint32_t>(sampleRate));
    Put32(bytes, static_cast<uint32_t>(sampleRate * channels * 2));
    Put16(bytes, static_cast<uint16_t>(channels * 2));
    Put16(bytes, 16);
    bytes += "data";
    Put32(bytes, dataBytes);
    for (int16_t s : interleaved) Put16(bytes, static_cast<uint16_t>(s));
    WriteFileAtomically(file, bytes);
}

}  // namespace ContentGen
