#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace Engine {

// A clip's sound as the mixer plays it: interleaved stereo float at the
// mixer's rate. Never changed once made, so the audio thread can read it while
// the main thread holds it; it lives as long as the clip or a voice playing it.
struct AudioClipData {
    std::vector<float> samples;
    uint32_t frames = 0;
};

// A sound asset. Loaded from WAV (8/16/24/32-bit PCM or float, through SDL's
// reader) or Ogg Vorbis, or made from samples; converted once to the mixer's
// format. length(), samples(), channels() and frequency() describe the sound
// as it was given (its own rate and channel count).
class AudioClip : public Object {
public:
    static constexpr const char* TYPE_NAME = "Engine.AudioClip";

    // By the file's extension (".wav" or ".ogg"). Throws ContentError naming
    // the file for one that is missing, unreadable or not a usable sound.
    static std::unique_ptr<AudioClip> LoadFile(const std::filesystem::path& file);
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

    // What the mixer plays.
    const std::shared_ptr<const AudioClipData>& mixData() const { return _data; }

private:
    AudioClip() = default;

    std::shared_ptr<const AudioClipData> _data;
    int _samples = 0;
    int _channels = 0;
    int _frequency = 0;

    friend struct AudioClipMaker;
};

}  // namespace Engine
