// Decoding sound files and bringing them to the mixer's format. Clips are
// converted once, at load, so the mixer only ever adds floats.

#include "engine/audio/AudioClip.h"

#include <SDL.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "engine/AtomicFile.h"
#include "engine/ContentError.h"
#include "engine/audio/Mixer.h"

namespace Engine {

namespace {

// Longer sounds are rejected rather than filling memory: at the mixer's
// format an hour takes 1.4 GB.
constexpr int64_t MAX_MIX_FRAMES = int64_t{Mixer::SAMPLE_RATE} * 3600;
constexpr int MAX_CHANNELS = 8;

std::string LowerExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Runs `frames` frames through one SDL conversion stream, appending to `out`.
// `padFrames` frames of silence follow them: SDL's resampler holds back part
// of its input even when flushed, and the padding pushes it out.
void RunStream(SDL_AudioStream* stream, const uint8_t* data, size_t frames, size_t frameBytes, size_t padFrames,
               std::vector<float>& out, const std::string& file) {
    auto take = [&] {
        const int available = SDL_AudioStreamAvailable(stream);
        if (available <= 0) return;
        const size_t old = out.size();
        out.resize(old + static_cast<size_t>(available) / sizeof(float));
        const int got = SDL_AudioStreamGet(stream, out.data() + old, available);
        out.resize(old + static_cast<size_t>(std::max(got, 0)) / sizeof(float));
    };
    auto put = [&](const void* bytes, size_t n) {
        if (SDL_AudioStreamPut(stream, bytes, static_cast<int>(n * frameBytes)) != 0)
            throw ContentError(file, "", std::string("cannot convert the sound: ") + SDL_GetError());
        take();
    };
    constexpr size_t CHUNK_FRAMES = 1 << 16;
    for (size_t done = 0; done < frames; done += CHUNK_FRAMES)
        put(data + done * frameBytes, std::min(CHUNK_FRAMES, frames - done));
    if (padFrames > 0) {
        const std::vector<uint8_t> silence(padFrames * frameBytes, 0);
        put(silence.data(), padFrames);
    }
    SDL_AudioStreamFlush(stream);
    take();
}

// The mixer's format from any format SDL can convert: first the sample format
// and channels at the sound's own rate, then the rate, on floats, where
// silence is zero.
std::shared_ptr<const AudioClipData> ToMixFormat(const uint8_t* data, size_t bytes, SDL_AudioFormat format,
                                                 int channels, int rate, const std::string& file) {
    auto out = std::make_shared<AudioClipData>();
    const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    const size_t frames = bytes / frameBytes;
    if (frames == 0) throw ContentError(file, "", "the sound has no samples");
    if (static_cast<double>(frames) * Mixer::SAMPLE_RATE / rate > static_cast<double>(MAX_MIX_FRAMES))
        throw ContentError(file, "", "the sound is longer than an hour");
    auto open = [&](SDL_AudioFormat from, int fromChannels, int toRate) {
        SDL_AudioStream* stream = SDL_NewAudioStream(from, static_cast<Uint8>(fromChannels), rate, AUDIO_F32SYS,
                                                     Mixer::CHANNELS, toRate);
        if (!stream) throw ContentError(file, "", std::string("cannot convert the sound: ") + SDL_GetError());
        return std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream*)>(stream, &SDL_FreeAudioStream);
    };

    std::vector<float> stereo;
    if (format == AUDIO_F32SYS && channels == Mixer::CHANNELS) {
        const auto* f = reinterpret_cast<const float*>(data);
        stereo.assign(f, f + frames * Mixer::CHANNELS);
    } else {
        stereo.reserve(frames * Mixer::CHANNELS);
        RunStream(open(format, channels, rate).get(), data, frames, frameBytes, 0, stereo, file);
    }

    if (rate == Mixer::SAMPLE_RATE) {
        out->samples = std::move(stereo);
    } else {
        const size_t wanted = static_cast<size_t>(std::llround(static_cast<double>(frames) * Mixer::SAMPLE_RATE / rate));
        out->samples.reserve((wanted + 8192) * Mixer::CHANNELS);
        RunStream(open(AUDIO_F32SYS, Mixer::CHANNELS, Mixer::SAMPLE_RATE).get(),
                  reinterpret_cast<const uint8_t*>(stereo.data()), stereo.size() / Mixer::CHANNELS,
                  sizeof(float) * Mixer::CHANNELS, 4096, out->samples, file);
        out->samples.resize(std::min(out->samples.size(), wanted * Mixer::CHANNELS));
    }
    out->samples.resize(out->samples.size() / Mixer::CHANNELS * Mixer::CHANNELS);
    out->frames = static_cast<uint32_t>(out->samples.size() / Mixer::CHANNELS);
    if (out->frames == 0) throw ContentError(file, "", "the sound has no samples");
    return out;
}

}  // namespace

struct AudioClipMaker {
    static std::unique_ptr<AudioClip> Make(std::string name, std::shared_ptr<const AudioClipData> data, int samples,
                                           int channels, int frequency) {
        std::unique_ptr<AudioClip> clip(new AudioClip());
        clip->SetName(std::move(name));
        clip->_data = std::move(data);
        clip->_samples = samples;
        clip->_channels = channels;
        clip->_frequency = frequency;
        return clip;
    }
};

std::unique_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    const std::string ext = LowerExtension(file);
    if (ext != ".wav" && ext != ".ogg") throw ContentError(name, "", "not a sound file (expected .wav or .ogg)");
    std::optional<std::string> bytes = ReadWholeFile(name);
    if (!bytes) throw ContentError(name, "", "cannot read the file");
    std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    std::unique_ptr<AudioClip> clip = ext == ".wav" ? LoadWav(view, name) : LoadOgg(view, name);
    clip->SetName(file.stem().string());
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::LoadWav(std::span<const uint8_t> bytes, const std::string& fileName) {
    if (bytes.empty()) throw ContentError(fileName, "", "not a WAV file: the file is empty");
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw ContentError(fileName, "", "the file is too large");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) throw ContentError(fileName, "", std::string("cannot read the file: ") + SDL_GetError());
    SDL_AudioSpec wavFormat{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &buffer, &length))
        throw ContentError(fileName, "", std::string("not a usable WAV file: ") + SDL_GetError());
    struct Free {
        Uint8* b;
        ~Free() { SDL_FreeWAV(b); }
    } owner{buffer};
    if (wavFormat.channels < 1 || wavFormat.channels > MAX_CHANNELS || wavFormat.freq <= 0)
        throw ContentError(fileName, "", "unsupported channel count or sample rate");
    auto data = ToMixFormat(buffer, length, wavFormat.format, wavFormat.channels, wavFormat.freq, fileName);
    const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(wavFormat.format) / 8) * wavFormat.channels;
    return AudioClipMaker::Make(fileName, std::move(data), static_cast<int>(length / frameBytes), wavFormat.channels,
                                wavFormat.freq);
}

std::unique_ptr<AudioClip> AudioClip::LoadOgg(std::span<const uint8_t> bytes, const std::string& fileName) {
    if (bytes.empty()) throw ContentError(fileName, "", "not an Ogg Vorbis file: the file is empty");
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw ContentError(fileName, "", "the file is too large");
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!vorbis)
        throw ContentError(fileName, "", "not a usable Ogg Vorbis file (decoder error " + std::to_string(error) + ")");
    struct Close {
        stb_vorbis* v;
        ~Close() { stb_vorbis_close(v); }
    } owner{vorbis};
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    if (info.channels < 1 || info.channels > MAX_CHANNELS || info.sample_rate < 1000 || info.sample_rate > 384000)
        throw ContentError(fileName, "", "unsupported channel count or sample rate");
    const int channels = info.channels;
    const int rate = static_cast<int>(info.sample_rate);

    std::vector<float> decoded;
    constexpr int CHUNK_FRAMES = 4096;
    std::vector<float> chunk(static_cast<size_t>(CHUNK_FRAMES) * channels);
    const int64_t maxSourceFrames = MAX_MIX_FRAMES * rate / Mixer::SAMPLE_RATE;
    for (;;) {
        const int got = stb_vorbis_get_samples_float_interleaved(vorbis, channels, chunk.data(), CHUNK_FRAMES * channels);
        if (got <= 0) break;
        decoded.insert(decoded.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(got) * channels);
        if (static_cast<int64_t>(decoded.size() / channels) > maxSourceFrames)
            throw ContentError(fileName, "", "the sound is longer than an hour");
    }
    if (decoded.empty()) throw ContentError(fileName, "", "the Ogg Vorbis stream has no samples");
    const int frames = static_cast<int>(decoded.size() / channels);
    auto data = ToMixFormat(reinterpret_cast<const uint8_t*>(decoded.data()), decoded.size() * sizeof(float),
                            AUDIO_F32SYS, channels, rate, fileName);
    return AudioClipMaker::Make(fileName, std::move(data), frames, channels, rate);
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::span<const float> interleaved, int channels,
                                                  int frequency) {
    if (channels < 1 || channels > MAX_CHANNELS) throw std::invalid_argument("a clip has 1 to 8 channels");
    if (frequency < 1000 || frequency > 384000) throw std::invalid_argument("a clip's frequency is 1000 to 384000 Hz");
    if (interleaved.empty() || interleaved.size() % channels != 0)
        throw std::invalid_argument("a clip needs whole frames of samples");
    auto data = ToMixFormat(reinterpret_cast<const uint8_t*>(interleaved.data()), interleaved.size() * sizeof(float),
                            AUDIO_F32SYS, channels, frequency, name);
    const int frames = static_cast<int>(interleaved.size() / channels);
    return AudioClipMaker::Make(std::move(name), std::move(data), frames, channels, frequency);
}

}  // namespace Engine
