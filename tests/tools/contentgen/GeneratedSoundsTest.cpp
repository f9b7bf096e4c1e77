/*
 * Checks the generated sounds from the manifest down to the samples. The fixture writes the set
 * once with seed 1, and the tests read it back through the manifest: first names, order and
 * timing, then the format, edges and level of the clips, and last a mix of seven sounds as they
 * overlap in play. A second run with the same seed must give the same bytes, and another seed must
 * change the audio but not the file names or clip counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "Catalogue.h"
#include "SoundGenerator.h"
#include "WavTestReader.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Compared as a set, so the order here does not matter.
const char* const KINDS[] = {"Black", "Blue", "Brown", "Computer", "Tikko", "Gold", "Gray",
                             "Green", "Lime", "Orange", "Pink", "Purple", "Red", "Silver",
                             "Skyblue", "Sun", "Tan", "Tree", "White", "Yellow"};
// The order matters: a family's index is its place in the tray, and the manifest test requires
// these indices never to fall.
const char* const FAMILIES[] = {"beat", "melody", "chord", "voice", "effect"};

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The whole sound set is generated once for all tests here.
class GeneratedSounds : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so what it prepares has to be static. The
    // tests share the "first" folder and must leave it unchanged.
    static void SetUpTestSuite() {
        s_root = fs::temp_directory_path() / ("contentgen-test-" + std::to_string(::getpid()));
        fs::remove_all(s_root);
        ContentGen::WriteSounds(s_root / "first", 1);
        s_manifest = Json::parse(ReadBytes(s_root / "first" / "sounds" / "manifest.json"));
    }
    static void TearDownTestSuite() { fs::remove_all(s_root); }

    // The delay is in seconds and the clips are in the order they are played.
    struct Sound {
        std::string kind;
        double delay;
        std::vector<WavData> clips;
    };
    // Reads the mode's WAV files from disk anew at each call, so callers keep the result while
    // they work on a mode.
    static std::vector<Sound> LoadMode(const Json& mode) {
        std::vector<Sound> sounds;
        for (const Json& s : mode["sounds"]) {
            Sound sound{s["kind"], s["timeDelay"], {}};
            for (const Json& c : s["clips"]) sound.clips.push_back(ReadWav(s_root / "first" / c.get<std::string>()));
            sounds.push_back(std::move(sound));
        }
        return sounds;
    }

    static fs::path s_root;
    static Json s_manifest;
};

fs::path GeneratedSounds::s_root;
Json GeneratedSounds::s_manifest;

// Walks the modes in their fixed order and gathers kinds and families on the way, so that the
// totals can be checked after each mode.
TEST_F(GeneratedSounds, ManifestListsEachKindOncePerModeGroupedByFamily) {
    ASSERT_EQ(s_manifest["modes"].size(), 3u);
    // Modes 0 and 2 run on the normal beat and mode 1 on the horror beat; the two lengths must
    // differ.
    EXPECT_EQ(s_manifest["timeBeatNormal"], s_manifest["modes"][0]["timeBeat"]);
    EXPECT_EQ(s_manifest["timeBeatHorror"], s_manifest["modes"][1]["timeBeat"]);
    EXPECT_EQ(s_manifest["timeBeatNormal"], s_manifest["modes"][2]["timeBeat"]);
    EXPECT_NE(s_manifest["timeBeatNormal"], s_manifest["timeBeatHorror"]);
    std::map<std::string, std::string> familyOfKind;
    const std::vector<std::string> modeNames = {"Normal", "Horror", "Vesko"};
    for (size_t m = 0; m < 3; ++m) {
        const Json& mode = s_manifest["modes"][m];
        const std::string name = mode["mode"];
        SCOPED_TRACE(name);
        EXPECT_EQ(name, modeNames[m]);
        const double beat = mode["timeBeat"];
        // Rounded to whole frames at 48000 Hz: a 2 s beat is 96000 frames.
        EXPECT_EQ(mode["beatFrames"].get<int>(), static_cast<int>(std::lround(beat * 48000)));
        ASSERT_EQ(mode["sounds"].size(), 20u);
        std::set<std::string> kinds;
        std::map<std::string, int> perFamily;
        int lastFamily = 0, delayed = 0;
        for (const Json& s : mode["sounds"]) {
            const std::string kind = s["kind"], family = s["family"];
            SCOPED_TRACE(kind);
            kinds.insert(kind);
            ++perFamily[family];
            // An unknown family makes find return the end, which gives index 5 and trips the
            // assertion below.
            const int f = static_cast<int>(std::find(std::begin(FAMILIES), std::end(FAMILIES), family) - FAMILIES);
            ASSERT_LT(f, 5) << family;
            EXPECT_GE(f, lastFamily) << "a family's sounds sit together in the tray";
            lastFamily = f;
            // familyOfKind outlives the loop over modes, so the first mode sets a kind's family
            // and the later ones are held to it.
            if (familyOfKind.count(kind)) {
                EXPECT_EQ(familyOfKind[kind], family) << "a kind keeps its family across modes";
            }
            familyOfKind[kind] = family;
            EXPECT_EQ(s["skin"], name + "_" + kind);
            const double delay = s["timeDelay"];
            EXPECT_GE(delay, 0.0);
            EXPECT_LT(delay, beat);
            // The delay in sixteenths of a beat: 0.25 s in a 2 s beat is 2 steps and passes, 0.2 s
            // is 1.6 and fails.
            const double steps = delay / beat * 16.0;
            EXPECT_DOUBLE_EQ(steps, std::round(steps)) << "a delay falls on the beat's sixteenths";
            if (delay > 0) ++delayed;
            const Json& clips = s["clips"];
            ASSERT_GE(clips.size(), 1u);
            ASSERT_LE(clips.size(), 4u);
            for (size_t c = 0; c < clips.size(); ++c)
                EXPECT_EQ(clips[c], "sounds/" + Lower(name) + "/" + Lower(kind) + "_" + std::to_string(c) + ".wav");
        }
        // Twenty sounds that yield exactly these twenty names cannot include a repeat.
        EXPECT_EQ(kinds, std::set<std::string>(std::begin(KINDS), std::end(KINDS)));
        EXPECT_EQ(perFamily.size(), 5u);
        for (const auto& [family, count] : perFamily) EXPECT_EQ(count, 4) << family;
        EXPECT_GE(delayed, 1) << "a few sounds answer off the beat";
        EXPECT_LE(delayed, 6) << "most sounds start on the beat";
    }
}

TEST_F(GeneratedSounds, EveryClipIsExactlyOneBeatOf48kStereo) {
    for (const Json& mode : s_manifest["modes"]) {
        const size_t frames = mode["beatFrames"];
        for (const Json& s : mode["sounds"])
            for (const Json& c : s["clips"]) {
                const WavData w = ReadWav(s_root / "first" / c.get<std::string>());
                EXPECT_EQ(w.channels, 2) << c;
                EXPECT_EQ(w.sampleRate, 48000) << c;
                EXPECT_EQ(w.frames(), frames) << c;
            }
    }
}

// In play the next clip starts where the last one stopped (or a frame later),
// so each clip must leave and enter at silence and the ramps must be smooth.
TEST_F(GeneratedSounds, ClipsMeetWithoutAClickAndCarryNoOffset) {
    for (const Json& mode : s_manifest["modes"])
        for (const Sound& s : LoadMode(mode)) {
            SCOPED_TRACE(mode["mode"].get<std::string>() + " " + s.kind);
            for (size_t c = 0; c < s.clips.size(); ++c) {
                const WavData& w = s.clips[c];
                // The last clip is followed by the first, and a sound with one clip follows
                // itself.
                const WavData& next = s.clips[(c + 1) % s.clips.size()];
                const size_t n = w.frames();
                float peak = 0.0f;
                for (int ch = 0; ch < 2; ++ch) {
                    // The samples are interleaved, so starting at ch and stepping by 2 stays in
                    // one channel.
                    const float* v = w.samples.data() + ch;
                    double sum = 0.0;
                    for (size_t i = 0; i < n; ++i) {
                        sum += v[2 * i];
                        peak = std::max(peak, std::fabs(v[2 * i]));
                    }
                    // 24 frames are half a millisecond at 48000 Hz. Both ends of the clip are held
                    // near silence for that long.
                    for (size_t i = 0; i < 24; ++i) {
                        EXPECT_LE(std::fabs(v[2 * i]), 0.02f) << "clip " << c << " frame " << i;
                        EXPECT_LE(std::fabs(v[2 * (n - 1 - i)]), 0.02f) << "clip " << c << " frame " << n - 1 - i;
                    }
                    EXPECT_LE(std::fabs(v[0]), 0.002f);
                    // The jump a listener would hear at the join: this clip's last sample against
                    // the next one's first, channel by channel.
                    EXPECT_LE(std::fabs(v[2 * (n - 1)] - next.samples[ch]), 0.004f) << "clip " << c;
                    // The mean of a channel is its constant offset. Offsets add up when sounds
                    // play together and use up headroom.
                    EXPECT_LE(std::fabs(sum / n), 0.002) << "offset in clip " << c;
                }
                // The peak is taken over both channels, so a clip may be quiet on one side.
                EXPECT_GE(peak, 0.02f) << "clip " << c << " is (nearly) silent";
                EXPECT_LE(peak, 0.5f) << "clip " << c << " leaves no room for others";
            }
        }
}

// Plays sounds as the game does, each joining on a beat of its own and
// starting every clip after its delay, and adds them up.
TEST_F(GeneratedSounds, SevenSoundsTogetherStayBelowFullScale) {
    // The fixed seed makes a failing mix come up again on the next run.
    std::mt19937 pick(1234);
    for (const Json& mode : s_manifest["modes"]) {
        SCOPED_TRACE(mode["mode"].get<std::string>());
        const std::vector<Sound> sounds = LoadMode(mode);
        const size_t beat = mode["beatFrames"];
        // Each sound joins on one of the first four beats; from the fourth on
        // all play, long enough to go through every clip of the longest phrase.
        const size_t beats = 8, length = beat * (beats + 1), from = 3 * beat;
        // Nine sets per mode: the seven sounds with the highest peaks, then eight drawn at random.
        std::vector<std::vector<size_t>> sets;
        // The seven with the highest peaks, then random ones.
        std::vector<std::pair<float, size_t>> peaks;
        for (size_t i = 0; i < sounds.size(); ++i) {
            float p = 0.0f;
            for (const WavData& w : sounds[i].clips)
                for (float v : w.samples) p = std::max(p, std::fabs(v));
            peaks.push_back({p, i});
        }
        // Sorting through reverse iterators puts the highest peak first.
        std::sort(peaks.rbegin(), peaks.rend());
        sets.emplace_back();
        for (size_t k = 0; k < 7; ++k) sets.back().push_back(peaks[k].second);
        for (int r = 0; r < 8; ++r) {
            // Shuffling all the indices and taking the first seven means that no sound is in a set
            // twice.
            std::vector<size_t> all(sounds.size());
            for (size_t i = 0; i < all.size(); ++i) all[i] = i;
            std::shuffle(all.begin(), all.end(), pick);
            sets.emplace_back(all.begin(), all.begin() + 7);
        }
        for (const std::vector<size_t>& set : sets) {
            // Two samples per frame. The ninth beat leaves room for a clip that starts in the last
            // beat after its delay.
            std::vector<float> mix(length * 2, 0.0f);
            for (size_t i : set) {
                const Sound& s = sounds[i];
                const size_t first = pick() % 4;  // joins on a later beat, so its clips fall differently
                const size_t delay = static_cast<size_t>(std::lround(s.delay * 48000));
                // Peaks are measured from beat 3 on. A delayed clip from beat 2 can still reach
                // into it, while one from beat 1 has ended by then, so earlier beats need no
                // mixing.
                for (size_t b = std::max<size_t>(first, 2); b < beats; ++b) {
                    // Clips are counted from the beat the sound joined on: having joined on beat 1
                    // with three clips, it plays clip 1 on beat 2 and clip 0 again on beat 4.
                    const WavData& clip = s.clips[(b - first) % s.clips.size()];
                    const float* from = clip.samples.data();
                    float* to = mix.data() + 2 * (b * beat + delay);
                    for (size_t k = 0, n = clip.samples.size(); k < n; ++k) to[k] += from[k];
                }
            }
            float peak = 0.0f;
            // Starts at beat 3, when all seven have joined, and runs on through the tail of the
            // last clips.
            for (const float *v = mix.data() + 2 * from, *end = mix.data() + mix.size(); v != end; ++v)
                peak = std::max(peak, std::fabs(*v));
            EXPECT_LT(peak, 1.0f);
        }
    }
}

TEST_F(GeneratedSounds, TheSameSeedWritesTheSameBytes) {
    ContentGen::WriteSounds(s_root / "second", 1);
    std::vector<fs::path> first, second;
    for (const auto& e : fs::recursive_directory_iterator(s_root / "first"))
        if (e.is_regular_file()) first.push_back(fs::relative(e.path(), s_root / "first"));
    for (const auto& e : fs::recursive_directory_iterator(s_root / "second"))
        if (e.is_regular_file()) second.push_back(fs::relative(e.path(), s_root / "second"));
    // A directory walk has no fixed order, so both lists are sorted. Comparing them first catches
    // missing and extra files before any bytes are read.
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    ASSERT_EQ(first, second);
    EXPECT_GT(first.size(), 60u);
    for (const fs::path& p : first) EXPECT_TRUE(ReadBytes(s_root / "first" / p) == ReadBytes(s_root / "second" / p)) << p;
}

}  // namespace

// Renders one mode in memory with two seeds. Clip counts and paths must agree, while the first
// clip's left channel must differ for more than ten sounds.
TEST(SoundSeed, ChangesTheRandomDetailsButNotTheShape) {
    const ContentGen::RenderedMode a = ContentGen::RenderMode(ContentGen::Mode::Normal, 1);
    const ContentGen::RenderedMode b = ContentGen::RenderMode(ContentGen::Mode::Normal, 2);
    ASSERT_EQ(a.sounds.size(), b.sounds.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.sounds.size(); ++i) {
        ASSERT_EQ(a.sounds[i].clips.size(), b.sounds[i].clips.size());
        EXPECT_EQ(a.sounds[i].clipPaths, b.sounds[i].clipPaths);
        if (a.sounds[i].clips[0].left != b.sounds[i].clips[0].left) ++differing;
    }
    EXPECT_GT(differing, 10u);
}
