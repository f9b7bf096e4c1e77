// A mix recorded in the real game, headless and scripted, against the
// offline render of the same session, and a recording a killed game left
// behind, repaired when the stage next opens.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Wraps a path as one shell word; a quote inside is closed, escaped and reopened.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct GameRun {
    // Remains -1 if the game did not start or did not exit by itself.
    int status = -1;
    std::string output;
};

GameRun RunGame(const std::string& args) {
    const std::string cmd = Quote(BEATSTAGE_BINARY) + " " + args + " 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    // Waits for the game to end, so files it wrote can be read once RunGame returns.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Reads four bytes, lowest first, by shifting them in from the highest down: A0 0F 00 00 gives
// 4000. The cast keeps bytes above 7F from being sign-extended. The caller must make sure that
// four bytes are there.
uint32_t U32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

// The chunks of a RIFF WAVE file: tag -> (offset of the body, size the header gives).
std::map<std::string, std::pair<size_t, uint32_t>> Chunks(const std::string& b) {
    std::map<std::string, std::pair<size_t, uint32_t>> out;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return out;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = U32(b, at + 4);
        out[b.substr(at, 4)] = {at + 8, size};
        // Chunk bodies are padded to an even length, and the pad byte is not part of the stated
        // size: a body of 3 bytes moves on by 8 + 3 + 1 = 12.
        at += 8 + size + (size & 1);
    }
    return out;
}

template <class T>
std::vector<T> DataOf(const std::string& b) {
    const auto chunks = Chunks(b);
    const auto data = chunks.find("data");
    if (data == chunks.end()) return {};
    // The division drops an incomplete last element. The bytes are copied because their place in
    // the string need not be aligned for T.
    std::vector<T> out(data->second.second / sizeof(T));
    std::memcpy(out.data(), b.data() + data->second.first, out.size() * sizeof(T));
    return out;
}

class MixRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("beatstage-mix-" + std::to_string(getpid()));
        fs::remove_all(_dir);
        // The mixes folder is made up front because the test puts a broken recording there before
        // the game first runs.
        fs::create_directories(_dir / "mixes");
    }
    void TearDown() override { fs::remove_all(_dir); }
    fs::path _dir;
};

TEST_F(MixRecordingTest, TheRecordingIsTheOfflineRenderSampleForSampleAndAKilledOneIsRepaired) {
    // What a game killed while recording leaves: the header's sizes a
    // second behind the frames on disk, and half a frame at the end.
    std::string killed(44, '\0');
    const unsigned char header[44] = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                      16, 0, 0, 0, 1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0, 0xEE, 2, 0,
                                      4, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
    std::memcpy(killed.data(), header, 44);
    // 1000 whole frames of 4 bytes and 2 bytes of another, 4002 in all, of which the repair should
    // keep 4000.
    killed += std::string(1000 * 4 + 2, '\x11');
    const fs::path left = _dir / "mixes" / "mix-2023-12-31_23-59-00.wav";
    std::ofstream(left, std::ios::binary) << killed;

    const fs::path offline = _dir / "offline.wav";
    const fs::path script = fs::path(BEATSTAGE_BINARY).parent_path() / "content" / "scripts" / "game-record-mix.input";
    // A single run does everything: it repairs the old file, records a new mix and writes the
    // offline render, so recording and render come from the same session.
    const GameRun run = RunGame("--headless --seed 4 --script " + Quote(script.string()) + " --data-dir " +
                            Quote(_dir.string()) + " --audio-out " + Quote(offline.string()));
    ASSERT_EQ(run.status, 0) << run.output;

    const std::string repaired = ReadBytes(left);
    ASSERT_EQ(repaired.size(), 44u + 4000u) << "the cut-off frame is dropped";
    // The RIFF size counts everything after its own first 8 bytes: 4044 - 8 = 4036.
    EXPECT_EQ(U32(repaired, 4), 36u + 4000u);
    EXPECT_EQ(U32(repaired, 40), 4000u);
    EXPECT_NE(run.output.find(left.string()), std::string::npos) << "the repair is named in the log\n" << run.output;

    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.output, m, std::regex("mix saved: '([^']+)', (\\d+) frames from output sample (\\d+)")))
        << run.output;
    const fs::path mix = m[1].str();
    // The log's start position lines the recording up with the render. The length may differ from
    // 240000 by 1600, which is two game frames of 800 samples.
    const long frames = std::stol(m[2].str()), first = std::stol(m[3].str());
    EXPECT_EQ(mix.parent_path(), _dir / "mixes");
    EXPECT_TRUE(std::regex_match(mix.filename().string(), std::regex(R"(mix-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.wav)")))
        << mix;
    // From the press to the second press: 300 frames of 1/60 s.
    EXPECT_NEAR(frames, 5 * 48000, 1600);

    const std::string mixBytes = ReadBytes(mix);
    const auto fmt = Chunks(mixBytes).at("fmt ");
    // One 32-bit read covers two 16-bit fields: the format, 1 for PCM, in the low half and the
    // channel count in the high half. The bits per sample are likewise the high half at offset 12.
    EXPECT_EQ(U32(mixBytes, fmt.first) & 0xffff, 1u);
    EXPECT_EQ(U32(mixBytes, fmt.first) >> 16, 2u);
    EXPECT_EQ(U32(mixBytes, fmt.first + 4), 48000u);
    EXPECT_EQ(U32(mixBytes, fmt.first + 12) >> 16, 16u);
    const std::vector<int16_t> recorded = DataOf<int16_t>(mixBytes);
    const std::vector<float> rendered = DataOf<float>(ReadBytes(offline));
    // Frames are stereo, so each holds two interleaved values; both size checks must stop the
    // test, or the loop below could read past the render.
    ASSERT_EQ(recorded.size(), static_cast<size_t>(frames) * 2);
    ASSERT_GE(rendered.size(), static_cast<size_t>(first + frames) * 2);
    size_t differ = 0, loud = 0;
    for (size_t i = 0; i < recorded.size(); ++i) {
        // The start counts frames and i counts single values: with first 800, i = 3 is compared
        // with rendered value 1603.
        const float x = rendered[static_cast<size_t>(first) * 2 + i];
        // Repeats the conversion expected of the recorder, so equality can be exact: 1.2 is
        // clamped to 1 and gives 32767, and -1 gives -32767.
        const auto expected = static_cast<int16_t>(std::lrint(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
        // The counter rises only on a mismatch; it counts them all but prints just the first five.
        if (recorded[i] != expected && differ++ < 5)
            ADD_FAILURE() << "sample " << i << ": recorded " << recorded[i] << ", rendered " << expected;
        loud += std::abs(recorded[i]) > 1000;
    }
    EXPECT_EQ(differ, 0u);
    // Silence would match silence, so more than one value in twenty must be clearly audible for
    // the comparison to mean something.
    EXPECT_GT(loud, recorded.size() / 20) << "the stage was playing while it recorded";
}

}  // namespace
