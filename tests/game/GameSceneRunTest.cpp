// The real game binary playing scripted sessions headless, from the splash on:
// content/scripts/game-first-play.input on a fresh data folder, then
// game-second-play.input on the same folder. What a player would see and hear
// is checked on what the game leaves behind: its screenshots (a few pixel
// regions, no reference pictures), the offline render of its sound, its log
// and its stored data. The whole session folder stays in the build tree
// (tests/game/scene-shots/session) for people to look at.

#include <gtest/gtest.h>

#if defined(GAME_CONTENT_DIR) && defined(BEATSTAGE_BINARY)

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/WallClock.h"
#include "engine/World.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Texture.h"
#include "framework/core/MonoCallback.h"
#include "game/shell/DataItemAds.h"
#include "game/shell/DataSettings.h"
#include "game/shell/DataTutorial.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The scripts' moments (frames at 60 a second) and places (pixels of the
// default 1280 x 720 window); game-first-play.input explains them.
constexpr int FPS = 60;
constexpr int FIRST_DROP_FRAME = 190;  // Brown released over the fifth performer
constexpr int MUTE_FRAME = 229;        // the release that mutes the fifth performer
constexpr size_t PRESS_SOUND_SAMPLES = 48000 / 25;  // the press sound lasts 30 ms; 40 ms covers it and the output's ramp

struct Box {
    int x0, y0, x1, y1;
};
constexpr Box STEP_1{425, 26, 450, 36};    // the step bar's first eighth
constexpr Box STEP_2{483, 26, 508, 36};    // its second eighth
constexpr Box TITLE{300, 80, 980, 250};    // the home screen's title
constexpr Box BROWN_BUTTON{353, 510, 409, 566};
constexpr Box BLUE_BUTTON{575, 510, 631, 566};
constexpr Box FIFTH_TORSO{763, 337, 803, 391};
constexpr Box SECOND_TORSO{333, 330, 373, 384};
constexpr Box HAND_PATH{270, 330, 870, 630};  // where the hand travels from the tray to the fifth performer

std::string Quote(const std::string& s) { return "'" + s + "'"; }

struct GameRun {
    int status = -1;
    std::string output;
};

// `script` names one of the game's scripts, or is a path of the test's own.
fs::path ScriptPath(const std::string& script) {
    return fs::path(script).is_absolute() ? fs::path(script) : fs::path(GAME_SCRIPTS_DIR) / script;
}

// `extraArgs` follow the usual ones (a later --frames wins); `environment` is
// put before the command ("NAME=value ...").
GameRun RunGame(const std::string& script, const fs::path& dataDir, const fs::path& wav,
              const fs::path& content = GAME_CONTENT_DIR, const std::string& extraArgs = "",
              const std::string& environment = "") {
    std::string command = environment + " " + Quote(BEATSTAGE_BINARY) +
                          " --headless --fixed-step 0.016666666666666666" + " --frames 900 --seed 7 --content " +
                          Quote(content.string()) + " --script " + Quote(ScriptPath(script).string()) +
                          " --data-dir " + Quote(dataDir.string()) + extraArgs;
    if (!wav.empty()) command += " --audio-out " + Quote(wav.string());
    command += " 2>&1";
    GameRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The game's content with the stand-ins' settings asset replaced: a folder of
// links to the assembled content (so it costs nothing to make) plus the asset.
fs::path ContentWithStandIns(const fs::path& folder, const std::string& standInFields) {
    const fs::path content = folder / "content";
    fs::remove_all(content);
    const fs::path source = GAME_CONTENT_DIR;
    fs::create_directories(content);
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        const fs::path target = content / fs::relative(entry.path(), source);
        if (entry.is_directory()) fs::create_directories(target);
        else fs::create_symlink(entry.path(), target);
    }
    const fs::path asset = content / "resources/Platform/Platform.StandInSettings.json";
    fs::create_directories(asset.parent_path());
    fs::remove(asset);
    std::ofstream(asset) << R"({"type": "Platform.StandInSettings", "fields": )" << standInFields << "}";
    return content;
}

// A screenshot's pixels.
class Shot {
public:
    explicit Shot(const fs::path& file) : _name(file.filename().string()) {
        if (fs::exists(file)) _texture = Engine::Texture::FromPngFile(file);
    }
    bool ok() const { return static_cast<bool>(_texture); }
    const std::string& name() const { return _name; }

    // The share of a box's pixels that pass a test.
    double Share(Box b, const std::function<bool(int r, int g, int b)>& test) const {
        int hits = 0, all = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x, ++all) {
                const uint8_t* p = At(x, y);
                if (test(p[0], p[1], p[2])) ++hits;
            }
        return all ? static_cast<double>(hits) / all : 0;
    }
    int width() const { return _texture->width(); }
    int height() const { return _texture->height(); }
    // The smallest box around every pixel of `within` that passes a test
    // (x1 and y1 past the last one); empty (x1 <= x0) when none does.
    Box Bounds(Box within, const std::function<bool(int r, int g, int b)>& test) const {
        Box found{within.x1, within.y1, within.x0, within.y0};
        for (int y = within.y0; y < within.y1; ++y)
            for (int x = within.x0; x < within.x1; ++x) {
                const uint8_t* p = At(x, y);
                if (!test(p[0], p[1], p[2])) continue;
                found = {std::min(found.x0, x), std::min(found.y0, y), std::max(found.x1, x + 1),
                         std::max(found.y1, y + 1)};
            }
        return found;
    }
    // How many pixels of a box differ from the other shot's.
    int Differences(const Shot& other, Box b) const {
        int count = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x)
                if (std::memcmp(At(x, y), other.At(x, y), 3) != 0) ++count;
        return count;
    }

private:
    const uint8_t* At(int x, int y) const {
        return &_texture->pixels()[(static_cast<size_t>(y) * _texture->width() + x) * 4];
    }
    std::string _name;
    std::unique_ptr<Engine::Texture> _texture;
};

bool Warm(int r, int, int b) { return r > b + 40 && r > 90; }  // brown, peach, the title's yellow and pink
bool Blue(int r, int g, int b) { return b > r + 60 && b > g + 20; }
bool Lit(int r, int g, int b) { return r > 200 && g > 150 && b < 140; }  // the step bar's fill

// Reads or writes the data blocks a session folder holds, as the game does,
// then leaves the test process as it found it.
void WithSessionData(const fs::path& session, const std::function<void()>& work) {
    Engine::Log::SetFileEnabled(false);
    Engine::DataFolder::SetOverride(session.string());
    Game::DataTutorial::ResetForTests();
    Game::DataItemAds::ResetForTests();
    work();
    Game::DataTutorial::ResetForTests();
    Game::DataItemAds::ResetForTests();
    Korvel::Framework::MonoCallback::ResetForTests();
    Engine::World::instance().Reset();
    Engine::DataFolder::ResetForTests();
    Engine::Log::SetFileEnabled(true);
}

// The left channel of a 48 kHz stereo float WAV as the game renders it.
std::vector<float> ReadLeftChannel(const fs::path& file) {
    const std::string bytes = ReadText(file);
    std::vector<float> left;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            const size_t frames = std::min<size_t>(size, bytes.size() - at - 8) / 8;
            left.resize(frames);
            for (size_t i = 0; i < frames; ++i) std::memcpy(&left[i], bytes.data() + at + 8 + i * 8, 4);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return left;
}

// The first sample from `from` on that is not silence.
size_t FirstSound(const std::vector<float>& samples, size_t from) {
    for (size_t i = from; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > 1e-4f) return i;
    return samples.size();
}

float Loudest(const std::vector<float>& samples, size_t from, size_t to) {
    float loudest = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) loudest = std::max(loudest, std::fabs(samples[i]));
    return loudest;
}

// Where a change asked for on a frame lands in the render: the frame's moment
// (frame k of a script runs at (k + 1) frames of the clock), plus the output's latency.
size_t SampleOfFrame(int frame, double delaySeconds = 0) {
    const double moment = static_cast<double>(frame + 1) / FPS + delaySeconds;
    return static_cast<size_t>(std::llround(moment * Engine::AudioSystem::SAMPLE_RATE)) +
           static_cast<size_t>(Engine::AudioSystem::SchedulingLatency());
}

TEST(GameSceneRunTest, FreshPlayerSessionThenASecondRunWithoutTheHand) {
    const fs::path session = fs::path(GAME_SCENE_SHOTS_DIR) / "session";
    fs::remove_all(session);
    fs::create_directories(session);
    const fs::path wav = session / "first-play.wav";

    const GameRun first = RunGame("game-first-play.input", session, wav);
    ASSERT_EQ(first.status, 0) << first.output;

    // The three presses of space, numbered from 0, and no more.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(fs::exists(session / ("screenshot" + std::to_string(i) + ".png"))) << i;
    EXPECT_FALSE(fs::exists(session / "screenshot3.png"));

    // Each start of play is logged with its mode, Normal then Horror.
    const std::string log = ReadText(session / "log.txt");
    const size_t normal = log.find("mode=Normal&eventName=play");
    const size_t horror = log.find("mode=Horror&eventName=play");
    EXPECT_NE(normal, std::string::npos);
    EXPECT_NE(horror, std::string::npos);
    EXPECT_LT(normal, horror);
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;

    const Shot home(session / "scene-home.png"), handA(session / "scene-hand-a.png"),
        handB(session / "scene-hand-b.png"), firstSound(session / "scene-first-sound.png"),
        waiting(session / "scene-waiting.png"), afterReset(session / "scene-after-reset.png");
    for (const Shot* shot : {&home, &handA, &handB, &firstSound, &waiting, &afterReset})
        ASSERT_TRUE(shot->ok()) << shot->name();

    // The splash has handed over to the home screen and its title.
    EXPECT_GT(home.Share(TITLE, Warm), 0.15);
    EXPECT_LT(firstSound.Share(TITLE, Warm), 0.05);

    // The first sound on a silent stage: its button greys (no brown left), the
    // performer wears its skin, and the step bar stands at 1/8.
    EXPECT_GT(handA.Share(BROWN_BUTTON, Warm), 0.4);
    EXPECT_LT(firstSound.Share(BROWN_BUTTON, Warm), 0.02);
    EXPECT_LT(handA.Share(FIFTH_TORSO, Warm), 0.05);
    EXPECT_GT(firstSound.Share(FIFTH_TORSO, Warm), 0.6);
    EXPECT_GT(firstSound.Share(STEP_1, Lit), 0.9);
    EXPECT_LT(firstSound.Share(STEP_2, Lit), 0.05);
    // The second one, waiting for its beat, already wears Blue.
    EXPECT_GT(handA.Share(BLUE_BUTTON, Blue), 0.4);
    EXPECT_LT(waiting.Share(BLUE_BUTTON, Blue), 0.02);
    EXPECT_GT(waiting.Share(SECOND_TORSO, Blue), 0.6);
    // Reset: both performers empty again, both buttons back in colour.
    EXPECT_LT(afterReset.Share(FIFTH_TORSO, Warm), 0.05);
    EXPECT_LT(afterReset.Share(SECOND_TORSO, Blue), 0.05);
    EXPECT_GT(afterReset.Share(BROWN_BUTTON, Warm), 0.4);
    EXPECT_GT(afterReset.Share(BLUE_BUTTON, Blue), 0.4);

    // The sound, on the beat clock's schedule.
    const Json content = Json::parse(ReadText(fs::path(GAME_CONTENT_DIR) / "templates" / "CharacterManager.json"));
    const Json& normalSounds = content.at("template").at("components").at(0).at("fields").at("tunloConfigs");
    ASSERT_EQ(normalSounds.at(1).at("characterType"), "Brown");
    ASSERT_EQ(normalSounds.at(4).at("characterType"), "Blue");
    const double brownDelay = normalSounds.at(1).at("timeDelay");
    const double blueDelay = normalSounds.at(4).at("timeDelay");
    const Json beats = Json::parse(
        ReadText(fs::path(GAME_CONTENT_DIR) / "resources" / "SingletonScriptableObjects" / "Game.FactoryConfig.json"));
    const int beatFrames = static_cast<int>(std::lround(beats.at("fields").at("_timeBeatNormal").get<double>() * FPS));

    std::vector<float> sound = ReadLeftChannel(wav);
    ASSERT_GT(sound.size(), SampleOfFrame(400));
    // Every press on a button is heard as the short press sound: Normal, the
    // two tray presses and the mute. Each one is there, and is set aside so
    // the stage's own sound can be timed.
    for (int press : {91, 180, 210, 228}) {
        const size_t at = SampleOfFrame(press);
        EXPECT_GT(Loudest(sound, at, at + PRESS_SOUND_SAMPLES), 0.05f) << press;
        std::fill(sound.begin() + at, sound.begin() + std::min(sound.size(), at + PRESS_SOUND_SAMPLES), 0.0f);
    }
    // Silent until the first drop, whose clip starts at once after its delay
    // (a clip's first few samples may be below the threshold).
    const size_t brownStart = SampleOfFrame(FIRST_DROP_FRAME, brownDelay);
    const size_t firstOnset = FirstSound(sound, 0);
    EXPECT_GE(firstOnset, brownStart);
    EXPECT_LE(firstOnset, brownStart + 64);
    // Muting the fifth performer silences the stage: Blue, dropped before the
    // mute, waits for the next beat of the clock that Brown restarted, which
    // falls on the frame the count reaches the beat length (or the next one,
    // as the frames' float durations add up).
    const size_t muted = SampleOfFrame(MUTE_FRAME) + 256;  // room for the gain's ramp
    const size_t blueOnset = FirstSound(sound, muted);
    const size_t beatStart = SampleOfFrame(FIRST_DROP_FRAME + beatFrames, blueDelay);
    EXPECT_GE(blueOnset, beatStart);
    EXPECT_LE(blueOnset, beatStart + 64 + Engine::AudioSystem::SAMPLE_RATE / FPS);
    EXPECT_EQ(Loudest(sound, muted, beatStart), 0.0f);

    // The tutorial was done by the first press and is stored for good.
    WithSessionData(session, [] { EXPECT_TRUE(Game::DataTutorial::tutDragItem().value()); });

    // The first session's hand moved between its two shots; the second
    // session, at the same moments, shows no hand: nothing there moves.
    const GameRun second = RunGame("game-second-play.input", session, {});
    ASSERT_EQ(second.status, 0) << second.output;
    const Shot againA(session / "scene-again-a.png"), againB(session / "scene-again-b.png");
    ASSERT_TRUE(againA.ok());
    ASSERT_TRUE(againB.ok());
    EXPECT_GT(handA.Differences(handB, HAND_PATH), 2000);
    EXPECT_EQ(againA.Differences(againB, HAND_PATH), 0);
}

// The version of the lock list the game ships with. A player folder that has
// it applied keeps its stored locks; a fresh one gets the built-in rows.
int BuiltInLockListVersion() {
    const Json list = Json::parse(ReadText(fs::path(GAME_CONTENT_DIR) / "templates" / "RemoteCsvItem.json"));
    return list.at("template").at("components").at(0).at("fields").at("_versionDefault");
}

// A player whose lock list (applied earlier) left Brown behind an ad.
void StoreBrownLocked(const fs::path& session) {
    WithSessionData(session, [] {
        Game::DataItemAds::Get("Normal_Brown").isAds = true;
        Game::DataItemAds::versionLocal().SetValue(BuiltInLockListVersion());
        Game::DataItemAds::Save();
    });
}

TEST(GameSceneRunTest, ALockedSoundOpensWithAnEarnedRewardAndStaysOpen) {
    const fs::path session = fs::path(GAME_SCENE_SHOTS_DIR) / "locked";
    fs::remove_all(session);
    fs::create_directories(session);
    StoreBrownLocked(session);
    // The game's content with a stand-in ad network whose rewarded ad counts
    // down for a second and then closes by itself, as if watched to the end.
    const fs::path content = session / "content";
    fs::copy(GAME_CONTENT_DIR, content, fs::copy_options::recursive);
    fs::create_directories(content / "resources/Platform");
    std::ofstream(content / "resources/Platform/Platform.StandInSettings.json")
        << R"({"type": "Platform.StandInSettings",
               "fields": {"adNetwork": {"rewardedCountdownSeconds": 1, "autoClose": true}}})";

    const GameRun run = RunGame("game-locked-sound.input", session, {}, content);
    fs::remove_all(content);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("item_unlock"), std::string::npos) << run.output;

    const Shot before(session / "locked-before.png"), ad(session / "locked-ad.png"),
        after(session / "locked-after-ad.png"), dropped(session / "locked-dropped.png");
    for (const Shot* shot : {&before, &ad, &after, &dropped}) ASSERT_TRUE(shot->ok()) << shot->name();
    // The ad covers the stage while it is up, and is gone afterwards.
    EXPECT_GT(ad.Differences(before, FIFTH_TORSO), 1000);
    EXPECT_EQ(after.Differences(before, FIFTH_TORSO), 0);
    // The lock marker sat on the button and is gone with the reward.
    EXPECT_GT(after.Differences(before, BROWN_BUTTON), 100);
    // Now it drags like any other sound: the button greys, the performer wears it.
    EXPECT_LT(dropped.Share(BROWN_BUTTON, Warm), 0.02);
    EXPECT_GT(dropped.Share(FIFTH_TORSO, Warm), 0.6);

    // The unlock was stored for good.
    WithSessionData(session, [] { EXPECT_FALSE(Game::DataItemAds::Get("Normal_Brown").isAds); });
}

// A scripted run repeats exactly however fast the machine's clock runs: the
// install age behind ad pacing comes from the virtual clock's date too. Past
// 22 s of game time a second drop would bring up an interstitial if the
// install looked older than 300 s, which a clock running a thousand times
// fast makes it within a third of a second.
TEST(GameSceneRunTest, AFastWallClockChangesNothingOnTheVirtualClock) {
    const fs::path root = fs::path(GAME_SCENE_SHOTS_DIR) / "wall-clock";
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path script = root / "late-drop.input";
    // A small window keeps the 1,400 frames cheap; its tray sits where the
    // default window's does at half the scale.
    std::ofstream(script) << "at 90\nclick Canvas/Home/Screen/Normal\n"
                             "at 180\ndrag 190 269 \"Canvas/Stage/Performers/Performer 5/Hit\" 10\n"
                             "at 1340\ndrag 301 269 \"Canvas/Stage/Performers/Performer 2/Hit\" 10\n"
                             "at 1360\nscreenshot late-drop.png\nat 1365\nquit\n";
    struct Run {
        const char* name;
        std::string environment;
        GameRun result;
    };
    Run runs[] = {{"as-is", {}, {}},
                  {"fast-clock", std::string(Engine::WallClock::RATE_VARIABLE) + "=1000", {}}};
    std::vector<std::thread> threads;
    for (Run& run : runs) {
        const fs::path session = root / run.name;
        fs::create_directories(session);
        threads.emplace_back([&run, session, script] {
            run.result = RunGame(script.string(), session, session / "sound.wav", GAME_CONTENT_DIR, " --frames 1400 --size 640x360",
                                 run.environment);
        });
    }
    for (std::thread& t : threads) t.join();
    for (const Run& run : runs) ASSERT_EQ(run.result.status, 0) << run.name << "\n" << run.result.output;

    const fs::path a = root / runs[0].name, b = root / runs[1].name;
    for (const char* file : {"late-drop.png", "sound.wav"}) {
        ASSERT_TRUE(fs::exists(a / file)) << file;
        EXPECT_TRUE(ReadText(a / file) == ReadText(b / file)) << file << " differs under a fast wall clock";
    }
    EXPECT_EQ(ReadText(b / "log.txt").find("Show Interstitial"), std::string::npos);
}

// Quitting must end with status 0 whatever is still pending: ad reloads
// waiting out their back-off after failed loads, and the reset's staggered
// empty-outs. Each case quits by script at its frame (60 a second).
struct QuitCase {
    const char* name;
    const char* standIns;  // fields of the stand-ins' settings asset
    bool resetFirst;       // play two sounds, then reset at frame 300
    int quitFrame;
    const char* logShows;  // a line that shows the case's state was reached, or ""
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class GameQuitTest : public testing::TestWithParam<QuitCase> {};

TEST_P(GameQuitTest, QuitsCleanly) {
    const QuitCase& c = GetParam();
    const fs::path session = fs::path(GAME_SCENE_SHOTS_DIR) / "quit" / c.name;
    fs::remove_all(session);
    fs::create_directories(session);
    const fs::path content = ContentWithStandIns(session, c.standIns);
    std::string script;
    if (c.resetFirst)
        script = "at 90\nclick Canvas/Home/Screen/Normal\n"
                 "at 180\ndrag 381 538 \"Canvas/Stage/Performers/Performer 5/Hit\" 10\n"
                 "at 210\ndrag 603 538 \"Canvas/Stage/Performers/Performer 2/Hit\" 10\n"
                 "at 300\nclick Canvas/Gameplay/Screen/Reset\n";
    script += "at " + std::to_string(c.quitFrame) + "\nquit\n";
    std::ofstream(session / "quit.input") << script;

    const GameRun run = RunGame((session / "quit.input").string(), session, {}, content);
    fs::remove_all(content);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(ReadText(session / "log.txt").find(c.logShows), std::string::npos) << c.logShows;
}

constexpr const char* DEFAULT_ADS = R"({"adNetwork": {}})";
constexpr const char* NO_FILL = R"({"adNetwork": {"fillRate": 0}})";
constexpr const char* RETRYING = "load failed (no fill), retry";
constexpr const char* PLAYING = "eventName=play";

INSTANTIATE_TEST_SUITE_P(
    Cases, GameQuitTest,
    testing::Values(QuitCase{"no_fill_at_2s", NO_FILL, false, 120, RETRYING},
                    QuitCase{"half_fill_at_3s", R"({"adNetwork": {"fillRate": 0.5}})", false, 180, RETRYING},
                    QuitCase{"interstitial_unit_failing_at_3s",
                             R"({"adNetwork": {"failLoadUnits": ["local-interstitial"]}})", false, 180,
                             "interstitial load failed"},
                    QuitCase{"no_fill_during_gameplay", NO_FILL, true, 420, RETRYING},
                    QuitCase{"reset_then_0_1s", DEFAULT_ADS, true, 306, PLAYING},
                    QuitCase{"reset_then_0_2s", DEFAULT_ADS, true, 312, PLAYING},
                    QuitCase{"reset_then_0_3s", DEFAULT_ADS, true, 318, PLAYING},
                    QuitCase{"reset_then_0_4s", DEFAULT_ADS, true, 324, PLAYING}),
    [](const testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });


// Escape on the home screen asks before quitting: the question over a dimmed
// screen, Escape again puts it away, and Escape then Yes ends the run cleanly
// with the stored data written.
TEST(GameSceneRunTest, EscapeAsksBeforeQuittingAndYesQuitsCleanly) {
    const fs::path session = fs::path(GAME_SCENE_SHOTS_DIR) / "quit-confirm";
    fs::remove_all(session);
    fs::create_directories(session);
    const GameRun run = RunGame("game-quit-confirm.input", session, {});
    ASSERT_EQ(run.status, 0) << run.output;

    const Shot home(session / "home.png"), open(session / "popup-open.png"), closed(session / "popup-closed.png"),
        again(session / "popup-again.png");
    for (const Shot* shot : {&home, &open, &closed, &again}) ASSERT_TRUE(shot->ok()) << shot->name();
    EXPECT_FALSE(fs::exists(session / "after-yes.png"));  // Yes ended the run in its frame
    // The title above the question is dimmed, the red Yes button is up; both go with it.
    constexpr Box TITLE_ABOVE{300, 90, 980, 190};
    constexpr Box YES{680, 410, 880, 475};
    auto bright = [](int r, int g, int b) { return r + g + b > 300; };
    auto red = [](int r, int g, int b) { return r > 180 && g < 120 && b < 140; };
    EXPECT_GT(home.Share(TITLE_ABOVE, bright), 0.2);
    EXPECT_LT(open.Share(TITLE_ABOVE, bright), 0.02);
    EXPECT_GT(open.Share(YES, red), 0.5);
    EXPECT_GT(closed.Share(TITLE_ABOVE, bright), 0.2);
    EXPECT_LT(closed.Share(YES, red), 0.05);
    EXPECT_GT(again.Share(YES, red), 0.5);
    // Quitting wrote the data blocks.
    EXPECT_TRUE(fs::exists(session / "Korvel.Framework" / "Game.DataTutorial"));
}

// The same paths-only session on the landscape shapes from 5:3 to 20:9 and in
// a portrait window, kept in tests/game/scene-shots/shapes/<size> to look at.
// What the eye checks there and a test can too: the horror sky's moon stays
// round on every shape (the backgrounds cover the screen at their own
// proportions), and a portrait window shows the landscape game in a band with
// empty bars above and below.
TEST(GameSceneRunTest, EveryScreenShapePlaysWithRoundBackgroundsAndAPortraitLetterbox) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{800, 480}, {1280, 720}, {1600, 1200}, {2400, 1080}, {1080, 1920}};
    const auto moon = [](int r, int g, int b) {
        return std::abs(r - 230) <= 8 && std::abs(g - 220) <= 8 && std::abs(b - 200) <= 8;
    };
    const auto clearColour = [](int r, int g, int b) { return r == 0x0d && g == 0x0b && b == 0x1c; };
    std::vector<double> moonAspects;
    const auto nameOf = [](const Size& size) { return std::to_string(size.w) + "x" + std::to_string(size.h); };
    const auto sessionOf = [&](const Size& size) { return fs::path(GAME_SCENE_SHOTS_DIR) / "shapes" / nameOf(size); };
    // The runs are independent: side by side they take the time of one.
    std::vector<std::future<GameRun>> runs;
    for (const Size& size : sizes) {
        fs::remove_all(sessionOf(size));
        fs::create_directories(sessionOf(size));
        runs.push_back(std::async(std::launch::async, [&, size] {
            return RunGame(std::string(TEST_CONTENT_DIR) + "/shapes/every-shape.input", sessionOf(size), {},
                           GAME_CONTENT_DIR, " --size " + nameOf(size));
        }));
    }
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const Size& size = sizes[i];
        const std::string name = nameOf(size);
        SCOPED_TRACE(name);
        const fs::path session = sessionOf(size);
        const GameRun run = runs[i].get();
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("every-shape.input:"), std::string::npos) << "a path went unresolved\n" << run.output;
        const Shot home(session / "home.png"), normal(session / "normal.png"), horror(session / "horror.png");
        for (const Shot* shot : {&home, &normal, &horror}) {
            ASSERT_TRUE(shot->ok()) << shot->name();
            ASSERT_EQ(shot->width(), size.w);
            ASSERT_EQ(shot->height(), size.h);
        }
        // The game's band: the whole window, or 4:3 across a portrait one.
        const int band = size.w * 3 / 4 < size.h ? size.w * 3 / 4 : size.h;
        const int top = (size.h - band) / 2;
        // The moon is in the sky's upper half; a light beam and clouds cross
        // its edge, so its box is compared with the authored 16:9 shape's.
        const Box moonBox = horror.Bounds({0, top, size.w, top + band / 2}, moon);
        ASSERT_GT(moonBox.x1 - moonBox.x0, 20);
        moonAspects.push_back(static_cast<double>(moonBox.x1 - moonBox.x0) / (moonBox.y1 - moonBox.y0));
        if (top > 0) {
            // Nothing of the game above or below its band (the banner has the bottom edge).
            EXPECT_EQ(horror.Share({0, 0, size.w, top - 1}, clearColour), 1.0);
            EXPECT_EQ(normal.Share({0, top + band + 1, size.w, size.h - 60}, clearColour), 1.0);
            EXPECT_LT(normal.Share({0, top + 1, size.w, top + band - 1}, clearColour), 0.01);
        }
    }
    // Stretched to the window, it would be 25% wider at 20:9 and 25% narrower at 4:3.
    ASSERT_EQ(moonAspects.size(), std::size(sizes));
    for (size_t i = 0; i < moonAspects.size(); ++i)
        EXPECT_NEAR(moonAspects[i] / moonAspects[1], 1.0, 0.06) << sizes[i].w << "x" << sizes[i].h;
}

// Home, then the tray of the Normal mode (which reads the tutorial flag and
// every sound's lock), then a clean quit.
fs::path WriteShortSessionScript(const fs::path& session) {
    const fs::path script = session / "to-the-tray.input";
    std::ofstream(script) << "at 90\nclick Canvas/Home/Screen/Normal\nat 120\nquit\n";
    return script;
}

fs::path BlockFile(const fs::path& session, const std::string& block) {
    return session / "Korvel.Framework" / block;
}

TEST(GameSceneRunTest, ADamagedLockBlockIsKeptAsideAndNamedBeforeTheGameStartsAfresh) {
    const fs::path session = fs::path(GAME_SCENE_SHOTS_DIR) / "damaged";
    fs::remove_all(session);
    fs::create_directories(session);
    WithSessionData(session, [] {
        for (int i = 0; i < 40; ++i) Game::DataItemAds::Get("sound_" + std::to_string(i)).isAds = i % 2 == 0;
        Game::DataItemAds::Save();
    });
    const fs::path file = BlockFile(session, "Game.DataItemAds");
    std::string damaged = ReadText(file);
    damaged.pop_back();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;

    const GameRun run = RunGame(WriteShortSessionScript(session).string(), session, {});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[warning] data block " + file.string() + " is damaged"), std::string::npos)
        << run.output;
    // The player's 40 entries wait in the kept copy, untouched by the quit's save.
    EXPECT_EQ(ReadText(file.string() + ".damaged"), damaged);
    EXPECT_TRUE(fs::exists(file));
}

TEST(GameSceneRunTest, ABlockThatCannotBeSavedFailsAloneAndTheRunSaysSo) {
    const fs::path session = fs::path(GAME_SCENE_SHOTS_DIR) / "unwritable";
    fs::remove_all(session);
    // The tutorial block is read first and so saved first at quit; a
    // non-empty folder in its place cannot be replaced, not even by root.
    const fs::path blocked = BlockFile(session, "Game.DataTutorial");
    fs::create_directories(blocked / "occupied");

    const GameRun run = RunGame(WriteShortSessionScript(session).string(), session, {});
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find("[error] data block Game.DataTutorial was not saved"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("not saved: " + blocked.string()), std::string::npos) << run.output;
    // The lock block, read after it, is still saved at quit.
    EXPECT_GT(fs::file_size(BlockFile(session, "Game.DataItemAds")), 0u);
    EXPECT_TRUE(fs::is_directory(blocked / "occupied"));
}

// Nothing the player earned may depend on a clean exit: the game is killed
// (no quit, no pause, no saves) some frames after the reward came in.
TEST(GameSceneRunTest, AKillAfterAnEarnedRewardKeepsTheUnlockAndTheFinishedTutorial) {
    const fs::path session = fs::path(GAME_SCENE_SHOTS_DIR) / "killed";
    fs::remove_all(session);
    fs::create_directories(session);
    StoreBrownLocked(session);
    const fs::path content = session / "content";
    fs::copy(GAME_CONTENT_DIR, content, fs::copy_options::recursive);
    fs::create_directories(content / "resources/Platform");
    std::ofstream(content / "resources/Platform/Platform.StandInSettings.json")
        << R"({"type": "Platform.StandInSettings",
               "fields": {"adNetwork": {"rewardedCountdownSeconds": 1, "autoClose": true}}})";
    // The locked sound's press and its ad as in game-locked-sound.input; the
    // screenshot tells the test that the reward is in, then the game idles.
    const fs::path script = session / "reward-then-idle.input";
    std::ofstream(script) << "at 90\nclick Canvas/Home/Screen/Normal\nat 150\nclick 381 538\n"
                             "at 280\nscreenshot rewarded.png\nat 20000\nquit\n";
    const fs::path rewarded = session / "rewarded.png";

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string output = (session / "run.txt").string();
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::execl(BEATSTAGE_BINARY, BEATSTAGE_BINARY, "--headless", "--seed", "7", "--frames", "20000", "--content",
                content.c_str(), "--script", script.c_str(), "--data-dir", session.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // A bound for a broken build, not a measure of speed.
    bool seen = false;
    for (int i = 0; i < 3000 && !(seen = fs::exists(rewarded)); ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) break;
        ::usleep(50'000);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    fs::remove_all(content);
    ASSERT_TRUE(seen) << ReadText(session / "run.txt");
    ASSERT_TRUE(WIFSIGNALED(status)) << ReadText(session / "run.txt");

    WithSessionData(session, [] {
        EXPECT_FALSE(Game::DataItemAds::Get("Normal_Brown").isAds);
        EXPECT_TRUE(Game::DataTutorial::tutDragItem().value());
    });
}

// Remote configuration announces a newer lock list while the splash is up; the
// game downloads it from the list's address and the tray shows its locks.
TEST(GameSceneRunTest, ANewerLockListAnnouncedAtStartIsDownloadedAndApplied) {
    const fs::path session = fs::path(GAME_SCENE_SHOTS_DIR) / "newer-list";
    fs::remove_all(session);
    fs::create_directories(session);

    httplib::Server server;
    server.set_keep_alive_max_count(1);  // so that stopping does not wait on an idle connection
    std::atomic<int> downloads{0};
    std::string contentType;
    server.Get("/itemlocks.csv", [&](const httplib::Request& req, httplib::Response& res) {
        if (downloads++ == 0) contentType = req.get_header_value("Content-Type");
        res.set_content("Normal_Brown,true,x\nNormal_Gray,false,x\n", "text/csv");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // The game's content with the list's address on this server and remote
    // configuration read from a file in the data folder.
    const fs::path content = session / "content";
    fs::copy(GAME_CONTENT_DIR, content, fs::copy_options::recursive);
    Json splash = Json::parse(ReadText(content / "scenes/Splash.json"));
    bool placed = false;
    for (Json& object : splash.at("objects")) {
        if (!object.contains("children")) continue;
        for (Json& child : object.at("children"))
            if (child.value("instance", "") == "templates/RemoteCsvItem") {
                child["fields"]["remoteCsvItem"]["_urlDefault"] =
                    "http://127.0.0.1:" + std::to_string(port) + "/itemlocks.csv";
                placed = true;
            }
    }
    ASSERT_TRUE(placed) << "the splash places no lock list";
    std::ofstream(content / "scenes/Splash.json", std::ios::trunc) << splash.dump(2);
    Json sdk = Json::parse(ReadText(content / "resources/KorvelSdk/Korvel.KorvelConfig.json"));
    sdk["fields"]["remoteConfigSource"] = "remote.json";
    std::ofstream(content / "resources/KorvelSdk/Korvel.KorvelConfig.json", std::ios::trunc) << sdk.dump(2);
    const int announced = BuiltInLockListVersion() + 1;
    std::ofstream(session / "remote.json") << Json{{"itemAdsConfigVersion", std::to_string(announced)}}.dump();

    const GameRun run = RunGame(WriteShortSessionScript(session).string(), session, {}, content);
    server.stop();
    serving.join();
    fs::remove_all(content);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(contentType, "application/json");
    // Rows the new list does not name keep their built-in locks.
    const Json builtIn = Json::parse(ReadText(fs::path(GAME_CONTENT_DIR) / "templates" / "RemoteCsvItem.json"));
    std::vector<std::string> stillLocked;
    for (const Json& row : builtIn.at("template").at("components").at(0).at("fields").at("configs"))
        if (row.at("isAds") && row.at("itemID") != "Normal_Gray") stillLocked.push_back(row.at("itemID"));
    ASSERT_FALSE(stillLocked.empty());
    WithSessionData(session, [&] {
        EXPECT_EQ(Game::DataItemAds::versionLocal().value(), announced);
        EXPECT_TRUE(Game::DataItemAds::Get("Normal_Brown").isAds);
        EXPECT_FALSE(Game::DataItemAds::Get("Normal_Gray").isAds);
        for (const std::string& skin : stillLocked) EXPECT_TRUE(Game::DataItemAds::Get(skin).isAds) << skin;
    });
}

// Finished tutorial first, so no hand points at the tray.
void FinishTutorial(const fs::path& session) {
    WithSessionData(session, [] {
        Game::DataTutorial::tutDragItem().SetValue(true);
        Game::DataTutorial::Save();
    });
}

// The loudest sample within `frames` frames from where what `frame` asks for lands.
float PeakAt(const std::vector<float>& sound, int frame, int frames = 4) {
    float peak = 0;
    const size_t from = SampleOfFrame(frame), to = from + static_cast<size_t>(frames) * 48000 / FPS;
    for (size_t i = from; i < to && i < sound.size(); ++i) peak = std::max(peak, std::fabs(sound[i]));
    return peak;
}

// game-settings.input: the settings screen with its version line, the sound
// switch silencing every press sound after it (in the render), pause, resume
// and home; the switch is still off in the stored settings afterwards.
TEST(GameSceneRunTest, SettingsAndPauseScreensAndTheSoundSwitch) {
    const fs::path session = fs::path(GAME_SCENE_SHOTS_DIR) / "settings";
    fs::remove_all(session);
    fs::create_directories(session);
    FinishTutorial(session);
    const fs::path wav = session / "settings.wav";
    const GameRun run = RunGame("game-settings.input", session, wav);
    ASSERT_EQ(run.status, 0) << run.output;

    const std::vector<float> sound = ReadLeftChannel(wav);
    // Heard while the switch was on; silent once it is off, and before.
    for (int frame : {90, 110, 170}) EXPECT_GT(PeakAt(sound, frame), 0.05f) << frame;
    for (int frame : {85, 200, 220, 260, 300, 320, 350}) EXPECT_EQ(PeakAt(sound, frame), 0) << frame;
    // The press that turns the sound on starts silent; the volume it turns on
    // reaches the press sound a frame later, and the rest of that sound is heard.
    EXPECT_EQ(PeakAt(sound, 140, 1), 0);

    const Shot open(session / "settings-open.png"), paused(session / "pause-open.png"),
        resumed(session / "pause-resumed.png"), home(session / "pause-home.png");
    for (const Shot* shot : {&open, &paused, &resumed, &home}) ASSERT_TRUE(shot->ok()) << shot->name();
    constexpr Box PANEL{400, 240, 880, 300};  // the screens' panel, over the stage or home
    EXPECT_GT(paused.Differences(resumed, PANEL), 2000) << "the pause screen shows, then it is gone";
    EXPECT_GT(home.Share(TITLE, Warm), 0.2) << "back on the home screen";
    EXPECT_LT(open.Share(PANEL, Warm), 0.05) << "the settings panel covers the title";

    WithSessionData(session, [] {
        Game::DataSettings::ResetForTests();
        EXPECT_EQ(Game::DataSettings::soundVolume().value(), 0);
        EXPECT_EQ(Game::DataSettings::musicVolume().value(), 1);
        Game::DataSettings::ResetForTests();
    });
}

// A locked sound pressed while the ad network has nothing to show yet (its
// loads take a minute): the toast tells the player, over the stage, and goes
// by itself.
TEST(GameSceneRunTest, ALockedSoundWithoutAReadyAdShowsTheToast) {
    const fs::path session = fs::path(GAME_SCENE_SHOTS_DIR) / "toast";
    fs::remove_all(session);
    fs::create_directories(session);
    FinishTutorial(session);
    // The built-in list is already applied, and the player's stored locks say
    // Brown waits behind an ad.
    WithSessionData(session, [] {
        Game::DataItemAds::versionLocal().SetValue(BuiltInLockListVersion());
        Game::DataItemAds::Get("Normal_Brown").isAds = true;
        Game::DataItemAds::Save();
    });
    const fs::path content = session / "content";
    fs::copy(GAME_CONTENT_DIR, content, fs::copy_options::recursive);
    fs::create_directories(content / "resources/Platform");
    std::ofstream(content / "resources/Platform/Platform.StandInSettings.json")
        << R"({"type": "Platform.StandInSettings", "fields": {"adNetwork": {"loadLatencySeconds": 60}}})";
    const GameRun run = RunGame("game-no-ad-toast.input", session, {}, content);
    fs::remove_all(content);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Toast: "), std::string::npos) << "the toast reached the screen, not only the log";

    const Shot shown(session / "toast-shown.png"), gone(session / "toast-gone.png");
    ASSERT_TRUE(shown.ok());
    ASSERT_TRUE(gone.ok());
    constexpr Box TOAST{300, 150, 980, 200};
    auto light = [](int r, int g, int b) { return r > 200 && g > 200 && b > 180; };
    EXPECT_GT(shown.Share(TOAST, light), 0.03) << "the toast's letters";
    EXPECT_GT(shown.Differences(gone, TOAST), 2000);
    WithSessionData(session, [] { EXPECT_TRUE(Game::DataItemAds::Get("Normal_Brown").isAds); });
}

}  // namespace

#endif

namespace {

// Mean of the red, green and blue values over a box.
double Brightness(const Shot& shot, Box b) {
    double sum = 0;
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x, ++n) {
            int r = 0, g = 0, bl = 0;
            shot.Share(Box{x, y, x + 1, y + 1}, [&](int pr, int pg, int pb) {
                r = pr, g = pg, bl = pb;
                return true;
            });
            sum += (r + g + bl) / 3.0;
        }
    return n ? sum / n : 0;
}

bool Width(Box b) { return b.x1 > b.x0; }

}  // namespace

TEST(GameSceneRunTest, TheSplashFadesIntoTheGameAndANotchKeepsEveryControlClearWhilePressesShrink) {
    const fs::path session = fs::path(GAME_SCENE_SHOTS_DIR) / "notch";
    fs::remove_all(session);
    fs::create_directories(session);
    // The first tray button is locked, and the player already holds a newer
    // lock list than the built-in one, which would otherwise set the locks.
    WithSessionData(session, [] {
        Game::DataItemAds::Get("Normal_Black").isAds = true;
        Game::DataItemAds::versionLocal().SetValue(1000);
        Game::DataItemAds::Save();
    });
    // No rewarded ad is ready in time, so the locked button's press leaves
    // the stage in view instead of covering it with an ad.
    const fs::path content = session / "content";
    fs::copy(GAME_CONTENT_DIR, content, fs::copy_options::recursive);
    fs::create_directories(content / "resources/Platform");
    std::ofstream(content / "resources/Platform/Platform.StandInSettings.json")
        << R"({"type": "Platform.StandInSettings",
               "fields": {"adNetwork": {"loadLatencySeconds": 100}}})";
    // 120 px cut off on the left (a notch), 60 on the right, 40 at the top, 30 at the bottom.
    const int LEFT = 120, RIGHT = 60, W = 1280;
    const GameRun run = RunGame((fs::path(TEST_CONTENT_DIR) / "feedback/notch-press-fade.input").string(), session,
                                {}, content, " --safe-area 120,40,60,30");
    fs::remove_all(content);
    ASSERT_EQ(run.status, 0) << run.output;

    const Shot covered(session / "fade-covered.png"), uncovering(session / "fade-uncovering.png"),
        home(session / "home.png"), gameplay(session / "gameplay.png"), backHeld(session / "back-held.png"),
        backSlidOff(session / "back-slid-off.png"), trayHeld(session / "tray-held.png");
    for (const Shot* shot : {&covered, &uncovering, &home, &gameplay, &backHeld, &backSlidOff, &trayHeld})
        ASSERT_TRUE(shot->ok()) << shot->name();

    // The cover hides the splash's logo, and lifts off the home screen's title gradually.
    const Box LOGO{600, 320, 680, 400}, WHOLE{0, 0, W, 720};
    EXPECT_LT(covered.Share(LOGO, Warm), 0.01);
    const double coverLight = Brightness(covered, TITLE), halfway = Brightness(uncovering, TITLE),
                 shown = Brightness(home, TITLE);
    EXPECT_GT(halfway, coverLight + 5);
    EXPECT_LT(halfway, shown - 5);
    EXPECT_GT(Brightness(covered, WHOLE), 10);  // the cover colour, not an empty frame

    // Nothing the player presses lies under the notch or the right edge's cut.
    const Box HOME_LEFT{0, 300, 640, 520}, PLAY_LEFT{0, 420, 285, 720}, PLAY_RIGHT{880, 420, W, 720};
    const Box normal = home.Bounds(HOME_LEFT, Blue);
    ASSERT_TRUE(Width(normal));
    EXPECT_GE(normal.x0, LEFT);
    const Box back = gameplay.Bounds(PLAY_LEFT, Blue);
    ASSERT_TRUE(Width(back));
    EXPECT_GE(back.x0, LEFT);
    auto orange = [](int r, int g, int b) { return r > 200 && g > 80 && g < 150 && b < 110; };
    const Box reset = gameplay.Bounds(PLAY_RIGHT, orange);
    ASSERT_TRUE(Width(reset));
    EXPECT_LE(reset.x1, W - RIGHT);

    // Held presses shrink the control to 0.9 of its size about its centre.
    const Box backDown = backHeld.Bounds(PLAY_LEFT, Blue);
    ASSERT_TRUE(Width(backDown));
    EXPECT_NEAR(backDown.x1 - backDown.x0, 0.9 * (back.x1 - back.x0), 3);
    EXPECT_NEAR((backDown.x0 + backDown.x1) / 2.0, (back.x0 + back.x1) / 2.0, 2);
    const Box backOff = backSlidOff.Bounds(PLAY_LEFT, Blue);
    EXPECT_EQ(backOff.x1 - backOff.x0, back.x1 - back.x0);
    const Box TRAY_FIRST{294, 468, 374, 542};
    // The dark drum's grey button against the tray's purple.
    auto grey = [](int r, int g, int) { return std::abs(r - g) <= 4; };
    const Box tray = gameplay.Bounds(TRAY_FIRST, grey), trayDown = trayHeld.Bounds(TRAY_FIRST, grey);
    ASSERT_TRUE(Width(tray));
    ASSERT_TRUE(Width(trayDown));
    EXPECT_NEAR(trayDown.x1 - trayDown.x0, 0.9 * (tray.x1 - tray.x0), 3);
}
