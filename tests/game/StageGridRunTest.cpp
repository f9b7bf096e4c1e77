// The real game binary, headless on an uneven virtual clock, with seven
// performers joining one per bar: its offline render must equal the mix of
// every performer's clips laid on one sample grid (the first sound's sample,
// plus whole beats, plus each sound's delay), so no performer drifts from
// another or from the grid by a single sample. The session stays in the build
// tree (tests/game/scene-shots/seven) for people to listen to.

#include <gtest/gtest.h>

#if defined(GAME_CONTENT_DIR) && defined(BEATSTAGE_BINARY)

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "framework/core/MonoCallback.h"
#include "game/shell/DataItemAds.h"
#include "game/shell/DataSettings.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The interleaved stereo samples of the WAV's data chunk.
std::vector<float> ReadStereo(const fs::path& file) {
    const std::string bytes = ReadBytes(file);
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            std::vector<float> out(std::min<size_t>(size, bytes.size() - at - 8) / sizeof(float));
            std::memcpy(out.data(), bytes.data() + at + 8, out.size() * sizeof(float));
            return out;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

struct Performer {
    std::vector<std::unique_ptr<Engine::AudioClip>> clips;
    int64_t delay = 0;     // samples
    int64_t joined = -1;   // the beat it played its first clip on; -1: not yet
};

// What the mixer makes of the performers that have joined, at output sample t
// (beat 0 starts at `first`), clamped as the output is.
float Expected(const std::vector<Performer>& performers, int64_t first, int64_t beat, int64_t t, int channel) {
    float sum = 0;
    for (const Performer& p : performers) {
        if (p.joined < 0) continue;
        const int64_t since = t - first - p.delay;
        if (since < 0) continue;
        for (int64_t k = since / beat; k >= p.joined; --k) {
            const Engine::AudioClipData& data = *p.clips[static_cast<size_t>((k - p.joined) % p.clips.size())]->mixData();
            const int64_t offset = since - k * beat;
            if (offset >= data.frames) break;
            sum += data.At(static_cast<size_t>(offset) * 2 + channel);
        }
    }
    return std::clamp(sum, -1.0f, 1.0f);
}

// A player who has the built-in lock list applied and every sound open (a
// fresh install would meet padlocks, and a locked sound's press brings up an
// ad instead of a drag).
void StoreEverySoundOpen(const fs::path& session) {
    const Json list = Json::parse(ReadBytes(fs::path(GAME_CONTENT_DIR) / "templates" / "RemoteCsvItem.json"));
    const Json& fields = list.at("template").at("components").at(0).at("fields");
    Engine::Log::SetFileEnabled(false);
    Engine::DataFolder::SetOverride(session.string());
    Game::DataItemAds::ResetForTests();
    for (const Json& row : fields.at("configs")) Game::DataItemAds::Get(row.at("itemID")).isAds = false;
    Game::DataItemAds::versionLocal().SetValue(fields.at("_versionDefault"));
    Game::DataItemAds::Save();
    Game::DataItemAds::ResetForTests();
    // The sound switch is off, so the buttons' press sounds stay out of the
    // render, which must hold the performers' clips and nothing else.
    Game::DataSettings::ResetForTests();
    Game::DataSettings::soundVolume().SetValue(0);
    Game::DataSettings::Save();
    Game::DataSettings::ResetForTests();
    Korvel::Framework::MonoCallback::ResetForTests();
    Engine::World::instance().Reset();
    Engine::DataFolder::ResetForTests();
    Engine::Log::SetFileEnabled(true);
}

// The largest difference between the render and the model over [from, to).
float Residual(const std::vector<Performer>& performers, const std::vector<float>& render, int64_t first, int64_t beat,
               int64_t from, int64_t to) {
    float worst = 0;
    for (int64_t t = from; t < to; ++t)
        for (int ch = 0; ch < 2; ++ch)
            worst = std::max(worst, std::fabs(render[static_cast<size_t>(t) * 2 + ch] -
                                              Expected(performers, first, beat, t, ch)));
    return worst;
}

TEST(StageGridRunTest, SevenPerformersOnAnUnevenClockStaySampleLockedToTheGrid) {
    const fs::path session = fs::path(GAME_SCENE_SHOTS_DIR) / "seven";
    fs::remove_all(session);
    fs::create_directories(session);
    const fs::path wav = session / "seven.wav";
    StoreEverySoundOpen(session);
    const std::string command = std::string("'") + BEATSTAGE_BINARY +
                                "' --headless --size 320x180 --fixed-step 0.05 --fixed-step-jitter 0.5 --seed 5"
                                " --seconds 60 --content '" GAME_CONTENT_DIR "' --script '" GAME_SCRIPTS_DIR
                                "/stage-seven-performers.input' --data-dir '" +
                                session.string() + "' --audio-out '" + wav.string() + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::array<char, 4096> buffer;
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    // Horror's first seven sounds, in tray order, as the content gives them.
    const Json content = Json::parse(ReadBytes(fs::path(GAME_CONTENT_DIR) / "templates" / "CharacterManager.json"));
    const Json& sounds = content.at("template").at("components").at(0).at("fields").at("monsterConfigs");
    const Json beats = Json::parse(
        ReadBytes(fs::path(GAME_CONTENT_DIR) / "resources" / "SingletonScriptableObjects" / "Game.FactoryConfig.json"));
    const int64_t beat = std::llround(beats.at("fields").at("_timeBeatHorror").get<double>() * 48000);
    std::vector<Performer> performers(7);
    for (size_t i = 0; i < performers.size(); ++i) {
        performers[i].delay = std::llround(sounds.at(i).at("timeDelay").get<double>() * 48000);
        for (const Json& clip : sounds.at(i).at("clips"))
            performers[i].clips.push_back(
                Engine::AudioClip::LoadFile(fs::path(GAME_CONTENT_DIR) / clip.at("asset").get<std::string>()));
    }

    const std::vector<float> render = ReadStereo(wav);
    const auto frames = static_cast<int64_t>(render.size() / 2);
    ASSERT_GT(frames, 10 * beat);
    // The first sound starts at once on the sample of its drop, which also
    // starts beat 0; its clip may open with a few samples of exact zero.
    int64_t heard = 0;
    while (heard < frames && render[heard * 2] == 0 && render[heard * 2 + 1] == 0) ++heard;
    ASSERT_LT(heard, frames) << "the render is silent";
    constexpr float SAME = 1e-5f;  // float sums in another order; a sample's shift is far more
    performers[0].joined = 0;
    int64_t first = -1;
    for (int64_t s = heard - performers[0].delay; s >= heard - performers[0].delay - 64 && first < 0; --s)
        if (Residual(performers, render, s, beat, s, s + beat) <= SAME) first = s;
    ASSERT_GE(first, 0) << "the first clip matches no start near sample " << heard;
    EXPECT_EQ(Residual(performers, render, first, beat, 0, first), 0) << "silence before the first sound";

    // Bar by bar: the render must be the model, once any performer that joined
    // on this bar's beat is counted in.
    for (int64_t bar = 0; first + (bar + 1) * beat <= frames; ++bar) {
        SCOPED_TRACE("bar " + std::to_string(bar));
        const int64_t from = first + bar * beat, to = from + beat;
        if (Residual(performers, render, first, beat, from, to) <= SAME) continue;
        bool explained = false;
        for (Performer& p : performers) {
            if (p.joined >= 0) continue;
            p.joined = bar;
            if (Residual(performers, render, first, beat, from, to) <= SAME) {
                explained = true;
                break;
            }
            p.joined = -1;
        }
        ASSERT_TRUE(explained) << "the render leaves the grid: worst difference "
                               << Residual(performers, render, first, beat, from, to);
    }
    for (size_t i = 0; i < performers.size(); ++i) EXPECT_GE(performers[i].joined, 0) << "performer " << i + 1 << " never played";
}

}  // namespace

#endif
