// The mix recorder on its own: what reaches the file, the names it takes,
// the ten-minute style limit, whole-buffer drops, and a recording cut short
// by a killed process.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/MixRecorder.h"

namespace {

namespace fs = std::filesystem;
using Engine::MixRecorder;

std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

uint32_t U32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

struct Wav {
    uint32_t riffSize = 0, dataSize = 0;
    std::vector<int16_t> samples;  // what the file holds after the header, whole frames or not
};

Wav ReadWav(const fs::path& p) {
    const std::string b = ReadBytes(p);
    Wav w;
    EXPECT_GE(b.size(), MixRecorder::HEADER_BYTES) << p;
    if (b.size() < MixRecorder::HEADER_BYTES) return w;
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32(b, 20) & 0xffff, 1u);       // integer PCM
    EXPECT_EQ(U32(b, 20) >> 16, 2u);          // stereo
    EXPECT_EQ(U32(b, 24), 48000u);
    EXPECT_EQ(U32(b, 32) >> 16, 16u);         // bits
    EXPECT_EQ(b.substr(36, 4), "data");
    w.riffSize = U32(b, 4);
    w.dataSize = U32(b, 40);
    w.samples.resize((b.size() - MixRecorder::HEADER_BYTES) / 2);
    std::memcpy(w.samples.data(), b.data() + MixRecorder::HEADER_BYTES, w.samples.size() * 2);
    return w;
}

void WaitForFileSize(const fs::path& p, uintmax_t size) {
    for (int i = 0; i < 1000 && fs::file_size(p) < size; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A buffer whose every sample is `value`.
std::vector<float> Constant(uint32_t frames, float value) { return std::vector<float>(frames * 2, value); }

class MixRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("beatstage-mixrec-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }
    fs::path _dir;
};

TEST_F(MixRecorderTest, WritesEverySampleScaledAndRoundedWithAMatchingHeader) {
    MixRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(_dir.string(), "mix", 1'000'000, &error)) << error;
    EXPECT_TRUE(fs::exists(_dir / "mix.wav"));
    // Full scale both ways, the rounding either side of a half step, and a
    // long run that crosses the ring's end many times.
    const std::vector<float> edges = {1.0f, -1.0f, 0.5f / 32767, -0.5f / 32767, 1.49f / 32767, 0.25f, -0.75f, 0.0f};
    recorder.OnMixed(edges.data(), 4, 1000);
    const std::vector<float> rest = Constant(700, 0.125f);
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 100; ++i) recorder.OnMixed(rest.data(), 700, 1004 + (round * 100 + i) * 700);
        // Paced as a real output would be: the writer keeps up, nothing is dropped.
        WaitForFileSize(recorder.path(), MixRecorder::HEADER_BYTES + (4 + (round + 1) * 70'000) * 4);
    }
    EXPECT_EQ(recorder.framesCaptured(), 4 + 700'000);
    const Engine::MixRecording done = recorder.Stop();
    EXPECT_EQ(done.error, "");
    EXPECT_EQ(done.path, (_dir / "mix.wav").string());
    EXPECT_EQ(done.firstSample, 1000);
    EXPECT_EQ(done.frames, 4 + 700'000);
    EXPECT_EQ(done.overrunFrames, 0u);
    EXPECT_FALSE(done.reachedLimit);

    const Wav wav = ReadWav(_dir / "mix.wav");
    ASSERT_EQ(wav.samples.size(), static_cast<size_t>(done.frames) * 2);
    EXPECT_EQ(wav.dataSize, wav.samples.size() * 2);
    EXPECT_EQ(wav.riffSize, 36 + wav.dataSize);
    const int16_t expected[] = {32767, -32767, 0, 0, 1, 8192, -24575, 0};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(wav.samples[i], expected[i]) << i;
    for (size_t i = 8; i < wav.samples.size(); ++i) ASSERT_EQ(wav.samples[i], 4096) << i;
}

TEST_F(MixRecorderTest, TakesTheFirstFreeNameAndNeverReplacesAFile) {
    fs::create_directories(_dir);
    std::ofstream(_dir / "mix.wav") << "someone's own file";
    MixRecorder a, b;
    ASSERT_TRUE(a.Open(_dir.string(), "mix", 100, nullptr));
    ASSERT_TRUE(b.Open(_dir.string(), "mix", 100, nullptr));
    EXPECT_EQ(a.path(), (_dir / "mix-2.wav").string());
    EXPECT_EQ(b.path(), (_dir / "mix-3.wav").string());
    a.Stop();
    b.Stop();
    EXPECT_EQ(ReadBytes(_dir / "mix.wav"), "someone's own file");

    // A folder that cannot be made is an error that says where.
    std::ofstream(_dir / "file") << "x";
    MixRecorder c;
    std::string error;
    EXPECT_FALSE(c.Open((_dir / "file" / "mixes").string(), "mix", 100, &error));
    EXPECT_NE(error.find("file/mixes"), std::string::npos) << error;
    EXPECT_FALSE(c.isOpen());
}

TEST_F(MixRecorderTest, StopsTakingFramesAtTheLimitInTheMiddleOfABuffer) {
    MixRecorder recorder;
    ASSERT_TRUE(recorder.Open(_dir.string(), "mix", 1000, nullptr));
    const std::vector<float> buffer = Constant(512, 0.5f);
    recorder.OnMixed(buffer.data(), 512, 0);
    EXPECT_FALSE(recorder.reachedLimit());
    recorder.OnMixed(buffer.data(), 512, 512);
    EXPECT_TRUE(recorder.reachedLimit());
    recorder.OnMixed(buffer.data(), 512, 1024);
    const Engine::MixRecording done = recorder.Stop();
    EXPECT_TRUE(done.reachedLimit);
    EXPECT_EQ(done.frames, 1000);
    EXPECT_EQ(ReadWav(done.path).samples.size(), 2000u);
}

// The producer outruns the writer by far: what is lost is counted, lost in
// whole buffers, and what is kept is in order.
TEST_F(MixRecorderTest, AFullRingDropsWholeBuffersAndCountsThem) {
    MixRecorder recorder;
    ASSERT_TRUE(recorder.Open(_dir.string(), "mix", INT64_MAX, nullptr));
    constexpr uint32_t FRAMES = 4096;
    const int buffers = static_cast<int>(4 * MixRecorder::RING_FRAMES / FRAMES);
    for (int i = 0; i < buffers; ++i) {
        // Each buffer carries its own number.
        const std::vector<float> b = Constant(FRAMES, static_cast<float>(i + 1) / 32767);
        recorder.OnMixed(b.data(), FRAMES, int64_t{i} * FRAMES);
    }
    const Engine::MixRecording done = recorder.Stop();
    EXPECT_EQ(static_cast<uint64_t>(done.frames) + done.overrunFrames, uint64_t{FRAMES} * buffers);
    const Wav wav = ReadWav(done.path);
    ASSERT_EQ(wav.samples.size(), static_cast<size_t>(done.frames) * 2);
    int last = 0;
    for (size_t at = 0; at < wav.samples.size(); at += FRAMES * 2) {
        const int n = wav.samples[at];
        EXPECT_GT(n, last);
        for (size_t i = at; i < at + FRAMES * 2; ++i) ASSERT_EQ(wav.samples[i], n) << "a buffer was cut at " << i;
        last = n;
    }
}

// A child process records and is gone without closing the file, as a killed
// game would be.
TEST_F(MixRecorderTest, AKilledRecordingIsAValidWavUpToItsLastSecondAndIsRepairedInFull) {
    constexpr int64_t FRAMES = 48000 * 5 / 2;  // 2.5 s
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        MixRecorder recorder;
        if (!recorder.Open(_dir.string(), "mix", INT64_MAX, nullptr)) _exit(2);
        const std::vector<float> b = Constant(480, 0.25f);
        for (int64_t done = 0; done < FRAMES; done += 480) recorder.OnMixed(b.data(), 480, done);
        // Long enough for the writer to have written it all; then gone, as by a kill.
        WaitForFileSize(recorder.path(), MixRecorder::HEADER_BYTES + FRAMES * 4);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const fs::path file = _dir / "mix.wav";

    const Wav killed = ReadWav(file);
    ASSERT_EQ(killed.samples.size(), static_cast<size_t>(FRAMES) * 2);
    EXPECT_EQ(killed.riffSize, 36 + killed.dataSize);
    EXPECT_LE(killed.dataSize, killed.samples.size() * 2);
    EXPECT_GE(killed.dataSize, (FRAMES - 48000 - 8192) * 4) << "the header lags more than a second";

    // Half a frame more, as a kill in the middle of a write could leave.
    std::ofstream(file, std::ios::binary | std::ios::app).write("\x01\x02", 2);
    std::ofstream(_dir / "foreign.wav") << "not a recording at all, and not ours to change";
    const std::string foreign = ReadBytes(_dir / "foreign.wav");
    EXPECT_EQ(MixRecorder::RepairFolder(_dir.string()), std::vector<std::string>{file.string()});
    const Wav repaired = ReadWav(file);
    EXPECT_EQ(repaired.samples.size(), static_cast<size_t>(FRAMES) * 2);
    EXPECT_EQ(repaired.dataSize, FRAMES * 4);
    EXPECT_EQ(repaired.riffSize, 36 + repaired.dataSize);
    EXPECT_EQ(ReadBytes(_dir / "foreign.wav"), foreign);
    // A whole file is left as it is.
    EXPECT_TRUE(MixRecorder::RepairFolder(_dir.string()).empty());
    EXPECT_TRUE(MixRecorder::RepairFolder((_dir / "missing").string()).empty());
}

}  // namespace
