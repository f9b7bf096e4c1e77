// Sound files to clips: the WAV formats SDL reads, Ogg Vorbis, generated
// sounds, the Resources loaders, and files that are not sounds at all.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/ContentError.h"
#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/audio/AudioSource.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

void Put(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A PCM WAV file; `samples` are raw values, interleaved.
std::string PcmWav(int bits, int channels, int rate, const std::vector<int>& samples, uint16_t formatTag = 1) {
    std::string data;
    for (int s : samples) Put(data, static_cast<uint32_t>(s), bits / 8);
    std::string w = "RIFF";
    Put(w, static_cast<uint32_t>(36 + data.size()), 4);
    w += "WAVEfmt ";
    Put(w, 16, 4);
    Put(w, formatTag, 2);
    Put(w, static_cast<uint32_t>(channels), 2);
    Put(w, static_cast<uint32_t>(rate), 4);
    Put(w, static_cast<uint32_t>(rate * channels * bits / 8), 4);
    Put(w, static_cast<uint32_t>(channels * bits / 8), 2);
    Put(w, static_cast<uint32_t>(bits), 2);
    w += "data";
    Put(w, static_cast<uint32_t>(data.size()), 4);
    return w + data;
}

class AudioClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetFileEnabled(false);
        _dir = fs::temp_directory_path() / ("audio-clip-test-" + std::to_string(getpid()));
        fs::create_directories(_dir);
    }
    void TearDown() override {
        World::instance().Reset();
        fs::remove_all(_dir);
        Log::SetFileEnabled(true);
    }
    fs::path Write(const std::string& name, const std::string& bytes) {
        fs::path p = _dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path _dir;
};

TEST_F(AudioClipTest, WavFormatsBecomeStereoAt48kHz) {
    struct Case {
        int bits, channels, rate;
    };
    const std::vector<Case> cases = {
        {8, 1, 22050}, {8, 2, 44100}, {8, 2, 48000},   {16, 1, 22050},
        {16, 1, 44100}, {16, 2, 44100}, {16, 1, 48000}, {16, 2, 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + "-bit, " + std::to_string(c.channels) + " ch, " + std::to_string(c.rate));
        // A tenth of a second of a steady level: left +0.5, right -0.25.
        const int frames = c.rate / 10;
        const int left = c.bits == 8 ? 192 : 16384;
        const int right = c.bits == 8 ? 96 : -8192;
        std::vector<int> samples;
        for (int i = 0; i < frames; ++i) {
            samples.push_back(left);
            if (c.channels == 2) samples.push_back(right);
        }
        auto clip = AudioClip::LoadFile(Write("tone.wav", PcmWav(c.bits, c.channels, c.rate, samples)));

        EXPECT_EQ(clip->samples(), frames);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_DOUBLE_EQ(clip->length(), 0.1);
        EXPECT_EQ(clip->name(), "tone");
        const AudioClipData& mix = *clip->mixData();
        EXPECT_EQ(mix.frames, 4800u) << "the same duration at the mixer's rate";
        ASSERT_EQ(mix.samples.size(), size_t{mix.frames} * 2);
        // Away from the edges, where resampling rings.
        const size_t mid = mix.frames / 2;
        const float tolerance = c.rate == 48000 ? 1e-6f : 0.01f;
        EXPECT_NEAR(mix.At(2 * mid), 0.5f, tolerance);
        EXPECT_NEAR(mix.At(2 * mid + 1), c.channels == 2 ? -0.25f : 0.5f, tolerance) << "mono plays on both sides";
    }
}

TEST_F(AudioClipTest, FilesThatAreNotSoundsGiveContentErrorsNamingThem) {
    const std::string good = PcmWav(16, 1, 48000, std::vector<int>(480, 1000));
    struct Case {
        const char* name;
        std::string bytes;
        bool create = true;
    };
    const std::vector<Case> cases = {
        {"empty.wav", ""},
        {"text.wav", "this is not a sound at all, just some words in a file"},
        {"truncated.wav", good.substr(0, 30)},
        {"compressed.wav", PcmWav(16, 1, 48000, std::vector<int>(480, 1), 0x55)},
        {"silent.wav", PcmWav(16, 1, 48000, {})},
        {"zero-rate.wav", PcmWav(16, 1, 0, std::vector<int>(480, 1))},
        {"empty.ogg", ""},
        {"text.ogg", "OggS but then nothing that a decoder could use, at all"},
        {"wav-named.ogg", good},
        {"sound.mp3", good},
        {"missing.wav", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = c.create ? Write(c.name, c.bytes) : _dir / c.name;
        try {
            AudioClip::LoadFile(file);
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
    }
}

TEST_F(AudioClipTest, GeneratedSoundsAreCheckedAndConverted) {
    const std::vector<float> mono(441, 0.25f);
    auto clip = AudioClip::FromSamples("beep", mono, 1, 44100);
    EXPECT_EQ(clip->samples(), 441);
    EXPECT_DOUBLE_EQ(clip->length(), 0.01);
    EXPECT_EQ(clip->mixData()->frames, 480u);

    // At the mixer's rate only rounding to 16 bits happens: to nearest, and
    // full scale is clamped rather than wrapped.
    const std::vector<float> stereo = {0.1f, -0.1f, 1.0f, -1.0f, 2.0f, 0.5f / 32768};
    auto exact = AudioClip::FromSamples("pair", stereo, 2, 48000);
    EXPECT_EQ(exact->mixData()->samples, (std::vector<int16_t>{3277, -3277, 32767, -32768, 32767, 0}));
    EXPECT_FALSE(exact->canUnload());
    exact->Unload();
    EXPECT_TRUE(exact->isLoaded()) << "a generated clip has nowhere to read its samples back from";

    EXPECT_THROW(AudioClip::FromSamples("odd", std::vector<float>(3, 0.f), 2, 48000), std::invalid_argument);
    EXPECT_THROW(AudioClip::FromSamples("empty", std::vector<float>{}, 1, 48000), std::invalid_argument);
    EXPECT_THROW(AudioClip::FromSamples("rate", mono, 1, 0), std::invalid_argument);
    EXPECT_THROW(AudioClip::FromSamples("channels", mono, 9, 48000), std::invalid_argument);
}

// Content holds many more clips than one screen plays: a plain WAV file is
// opened by its header, read when first needed, and can be let go and read
// again, while the clip (and every handle to it) stays.
// Other chunks may come before the format and the samples: odd lengths are
// padded, and a long one puts the samples' header past the first block the
// header reader takes in.
TEST_F(AudioClipTest, FileClipsFindTheirSamplesPastOtherChunks) {
    std::vector<int> ramp;
    for (int i = 0; i < 2 * 300; ++i) ramp.push_back(i * 50 - 15000);
    const std::string plain = PcmWav(16, 2, 48000, ramp);
    for (const size_t chunkBytes : {size_t{5}, size_t{4090}, size_t{9000}}) {
        std::string extra = "LIST";
        Put(extra, static_cast<uint32_t>(chunkBytes), 4);
        extra += std::string(chunkBytes + (chunkBytes & 1), 'x');
        std::string file = plain.substr(0, 12) + extra + plain.substr(12);
        const uint32_t riffSize = static_cast<uint32_t>(file.size() - 8);
        for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<char>((riffSize >> (8 * i)) & 0xFF);

        auto clip = AudioClip::OpenFile(Write("chunks.wav", file));
        EXPECT_FALSE(clip->isLoaded()) << chunkBytes;  // taken by the header reader
        EXPECT_EQ(clip->samples(), 300) << chunkBytes;
        ASSERT_TRUE(clip->Load()) << chunkBytes;
        ASSERT_EQ(clip->mixData()->frames, 300u);
        for (size_t i = 0; i < ramp.size(); ++i) ASSERT_EQ(clip->mixData()->samples[i], ramp[i]) << chunkBytes << " " << i;
    }
}

TEST_F(AudioClipTest, FileClipsReadTheirSamplesWhenNeededAndCanLetThemGo) {
    const fs::path file = Write("beat.wav", PcmWav(16, 2, 48000, std::vector<int>(2 * 4800, -16384)));
    const int64_t before = AudioClip::residentSampleBytes();
    auto clip = AudioClip::OpenFile(file);
    EXPECT_EQ(clip->name(), "beat");
    EXPECT_EQ(clip->samples(), 4800);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_DOUBLE_EQ(clip->length(), 0.1);
    EXPECT_FALSE(clip->isLoaded());
    EXPECT_EQ(AudioClip::residentSampleBytes(), before);

    ASSERT_TRUE(clip->Load());
    EXPECT_EQ(clip->mixData()->frames, 4800u);
    EXPECT_EQ(clip->mixData()->At(0), -0.5f);
    EXPECT_EQ(AudioClip::residentSampleBytes(), before + 4800 * 2 * 2);

    // A voice's hold outlives the clip's.
    std::shared_ptr<const AudioClipData> held = clip->mixData();
    clip->Unload();
    EXPECT_FALSE(clip->isLoaded());
    EXPECT_EQ(clip->mixData(), nullptr);
    EXPECT_EQ(AudioClip::residentSampleBytes(), before + 4800 * 2 * 2);
    held.reset();
    EXPECT_EQ(AudioClip::residentSampleBytes(), before);

    // Read the short way, mono still plays on both sides, frame for frame.
    std::vector<int> ramp;
    for (int i = 0; i < 480; ++i) ramp.push_back(i * 64 - 16000);
    auto mono = AudioClip::OpenFile(Write("mono.wav", PcmWav(16, 1, 48000, ramp)));
    ASSERT_TRUE(mono->Load());
    ASSERT_EQ(mono->mixData()->frames, 480u);
    for (int i = 0; i < 480; ++i) {
        ASSERT_EQ(mono->mixData()->samples[2 * i], ramp[i]) << i;
        ASSERT_EQ(mono->mixData()->samples[2 * i + 1], ramp[i]) << i;
    }

    // Files the header reader does not take are read whole at once, as LoadFile does.
    auto mono8 = AudioClip::OpenFile(Write("mono8.wav", PcmWav(8, 1, 22050, std::vector<int>(2205, 192))));
    EXPECT_TRUE(mono8->isLoaded() || mono8->Load());
    EXPECT_THROW(AudioClip::OpenFile(Write("junk.wav", "RIFF not really")), ContentError);

    // The file gone bad after opening: no sound, one error, no retry on every play.
    std::vector<std::string> errors;
    const int sink = Log::AddSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    Write("beat.wav", "no longer a sound");
    EXPECT_FALSE(clip->Load());
    EXPECT_FALSE(clip->Load());
    Log::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("beat"), std::string::npos) << errors[0];
}

// Read ahead on a worker, a clip's samples are the ones Load would read; they
// reach the clip only when Load takes them, and given up they are freed.
TEST_F(AudioClipTest, ClipsReadAheadAreTheSamplesLoadReadsAndGoWhenGivenUp) {
    std::vector<std::unique_ptr<AudioClip>> clips;
    std::vector<std::vector<int>> wanted;
    for (int i = 0; i < 24; ++i) {
        // Some large enough that a worker is still at one when it is taken.
        std::vector<int> samples(i % 4 == 0 ? 2 * 96000 : 2 * 480);
        for (size_t k = 0; k < samples.size(); ++k) samples[k] = static_cast<int>((k * 37 + i * 1001) % 65536) - 32768;
        clips.push_back(AudioClip::OpenFile(Write("ahead" + std::to_string(i) + ".wav", PcmWav(16, 2, 48000, samples))));
        wanted.push_back(std::move(samples));
    }
    const int64_t before = AudioClip::residentSampleBytes();
    for (auto& clip : clips) {
        clip->LoadAhead();
        EXPECT_TRUE(clip->isLoadingAhead());
        // Nothing the mixer could see until Load takes it.
        EXPECT_FALSE(clip->isLoaded());
    }
    // Taken at once, whether a worker has begun, finished or not yet started each.
    for (size_t i = 0; i < clips.size(); ++i) {
        ASSERT_TRUE(clips[i]->Load()) << i;
        EXPECT_FALSE(clips[i]->isLoadingAhead()) << i;
        const std::vector<int16_t>& got = clips[i]->mixData()->samples;
        ASSERT_EQ(got.size(), wanted[i].size()) << i;
        for (size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], wanted[i][k]) << i << " " << k;
        clips[i]->LoadAhead();  // in memory already: nothing to read
        EXPECT_FALSE(clips[i]->isLoadingAhead()) << i;
    }

    // Given up (the press that asked for them slid off): every read ends unseen.
    for (auto& clip : clips) clip->Unload();
    EXPECT_EQ(AudioClip::residentSampleBytes(), before);
    for (auto& clip : clips) clip->LoadAhead();
    for (auto& clip : clips) clip->Unload();
    for (auto& clip : clips) EXPECT_FALSE(clip->isLoaded() || clip->isLoadingAhead());
    // A running read lets its samples go when it ends.
    for (int wait = 0; wait < 500 && AudioClip::residentSampleBytes() != before; ++wait) usleep(2000);
    EXPECT_EQ(AudioClip::residentSampleBytes(), before);
    // A clip dropped with its read still queued or running.
    for (int i = 0; i < 4; ++i) AudioClip::OpenFile(_dir / ("ahead" + std::to_string(i) + ".wav"))->LoadAhead();

    // A file that changed since it was opened is read again by Load, which says what went wrong.
    auto changed = AudioClip::OpenFile(Write("changed.wav", PcmWav(16, 2, 48000, std::vector<int>(2 * 480, 100))));
    Write("changed.wav", PcmWav(16, 2, 48000, std::vector<int>(2 * 960, 200)));
    changed->LoadAhead();
    ASSERT_TRUE(changed->Load());
    EXPECT_EQ(changed->mixData()->samples[0], 200) << "the file as it is now, read by Load itself";
}

// Ogg Vorbis files are made with the system's libsndfile when it is there
// (Debian's is built with Vorbis); the package's headers are not needed.
class OggMaker {
public:
    OggMaker() : _lib(dlopen("libsndfile.so.1", RTLD_NOW)) {
        if (!_lib) return;
        _open = reinterpret_cast<Open>(dlsym(_lib, "sf_open"));
        _write = reinterpret_cast<WriteFloat>(dlsym(_lib, "sf_writef_float"));
        _close = reinterpret_cast<Close>(dlsym(_lib, "sf_close"));
    }
    ~OggMaker() {
        if (_lib) dlclose(_lib);
    }
    bool available() const { return _open && _write && _close; }

    bool Write(const fs::path& file, const std::vector<float>& interleaved, int channels, int rate) {
        Info info{0, rate, channels, FORMAT_OGG | SUBTYPE_VORBIS, 0, 0};
        void* handle = _open(file.c_str(), MODE_WRITE, &info);
        if (!handle) return false;
        const int64_t frames = static_cast<int64_t>(interleaved.size()) / channels;
        const bool ok = _write(handle, interleaved.data(), frames) == frames;
        return _close(handle) == 0 && ok;
    }

private:
    struct Info {
        int64_t frames;
        int samplerate, channels, format, sections, seekable;
    };
    static constexpr int MODE_WRITE = 0x20, FORMAT_OGG = 0x200000, SUBTYPE_VORBIS = 0x0060;
    using Open = void* (*)(const char*, int, Info*);
    using WriteFloat = int64_t (*)(void*, const float*, int64_t);
    using Close = int (*)(void*);
    void* _lib;
    Open _open = nullptr;
    WriteFloat _write = nullptr;
    Close _close = nullptr;
};

TEST_F(AudioClipTest, OggVorbisDecodes) {
    OggMaker maker;
    if (!maker.available()) GTEST_SKIP() << "libsndfile.so.1 is not installed; Ogg decoding is left untested here";
    const int rate = 44100;
    std::vector<float> tone(rate / 2);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * M_PI * 440.0 * i / rate);
    const fs::path file = _dir / "tone.ogg";
    ASSERT_TRUE(maker.Write(file, tone, 1, rate));

    auto clip = AudioClip::LoadFile(file);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), rate);
    EXPECT_EQ(clip->samples(), rate / 2);
    EXPECT_NEAR(clip->length(), 0.5, 1e-9);
    // A lossy codec: compare loudness, not samples. RMS of a 0.5 sine is 0.354.
    const AudioClipData& mix = *clip->mixData();
    EXPECT_EQ(mix.frames, 24000u);
    double sum = 0;
    for (uint32_t i = 0; i < mix.frames; ++i) sum += mix.At(2 * i) * mix.At(2 * i);
    EXPECT_NEAR(std::sqrt(sum / mix.frames), 0.3536, 0.02);
    EXPECT_EQ(mix.samples[2 * 1000], mix.samples[2 * 1000 + 1]);
}

TEST_F(AudioClipTest, ContentNamesClipsBySoundFiles) {
    RegisterAudioLoaders();
    RegisterAudioComponents();
    Write("sounds/beep.wav", PcmWav(16, 2, 48000, std::vector<int>(960, 3000)));
    Write("sounds/broken.wav", "nothing here");
    Write("templates/Speaker.json", R"({"template": {"name": "Speaker", "components": [
        {"type": "Engine.AudioSource", "fields": {"clip": {"asset": "sounds/beep"}, "volume": 0.5, "loop": true,
         "spatialBlend": 1, "minDistance": 2, "maxDistance": 30, "rolloffMode": "Logarithmic"}}]}})");
    Content::SetRoot(_dir);

    auto* beep = Resources::LoadAsset<AudioClip>("sounds/beep");
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->samples(), 480);
    EXPECT_FALSE(beep->isLoaded()) << "read when first played";
    EXPECT_EQ(Resources::LoadAsset<AudioClip>("sounds/broken"), nullptr) << "logged, not thrown";

    World::instance().Reset();
    SceneObject* speaker = Instantiate(Resources::LoadAsset<ObjectTemplate>("templates/Speaker"));
    ASSERT_NE(speaker, nullptr);
    auto* source = speaker->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clip(), beep);
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    EXPECT_TRUE(source->loop());
    EXPECT_FLOAT_EQ(source->spatialBlend(), 1.0f);
    EXPECT_FLOAT_EQ(source->minDistance(), 2.0f);
    EXPECT_FLOAT_EQ(source->maxDistance(), 30.0f);
    EXPECT_EQ(source->rolloffMode(), AudioRolloff::Logarithmic);
    World::instance().Reset();
    Resources::UnloadAll();
}

}  // namespace
