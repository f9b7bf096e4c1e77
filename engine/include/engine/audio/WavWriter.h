#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace Engine {

// Streams 32-bit float WAV to disk. The sound goes to a hidden file beside the
// target and takes the target's name only when Finish has written the final
// header, so the target is never a half-written file.
class WavWriter {
public:
    WavWriter() = default;
    // A writer that was not finished throws its partial file away.
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Missing parent folders are created. False with `error` set on failure.
    bool Open(const std::string& path, int channels, int sampleRate, std::string* error = nullptr);
    // `frames` frames of interleaved samples. False once writing has failed;
    // Finish then reports why.
    bool Write(const float* interleaved, size_t frames);
    bool Finish(std::string* error = nullptr);
    void Discard();

    bool isOpen() const { return _file != nullptr; }
    uint64_t framesWritten() const { return _frames; }

private:
    bool WriteHeader();

    std::FILE* _file = nullptr;
    std::string _path, _tempPath, _failure;
    int _channels = 0, _sampleRate = 0;
    uint64_t _frames = 0;
};

}  // namespace Engine
