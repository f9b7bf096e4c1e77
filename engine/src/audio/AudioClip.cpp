// Decoding sound files and bringing them to the mixer's format. Clips are
// converted once, at load, to 16-bit stereo at the mixer's rate, so the mixer
// only scales and adds. Sixteen bits is what the content is authored in; a
// float source is rounded to it once.

#include "engine/audio/AudioClip.h"

#include <SDL.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "engine/AtomicFile.h"
#include "engine/ContentError.h"
#include "engine/Log.h"
#include "engine/audio/Mixer.h"
#include "ClipReadAhead.h"

namespace Engine {

// Scales by 32768 and rounds: 0.5 gives 16384 and -1.0 gives -32768. 1.0 would give 32768, one
// more than 16 bits can hold, so the second clamp brings it to 32767.
int16_t AudioClipData::Quantize(float value) {
    // NaN differs from itself. It has to be caught here, because clamping would let it through to
    // the rounding.
    if (!(value == value)) return 0;  // NaN
    const float scaled = std::clamp(value, -1.0f, 1.0f) * 32768.0f;
    return static_cast<int16_t>(std::clamp(std::lrint(scaled), -32768L, 32767L));
}

namespace {

// Bytes of samples alive in all shared clip data. Relaxed order is enough, as it is a plain tally
// that no other memory access depends on.
std::atomic<int64_t> s_residentBytes{0};

// Counts the samples while anyone holds them; the last holder may be a voice
// slot that lets go well after the clip did.
std::shared_ptr<const AudioClipData> Share(AudioClipData&& data) {
    // Trimmed before counting, so that the spare room left by conversion is neither kept nor
    // counted.
    data.samples.shrink_to_fit();
    // Capacity and not size, since that is what the memory takes: 96000 samples count as 192000
    // bytes. The deleter captures this number and so subtracts exactly what was added.
    const auto bytes = static_cast<int64_t>(data.samples.capacity() * sizeof(int16_t));
    s_residentBytes.fetch_add(bytes, std::memory_order_relaxed);
    return std::shared_ptr<const AudioClipData>(new AudioClipData(std::move(data)), [bytes](const AudioClipData* d) {
        s_residentBytes.fetch_sub(bytes, std::memory_order_relaxed);
        delete d;
    });
}

// Longer sounds are rejected rather than filling memory: at the mixer's
// format an hour takes 0.7 GB.
constexpr int64_t MAX_MIX_FRAMES = int64_t{Mixer::SAMPLE_RATE} * 3600;
constexpr int MAX_CHANNELS = 8;

// Turns ".WAV" into ".wav". The lambda takes unsigned char because tolower is undefined for
// negative values, which a plain char can hold.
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
    // Collects whatever the stream has ready. SDL counts in bytes, so 800 available bytes make
    // room for 200 floats; the second resize trims to what was really delivered, and an error,
    // reported as a negative count, adds nothing.
    auto take = [&] {
        const int available = SDL_AudioStreamAvailable(stream);
        if (available <= 0) return;
        const size_t old = out.size();
        out.resize(old + static_cast<size_t>(available) / sizeof(float));
        const int got = SDL_AudioStreamGet(stream, out.data() + old, available);
        out.resize(old + static_cast<size_t>(std::max(got, 0)) / sizeof(float));
    };
    // Output is taken after each put, so the stream does not pile up the whole converted sound
    // beside the copy in out.
    auto put = [&](const void* bytes, size_t n) {
        if (SDL_AudioStreamPut(stream, bytes, static_cast<int>(n * frameBytes)) != 0)
            throw ContentError(file, "", std::string("cannot convert the sound: ") + SDL_GetError());
        take();
    };
    // Chunks keep the byte count within the int SDL takes: at 8 channels of 32 bits a chunk is
    // 65536 * 32, about 2 million bytes. A sound of 70000 frames goes in as 65536 and then 4464.
    constexpr size_t CHUNK_FRAMES = 1 << 16;
    for (size_t done = 0; done < frames; done += CHUNK_FRAMES)
        put(data + done * frameBytes, std::min(CHUNK_FRAMES, frames - done));
    if (padFrames > 0) {
        // Zero bytes are silence for floats and signed samples but not for unsigned 8-bit ones.
        // Padding is requested only for the float stage of ToMixFormat, so this holds.
        const std::vector<uint8_t> silence(padFrames * frameBytes, 0);
        put(silence.data(), padFrames);
    }
    // Without the flush the stream would keep its last input waiting for more, and the sound would
    // lose its tail.
    SDL_AudioStreamFlush(stream);
    take();
}

// Floats in [-1, 1] to the 16-bit samples the mixer keeps.
std::vector<int16_t> Quantized(const std::vector<float>& floats) {
    std::vector<int16_t> out(floats.size());
    std::transform(floats.begin(), floats.end(), out.begin(), &AudioClipData::Quantize);
    return out;
}

// The mixer's format from any format SDL can convert. 16-bit sound at the
// mixer's rate is taken as it is (mono doubled to both sides); anything else
// goes through floats, where silence is zero: first the sample format and
// channels at the sound's own rate, then the rate, then rounded to 16 bits.
std::shared_ptr<const AudioClipData> ToMixFormat(const uint8_t* data, size_t bytes, SDL_AudioFormat format,
                                                 int channels, int rate, const std::string& file) {
    // Callers have checked that channels and rate are above zero; both are divided by below.
    AudioClipData out;
    const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    // Rounds down, so a partial frame at the end is dropped: 1001 bytes of 16-bit stereo, at 4
    // bytes a frame, make 250 frames.
    const size_t frames = bytes / frameBytes;
    if (frames == 0) throw ContentError(file, "", "the sound has no samples");
    // Measured in the mixer's frames, as that is what will be held in memory, and in doubles so
    // that the product cannot overflow.
    if (static_cast<double>(frames) * Mixer::SAMPLE_RATE / rate > static_cast<double>(MAX_MIX_FRAMES))
        throw ContentError(file, "", "the sound is longer than an hour");

    if (format == AUDIO_S16SYS && rate == Mixer::SAMPLE_RATE && channels <= Mixer::CHANNELS) {
        out.samples.resize(frames * Mixer::CHANNELS);
        if (channels == Mixer::CHANNELS) {
            std::memcpy(out.samples.data(), data, frames * frameBytes);
        } else {
            for (size_t i = 0; i < frames; ++i) {
                int16_t v;
                // Copied bytewise, because data is a plain byte pointer with no promise of
                // alignment for int16_t.
                std::memcpy(&v, data + i * frameBytes, sizeof v);
                out.samples[2 * i] = out.samples[2 * i + 1] = v;
            }
        }
        out.frames = static_cast<uint32_t>(frames);
        return Share(std::move(out));
    }

    // Opens a stream from the sound's own rate to float stereo; passing that same rate as toRate
    // converts format and channels without resampling. The unique_ptr frees the stream also when
    // RunStream throws.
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
        // The temporary stream lives until the end of this statement, so it stays open for the
        // whole of RunStream.
        RunStream(open(format, channels, rate).get(), data, frames, frameBytes, 0, stereo, file);
    }

    std::vector<float> mixed;
    if (rate == Mixer::SAMPLE_RATE) {
        mixed = std::move(stereo);
    } else {
        // The exact length the result should have: 1000 frames at half the mixer's rate become
        // 2000. The reserve adds room for what the silent padding turns into.
        const size_t wanted = static_cast<size_t>(std::llround(static_cast<double>(frames) * Mixer::SAMPLE_RATE / rate));
        mixed.reserve((wanted + 8192) * Mixer::CHANNELS);
        RunStream(open(AUDIO_F32SYS, Mixer::CHANNELS, Mixer::SAMPLE_RATE).get(),
                  reinterpret_cast<const uint8_t*>(stereo.data()), stereo.size() / Mixer::CHANNELS,
                  sizeof(float) * Mixer::CHANNELS, 4096, mixed, file);
        // Cuts off the padding's output. The min keeps resize from adding zeros should the stream
        // have delivered less than wanted.
        mixed.resize(std::min(mixed.size(), wanted * Mixer::CHANNELS));
    }
    // Drops a lone sample at the end, so that left and right stay paired: 2001 samples become
    // 2000.
    mixed.resize(mixed.size() / Mixer::CHANNELS * Mixer::CHANNELS);
    out.samples = Quantized(mixed);
    out.frames = static_cast<uint32_t>(out.samples.size() / Mixer::CHANNELS);
    // A sound that had frames can still end up with none: a single frame at four times the mixer's
    // rate rounds from 0.25 to 0.
    if (out.frames == 0) throw ContentError(file, "", "the sound has no samples");
    return Share(std::move(out));
}

// What a WAV file's header says, read without its samples.
struct WavHeader {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    // Counted at the file's own rate, not the mixer's.
    int frames = 0;
    // Where the samples start, in bytes from the start of the file. A header that was found has at
    // least the 12 opening bytes before it, so 0 is free to mean "no offset" in a clip.
    uint64_t dataOffset = 0;

    // Lets ReadPlain16 notice that a file has changed since its header was first read.
    bool operator==(const WavHeader&) const = default;
};

// Reads a little-endian number of up to 4 bytes whatever the machine's own byte order, starting
// from the highest byte: 0x10 0x27 gives 0x2710, which is 10000.
uint32_t Le(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Whole reads at given places of a file, with the first block kept: a scene
// names every clip of every mode and opens each one for its header, so this
// is a few system calls per file rather than a stream's setup and a refill of
// its buffer at every seek.
class HeaderReader {
public:
    explicit HeaderReader(const std::filesystem::path& file) : _fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat st {};
        // A file that cannot be opened, or is not a regular file, leaves _ok false; callers check
        // ok() before reading.
        if (_fd < 0 || ::fstat(_fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
        _size = static_cast<uint64_t>(st.st_size);
        _firstBytes = std::min<uint64_t>(_size, sizeof _first);
        _ok = ReadAt(0, _first, _firstBytes);
    }
    ~HeaderReader() {
        // The descriptor is open even when the constructor gave up after the size check, so this
        // tests _fd and not _ok.
        if (_fd >= 0) ::close(_fd);
    }
    // A copy would close the same descriptor a second time.
    HeaderReader(const HeaderReader&) = delete;
    HeaderReader& operator=(const HeaderReader&) = delete;

    bool ok() const { return _ok; }
    uint64_t size() const { return _size; }

    bool Read(uint64_t at, unsigned char* out, size_t count) const {
        // Served from memory when the range lies wholly in the first block. With a full 4096 bytes
        // kept, 8 bytes at 12 are copied, while 8 bytes at 4090 would end at 4098 and go to the
        // file.
        if (at + count <= _firstBytes) {
            std::memcpy(out, _first + at, count);
            return true;
        }
        return ReadAt(at, out, count);
    }

private:
    // Loops because pread may return fewer bytes than asked. It succeeds only with the full count;
    // reaching the end of the file early is a failure.
    bool ReadAt(uint64_t at, unsigned char* out, size_t count) const {
        size_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(_fd, out + done, count - done, static_cast<off_t>(at + done));
            // Interrupted by a signal before anything was read, so the same read is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    int _fd = -1;
    uint64_t _size = 0;
    bool _ok = false;
    unsigned char _first[4096];
    // How much of _first holds bytes of the file; less than the array's size for a short file, and
    // the rest is not set.
    uint64_t _firstBytes = 0;
};

// The header of a plain PCM WAV file (format 1, 8/16/24/32 bits, whole data
// chunk present), or nothing for any other file: those are read whole at once
// so that SDL's reader judges them as before.
std::optional<WavHeader> ReadPlainWavHeader(const std::filesystem::path& file) {
    const HeaderReader in(file);
    if (!in.ok()) return std::nullopt;
    const uint64_t size = in.size();
    // The same limit LoadWav has. It also makes the frame count fit the header's int.
    if (size > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
    unsigned char riff[12];
    // Bytes 4 to 7, the length the file claims for itself, are not looked at; the real file size
    // is used for the limits below.
    if (!in.Read(0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::optional<WavHeader> header;
    int blockAlign = 0;
    // The first chunk follows the 12 opening bytes.
    uint64_t at = 12;
    while (at + 8 <= size) {
        unsigned char chunk[8];
        if (!in.Read(at, chunk, sizeof chunk)) return std::nullopt;
        const uint32_t length = Le(chunk + 4, 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            // Longer format chunks are accepted, but only their first 16 bytes are read.
            if (length < 16 || !in.Read(at + 8, fmt, sizeof fmt)) return std::nullopt;
            const uint32_t tag = Le(fmt, 2), channels = Le(fmt + 2, 2), rate = Le(fmt + 4, 4);
            const uint32_t align = Le(fmt + 12, 2), bits = Le(fmt + 14, 2);
            if (tag != 1 || channels < 1 || channels > MAX_CHANNELS || rate < 1000 || rate > 384000) return std::nullopt;
            // The frame size must agree with the other fields: 2 channels of 16 bits need 4. This
            // also guarantees that blockAlign is not zero when the data chunk is divided by it.
            if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || align != channels * bits / 8) return std::nullopt;
            header = WavHeader{static_cast<int>(channels), static_cast<int>(rate), static_cast<int>(bits), 0, 0};
            blockAlign = static_cast<int>(align);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format has to come before the samples, and a data chunk that claims more than
            // the file holds is left to the full reader.
            if (!header || at + 8 + length > size) return std::nullopt;
            // Rounds down to whole frames: 10 bytes at 4 a frame give 2.
            const uint64_t frames = length / static_cast<uint32_t>(blockAlign);
            if (frames == 0 || static_cast<double>(frames) * Mixer::SAMPLE_RATE / header->rate > static_cast<double>(MAX_MIX_FRAMES))
                return std::nullopt;
            header->frames = static_cast<int>(frames);
            header->dataOffset = at + 8;
            return header;
        }
        at += 8 + length + (length & 1);
    }
    return std::nullopt;
}

// The samples of a file whose header says 16-bit at the mixer's rate, read
// straight into the mixer's format; nothing when the file says otherwise now.
std::shared_ptr<const AudioClipData> ReadPlain16(const std::filesystem::path& file, const WavHeader& expected) {
    const std::optional<WavHeader> header = ReadPlainWavHeader(file);
    // A changed file may have another length or layout, and then the caller's stored numbers no
    // longer describe it.
    if (!header || !(*header == expected)) return nullptr;
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(header->dataOffset));
    AudioClipData out;
    out.frames = static_cast<uint32_t>(header->frames);
    // Sized for stereo in both cases. A mono file fills just the first half, and the loop below
    // spreads it out.
    out.samples.resize(size_t{out.frames} * Mixer::CHANNELS);
    const auto bytes = static_cast<std::streamsize>(size_t{out.frames} * header->channels * sizeof(int16_t));
    // A short read gives nothing, and Load goes on to its next way of getting the samples.
    if (!in.read(reinterpret_cast<char*>(out.samples.data()), bytes)) return nullptr;
    if (header->channels == 1)  // doubled in place, from the back
        for (size_t i = out.frames; i-- > 0;) out.samples[2 * i] = out.samples[2 * i + 1] = out.samples[i];
    return Share(std::move(out));
}

// True when the bytes in the file are already what the mixer keeps, apart from doubling mono. WAV
// samples are little-endian, so the machine has to be as well.
bool IsPlain16AtMixRate(const WavHeader& h) {
    return h.bits == 16 && h.rate == Mixer::SAMPLE_RATE && h.channels <= Mixer::CHANNELS && SDL_BYTEORDER == SDL_LIL_ENDIAN;
}

}  // namespace

// Puts a clip together for the loaders below. The sample count, channels and frequency describe
// the source sound, while data is in the mixer's format; null data makes a clip whose samples are
// still to be loaded.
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

// Reads and decodes the whole file before returning, and throws ContentError for anything that
// cannot be used.
std::unique_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    const std::string ext = LowerExtension(file);
    if (ext != ".wav" && ext != ".ogg") throw ContentError(name, "", "not a sound file (expected .wav or .ogg)");
    std::optional<std::string> bytes = ReadWholeFile(name);
    if (!bytes) throw ContentError(name, "", "cannot read the file");
    // The view borrows from bytes. Both decoders copy what they keep into the clip's own data, so
    // nothing points here after the return.
    std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    std::unique_ptr<AudioClip> clip = ext == ".wav" ? LoadWav(view, name) : LoadOgg(view, name);
    // The decoders name the clip by its full path, for their messages; here "sounds/hit.wav"
    // becomes "hit".
    clip->SetName(file.stem().string());
    // Remembered so that Load can fetch the samples again after an Unload.
    clip->_file = file;
    return clip;
}

// For a plain WAV only the header is read and the clip comes back without samples, which Load
// brings in later. Other files are decoded here and now, so their errors show at this point.
std::unique_ptr<AudioClip> AudioClip::OpenFile(const std::filesystem::path& file) {
    if (LowerExtension(file) == ".wav")
        if (std::optional<WavHeader> header = ReadPlainWavHeader(file)) {
            std::unique_ptr<AudioClip> clip =
                AudioClipMaker::Make(file.stem().string(), nullptr, header->frames, header->channels, header->rate);
            clip->_file = file;
            // A set offset is the mark for the direct read in LoadAhead and Load. Plain files in
            // another format or rate do not get it and are converted through LoadFile.
            if (IsPlain16AtMixRate(*header)) clip->_plainDataOffset = header->dataOffset;
            return clip;
        }
    return LoadFile(file);
}

// Starts reading the samples in the background, for clips that need no conversion. It does nothing
// when they are present, already being read, or known to fail; Load picks up the result.
void AudioClip::LoadAhead() {
    if (_data || _ahead || _file.empty() || _loadFailed || _plainDataOffset == 0) return;
    // The worker gets copies of what it needs, never the clip itself.
    _ahead = ClipReadAhead::Start([file = _file, expected = WavHeader{_channels, _frequency, 16, _samples, _plainDataOffset}] {
        return ReadPlain16(file, expected);
    });
}

// Tries the cheapest source first: samples already held, then the background read, then a direct
// read, then a full decode. Returns false when the clip has no file or an earlier attempt failed.
bool AudioClip::Load() {
    if (_data) return true;
    if (_file.empty() || _loadFailed) return false;
    // The exchange empties _ahead whatever Take returns, so a read that gave nothing is not asked
    // again and the ways below get their turn.
    if (_ahead)
        if (auto data = std::exchange(_ahead, nullptr)->Take()) {
            _data = std::move(data);
            return true;
        }
    // The common case, content's own 16-bit files: one read, no conversion.
    if (_plainDataOffset > 0)
        if (auto data = ReadPlain16(_file, WavHeader{_channels, _frequency, 16, _samples, _plainDataOffset})) {
            _data = std::move(data);
            return true;
        }
    try {
        std::unique_ptr<AudioClip> fresh = LoadFile(_file);
        // Only the samples are taken over; the clip's name, length, channels and frequency stay as
        // they were when it was opened.
        _data = std::move(fresh->_data);
        return true;
    } catch (const ContentError& e) {
        // Remembered so that a bad file is tried and logged once, not at every attempt to play it.
        _loadFailed = true;
        Log::Error(std::string("sound '") + name() + "' cannot be played: " + e.what());
        return false;
    }
}

// Gives up the clip's own share of the samples. If something else still holds them, they stay in
// memory, and in the resident count, until that holder lets go.
void AudioClip::Unload() {
    _ahead.reset();
    if (canUnload()) _data.reset();
}

int64_t AudioClip::residentSampleBytes() { return s_residentBytes.load(std::memory_order_relaxed); }

std::unique_ptr<AudioClip> AudioClip::LoadWav(std::span<const uint8_t> bytes, const std::string& fileName) {
    if (bytes.empty()) throw ContentError(fileName, "", "not a WAV file: the file is empty");
    // SDL takes the size as an int, so a larger one would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw ContentError(fileName, "", "the file is too large");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) throw ContentError(fileName, "", std::string("cannot read the file: ") + SDL_GetError());
    SDL_AudioSpec wavFormat{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close rw itself, on failure too, so no path here has to.
    if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &buffer, &length))
        throw ContentError(fileName, "", std::string("not a usable WAV file: ") + SDL_GetError());
    // Frees SDL's buffer on every way out, including a throw from ToMixFormat.
    struct Free {
        Uint8* b;
        ~Free() { SDL_FreeWAV(b); }
    } owner{buffer};
    // Has to come before ToMixFormat, which divides by the frame size and by the rate.
    if (wavFormat.channels < 1 || wavFormat.channels > MAX_CHANNELS || wavFormat.freq <= 0)
        throw ContentError(fileName, "", "unsupported channel count or sample rate");
    auto data = ToMixFormat(buffer, length, wavFormat.format, wavFormat.channels, wavFormat.freq, fileName);
    const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(wavFormat.format) / 8) * wavFormat.channels;
    // Length in the source's own frames: 400000 bytes of 16-bit stereo are 100000.
    return AudioClipMaker::Make(fileName, std::move(data), static_cast<int>(length / frameBytes), wavFormat.channels,
                                wavFormat.freq);
}

// Decodes to floats piece by piece and passes the whole to ToMixFormat, which brings it to the
// mixer's channels and rate and rounds it once.
std::unique_ptr<AudioClip> AudioClip::LoadOgg(std::span<const uint8_t> bytes, const std::string& fileName) {
    if (bytes.empty()) throw ContentError(fileName, "", "not an Ogg Vorbis file: the file is empty");
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw ContentError(fileName, "", "the file is too large");
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!vorbis)
        throw ContentError(fileName, "", "not a usable Ogg Vorbis file (decoder error " + std::to_string(error) + ")");
    // Closes the decoder also when one of the checks below throws.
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
    // The one-hour limit in the source's own frames. At the highest accepted rate, 384000, that is
    // about 1.38 billion, so the frame count still fits an int.
    const int64_t maxSourceFrames = MAX_MIX_FRAMES * rate / Mixer::SAMPLE_RATE;
    for (;;) {
        // The last argument counts floats over all channels, but the result counts frames, so it
        // is multiplied by channels when the samples are appended. Zero means the stream has
        // ended.
        const int got = stb_vorbis_get_samples_float_interleaved(vorbis, channels, chunk.data(), CHUNK_FRAMES * channels);
        if (got <= 0) break;
        decoded.insert(decoded.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(got) * channels);
        // Checked inside the loop, so that a very long stream is stopped early and not first
        // decoded to its end.
        if (static_cast<int64_t>(decoded.size() / channels) > maxSourceFrames)
            throw ContentError(fileName, "", "the sound is longer than an hour");
    }
    if (decoded.empty()) throw ContentError(fileName, "", "the Ogg Vorbis stream has no samples");
    const int frames = static_cast<int>(decoded.size() / channels);
    auto data = ToMixFormat(reinterpret_cast<const uint8_t*>(decoded.data()), decoded.size() * sizeof(float),
                            AUDIO_F32SYS, channels, rate, fileName);
    return AudioClipMaker::Make(fileName, std::move(data), frames, channels, rate);
}

// Makes a clip from samples in memory. It has no file, so Load cannot bring its samples back once
// they are gone. Bad arguments are the calling code's error and raise invalid_argument, while a
// sound that is too long still raises ContentError from ToMixFormat.
std::unique_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::span<const float> interleaved, int channels,
                                                  int frequency) {
    if (channels < 1 || channels > MAX_CHANNELS) throw std::invalid_argument("a clip has 1 to 8 channels");
    if (frequency < 1000 || frequency > 384000) throw std::invalid_argument("a clip's frequency is 1000 to 384000 Hz");
    // Five floats for two channels are refused, since the last frame would lack a side.
    if (interleaved.empty() || interleaved.size() % channels != 0)
        throw std::invalid_argument("a clip needs whole frames of samples");
    // The name stands in for a file in error messages, so it is used here before it is moved into
    // the clip.
    auto data = ToMixFormat(reinterpret_cast<const uint8_t*>(interleaved.data()), interleaved.size() * sizeof(float),
                            AUDIO_F32SYS, channels, frequency, name);
    const int frames = static_cast<int>(interleaved.size() / channels);
    return AudioClipMaker::Make(std::move(name), std::move(data), frames, channels, frequency);
}

}  // namespace Engine
