#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/MixerTap.h"
#include "engine/audio/SampleRing.h"

namespace Engine {

// What one recording came to.
struct MixRecording {
    std::string path;
    // The output sample the file's first frame was rendered as (-1: none came).
    int64_t firstSample = -1;
    int64_t frames = 0;
    // Frames left out because the writer fell behind by a whole ring.
    uint64_t overrunFrames = 0;
    bool reachedLimit = false;
    // Empty when everything that came was written.
    std::string error;
};

// Records the mixer's output into a 16-bit stereo WAV at 48 kHz, each sample
// the mixed value times 32767, rounded to the nearest integer.
//
// The rendering thread only converts into a ring (OnMixed); a writer thread
// of the recorder's own empties it into the file. A full ring drops the
// buffer whole and counts it; the main thread reads the count.
//
// The file is written in place, not aside: whatever was recorded must be
// there if the game is killed. Its header's sizes are brought up to date
// every second, so a killed recording is a valid WAV of all but its last
// second, and RepairFolder at the next start brings in that second too.
//
// Open/Start, Close/Stop and the accessors belong to the main thread.
class MixRecorder final : public MixerTap {
public:
    static constexpr int SAMPLE_RATE = 48000;
    static constexpr int CHANNELS = 2;
    static constexpr size_t HEADER_BYTES = 44;
    // About 5.5 s of sound: how long the writer may stall (a slow disk) before anything is lost.
    static constexpr size_t RING_FRAMES = size_t{1} << 18;
    static constexpr int64_t HEADER_EVERY_FRAMES = SAMPLE_RATE;
    static constexpr int MAX_NAME_TRIES = 1000;

    MixRecorder() = default;
    ~MixRecorder() override;
    MixRecorder(const MixRecorder&) = delete;
    MixRecorder& operator=(const MixRecorder&) = delete;

    // Creates `folder`/`stem`.wav, or the first of `stem`-2.wav, `stem`-3.wav,
    // ... that does not exist yet (an existing file is never replaced), and
    // starts the writer. At most `maxFrames` frames are kept. False with
    // `error` set when no file could be made.
    bool Open(const std::string& folder, const std::string& stem, int64_t maxFrames, std::string* error);
    // Open, and the audio output's buffers come in (AudioSystem::SetOutputTap).
    bool Start(const std::string& folder, const std::string& stem, int64_t maxFrames, std::string* error);
    // Lets go of the audio output (when Start took it), writes what is left
    // and the final header, and closes the file. Nothing when not open.
    MixRecording Stop();

    // Rendering thread.
    void OnMixed(const float* interleaved, uint32_t frames, int64_t firstFrame) override;

    bool isOpen() const { return _fd >= 0; }
    const std::string& path() const { return _path; }
    // Any thread.
    int64_t framesCaptured() const { return _captured.load(std::memory_order_acquire); }
    uint64_t overrunFrames() const { return _overrun.load(std::memory_order_relaxed); }
    bool reachedLimit() const { return _limitReached.load(std::memory_order_acquire); }

    // Gives each of our WAV files in `folder` whose header does not cover its
    // data (a game killed while recording) the sizes of the whole frames it
    // holds. Returns the paths repaired; other files are left alone.
    static std::vector<std::string> RepairFolder(const std::string& folder);
    // One file: true when it needed repair and was repaired.
    static bool RepairFile(const std::string& path, std::string* error = nullptr);

private:
    void WriterLoop();
    bool WriteHeader(int64_t frames);

    int _fd = -1;
    std::string _path;
    bool _tapped = false;
    int64_t _maxFrames = 0;
    std::unique_ptr<SampleRing> _ring;
    std::thread _writer;
    std::mutex _wakeMutex;
    std::condition_variable _wake;
    bool _stop = false;  // under _wakeMutex
    // Writer thread until joined.
    int64_t _written = 0;
    std::string _failure;
    // Rendering thread writes, others read.
    std::atomic<int64_t> _captured{0};
    std::atomic<int64_t> _firstSample{-1};
    std::atomic<uint64_t> _overrun{0};
    std::atomic<bool> _limitReached{false};
};

}  // namespace Engine
