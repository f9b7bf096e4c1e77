#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace Engine {

class ClipReadAhead;

// A clip's sound as the mixer plays it: interleaved stereo 16-bit samples at
// the mixer's rate, half the room of floats; the mixer scales them by
// SAMPLE_SCALE as it adds them up. Never changed once made, so the audio thread
// can read it while the main thread holds it; it lives as long as the clip or
// a voice playing it.
struct AudioClipData {
    static constexpr float SAMPLE_SCALE = 1.0f / 32768.0f;
    std::vector<int16_t> samples;
    uint32_t frames = 0;

    // Sample i as the mixer hears it, in [-1, 1).
    float At(size_t i) const { return samples[i] * SAMPLE_SCALE; }
    // The 16-bit value a float sample is kept as: rounded to nearest, clamped.
    static int16_t Quantize(float value);
};

// A sound asset. Loaded from WAV (8/16/24/32-bit PCM or float, through SDL's
// reader) or Ogg Vorbis, or made from samples; converted once to the mixer's
// format. length(), samples(), channels() and frequency() describe the sound
// as it was given (its own rate and channel count), whether or not its samples
// are in memory.
//
// A clip read from a file can let go of its samples (Unload) and read them
// again when it is next played or asked to Load: the clip itself, and every
// handle to it, stays. Main thread only.
class AudioClip : public Object {
public:
    static constexpr const char* TYPE_NAME = "Engine.AudioClip";

    // By the file's extension (".wav" or ".ogg"). Throws ContentError naming
    // the file for one that is missing, unreadable or not a usable sound.
    static std::unique_ptr<AudioClip> LoadFile(const std::filesystem::path& file);
    // As LoadFile, but a plain PCM WAV file only has its header read now and
    // its samples on the first Load (content holds far more sound than one
    // screen plays). Other files are read at once. Throws as LoadFile does for
    // a header that is not a usable sound.
    static std::unique_ptr<AudioClip> OpenFile(const std::filesystem::path& file);
    static std::unique_ptr<AudioClip> LoadWav(std::span<const uint8_t> bytes, const std::string& fileName);
    static std::unique_ptr<AudioClip> LoadOgg(std::span<const uint8_t> bytes, const std::string& fileName);

    // A generated sound: `interleaved` holds frames of `channels` (1 to 8)
    // float samples at `frequency` Hz (1000 to 384000). Throws
    // std::invalid_argument for other shapes.
    static std::unique_ptr<AudioClip> FromSamples(std::string name, std::span<const float> interleaved, int channels,
                                                  int frequency);

    double length() const { return _frequency > 0 ? static_cast<double>(_samples) / _frequency : 0.0; }
    int samples() const { return _samples; }
    int channels() const { return _channels; }
    int frequency() const { return _frequency; }

    // What the mixer plays; empty while the samples are not in memory.
    const std::shared_ptr<const AudioClipData>& mixData() const { return _data; }

    bool isLoaded() const { return _data != nullptr; }
    // Whether Unload can let the samples go (they can be read back from the file).
    bool canUnload() const { return !_file.empty(); }
    // Brings the samples into memory (reading the file again if they were let
    // go). False when they cannot be had: the file has gone or changed into
    // something that is not a sound, which is logged once as an error.
    bool Load();
    // Begins reading the samples on a worker thread when they are not in
    // memory, so that Load (or a play) finds them read or waits only for the
    // rest. For plain 16-bit WAV files at the mixer's rate, which is what
    // content holds; other files are read by Load as before. Until Load takes
    // them nothing, the mixer included, sees the samples: they arrive whole.
    void LoadAhead();
    // Whether a read begun by LoadAhead waits for Load to take it.
    bool isLoadingAhead() const { return _ahead != nullptr; }
    // Lets go of the samples of a clip read from a file, and gives up a read
    // begun ahead; a voice still playing them keeps its own hold until it
    // ends. A clip made from samples keeps them.
    void Unload();

    // Bytes of clip samples in memory across the process, including those only
    // voices still hold.
    static int64_t residentSampleBytes();

private:
    AudioClip() = default;

    std::shared_ptr<const AudioClipData> _data;
    int _samples = 0;
    int _channels = 0;
    int _frequency = 0;
    std::filesystem::path _file;  // where the samples come back from; empty for generated clips
    // Where a 16-bit file at the mixer's rate keeps its samples, so they are
    // read straight from there; 0 for any other file.
    uint64_t _plainDataOffset = 0;
    bool _loadFailed = false;
    // A read begun by LoadAhead that Load has not taken yet.
    std::shared_ptr<ClipReadAhead> _ahead;

    friend struct AudioClipMaker;
};

}  // namespace Engine
