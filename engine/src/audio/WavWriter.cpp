/*
 * Writes interleaved float samples to a WAV file that appears under its real name only when
 * complete. Open creates a hidden temporary file beside the target with a provisional header,
 * Write appends blocks, and Finish rewrites the header with the final sizes and renames the file
 * into place. The first failure is kept in _failure and makes later writes, and Finish, fail.
 * Discard drops an unfinished file and also runs on destruction and before each Open.
 */
#include "engine/audio/WavWriter.h"
#include "RiffBytes.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace Engine {

namespace {

// RIFF sizes are 32-bit; the data chunk must stay below 4 GiB with the header.
constexpr uint64_t MAX_DATA_BYTES = 0xFFFFFFFFull - 64;

using namespace RiffBytes;

// RIFF + fmt (18 bytes, IEEE float) + fact + data header.
constexpr size_t HEADER_BYTES = 12 + 8 + 18 + 8 + 4 + 8;

// Call it straight after the failing call, while errno still belongs to it.
std::string ErrnoText(const char* what, const std::string& path) {
    return std::string(what) + " '" + path + "': " + std::strerror(errno);
}

// A render is an ordinary output file for other people and tools to read;
// the temporary file it starts as is made private, so it gets the usual mode
// here. The umask can only be read by setting it; this runs on the main
// thread while the app starts, before anything else creates files.
mode_t OutputFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    // A umask of 022 leaves 0644, and 077 leaves 0600.
    return static_cast<mode_t>(0644 & ~mask);
}

}  // namespace

WavWriter::~WavWriter() { Discard(); }

bool WavWriter::Open(const std::string& path, int channels, int sampleRate, std::string* error) {
    Discard();
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (channels < 1 || sampleRate < 1) return fail("a WAV file needs channels and a sample rate");
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) return fail("cannot create the folder of '" + path + "': " + ec.message());
    // For out/mix.wav the pattern is out/.mix.wav.tmpXXXXXX. Staying in the target's folder keeps
    // both names on one file system, which rename needs.
    std::string tempName = ".";
    tempName += target.filename().string();
    tempName += ".tmpXXXXXX";
    const fs::path temp = target.parent_path() / tempName;
    const std::string tempText = temp.string();
    // mkstemp writes the chosen name over the X's, so it needs a buffer it may change.
    std::vector<char> name(tempText.begin(), tempText.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) return fail(ErrnoText("cannot create a file beside", path));
    if (fchmod(fd, OutputFileMode()) != 0) {
        const std::string message = ErrnoText("cannot set the mode of", name.data());
        ::close(fd);
        std::remove(name.data());
        return fail(message);
    }
    // On success the stream owns the descriptor and fclose closes it; until then each failure path
    // must close it itself.
    _file = fdopen(fd, "wb");
    if (!_file) {
        const std::string message = ErrnoText("cannot write", name.data());
        ::close(fd);
        std::remove(name.data());
        return fail(message);
    }
    _path = path;
    _tempPath = name.data();
    _channels = channels;
    _sampleRate = sampleRate;
    _frames = 0;
    _failure.clear();
    if (!WriteHeader()) {
        const std::string message = _failure;
        Discard();
        return fail(message);
    }
    return true;
}

// Called by Open with zero frames and again by Finish with the final count. Both headers have the
// same length, so the second fits exactly over the first.
bool WavWriter::WriteHeader() {
    const uint64_t dataBytes = _frames * _channels * sizeof(float);
    std::array<uint8_t, HEADER_BYTES> h{};
    uint8_t* p = h.data();
    PutTag(p, "RIFF");
    // The size leaves out the first 8 bytes, giving 50 plus the data. MAX_DATA_BYTES keeps that
    // sum within 32 bits.
    Put32(p, static_cast<uint32_t>(HEADER_BYTES - 8 + dataBytes));
    PutTag(p, "WAVE");
    PutTag(p, "fmt ");
    Put32(p, 18);
    Put16(p, 3);  // IEEE float
    Put16(p, static_cast<uint16_t>(_channels));
    Put32(p, static_cast<uint32_t>(_sampleRate));
    // Bytes per second: 48000 Hz with two channels gives 48000 * 2 * 4 = 384000.
    Put32(p, static_cast<uint32_t>(_sampleRate * _channels * sizeof(float)));
    Put16(p, static_cast<uint16_t>(_channels * sizeof(float)));
    Put16(p, 32);
    // The length of the format extension, which is empty; these two bytes make the chunk 18 long
    // instead of 16.
    Put16(p, 0);
    // Formats other than integer PCM carry their length in frames here.
    PutTag(p, "fact");
    Put32(p, 4);
    Put32(p, static_cast<uint32_t>(_frames));
    PutTag(p, "data");
    Put32(p, static_cast<uint32_t>(dataBytes));
    if (std::fseek(_file, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), _file) != h.size()) {
        _failure = ErrnoText("cannot write", _tempPath);
        return false;
    }
    // Back to the end, so that the next Write appends.
    return std::fseek(_file, 0, SEEK_END) == 0;
}

bool WavWriter::Write(const float* interleaved, size_t frames) {
    if (!_file || !_failure.empty()) return false;
    const size_t count = frames * _channels;
    // Checked before writing, so a block that would pass the limit leaves no part of itself in the
    // file.
    if ((_frames + frames) * _channels * sizeof(float) > MAX_DATA_BYTES) {
        _failure = "the sound for '" + _path + "' outgrew the 4 GiB a WAV file can hold";
        return false;
    }
    size_t written;
    if constexpr (std::endian::native == std::endian::little) {
        written = std::fwrite(interleaved, sizeof(float), count, _file);
    } else {
        // WAV samples are little-endian, so a big-endian machine swaps a copy and leaves the
        // caller's buffer alone.
        std::vector<uint32_t> swapped(count);
        std::memcpy(swapped.data(), interleaved, count * sizeof(float));
        for (uint32_t& w : swapped) w = __builtin_bswap32(w);
        written = std::fwrite(swapped.data(), sizeof(uint32_t), count, _file);
    }
    if (written != count) {
        _failure = ErrnoText("cannot write", _tempPath);
        return false;
    }
    // Counted only once the whole block is written, because the final header is built from this
    // number.
    _frames += frames;
    return true;
}

bool WavWriter::Finish(std::string* error) {
    if (!_file) {
        if (error) *error = "no WAV file is open";
        return false;
    }
    bool ok = _failure.empty() && WriteHeader();
    // The data is forced to disk before the rename, so that a crash cannot leave the real name on
    // a file whose contents never arrived.
    if (ok && (std::fflush(_file) != 0 || fsync(fileno(_file)) != 0)) {
        _failure = ErrnoText("cannot write", _tempPath);
        ok = false;
    }
    // Closed whatever happened before; an error here counts too, since closing may flush, but it
    // does not replace an earlier one.
    if (std::fclose(_file) != 0 && ok) {
        _failure = ErrnoText("cannot write", _tempPath);
        ok = false;
    }
    _file = nullptr;
    if (ok && std::rename(_tempPath.c_str(), _path.c_str()) != 0) {
        _failure = ErrnoText("cannot rename the finished sound to", _path);
        ok = false;
    }
    if (!ok) {
        std::remove(_tempPath.c_str());
        if (error) *error = _failure;
    }
    // Cleared on success and failure alike, so a later Discard finds nothing to remove.
    _tempPath.clear();
    return ok;
}

// May be called at any time, even with nothing open. Nothing at the target path is touched.
void WavWriter::Discard() {
    if (_file) {
        std::fclose(_file);
        _file = nullptr;
    }
    if (!_tempPath.empty()) std::remove(_tempPath.c_str());
    _tempPath.clear();
}

}  // namespace Engine
